-- The person search through transliterated names: the ids of the persons one of whose names in
-- OSOBA_TRANSLIT matches HLEDANY, accents and letter case ignored; ZACATEK 1 anchors the match at the
-- start of the name, KONEC 1 at its end (both: the whole name; neither: anywhere in it). The searched
-- text is compared as text, never as a pattern.
--
-- This is the stand-in of the study database's own table function; the program calls it as
-- TABLE(search_osoba_translit(...)). The body is PL/pgSQL, so that the conversion it uses is looked up
-- with the caller's rights when it runs.
CREATE FUNCTION stdowner.search_osoba_translit(hledany varchar, zacatek numeric, konec numeric)
RETURNS SETOF numeric
LANGUAGE plpgsql STABLE
SET search_path = compat, oracle, pg_catalog, stdowner, public
AS $$
DECLARE
  hledat constant text := upper(compat.convert(hledany, 'US7ASCII'));
BEGIN
  IF hledat IS NULL THEN
    RETURN;
  END IF;
  RETURN QUERY
    SELECT DISTINCT t.oident
      FROM stdowner.osoba_translit t,
           LATERAL (SELECT upper(compat.convert(t.translit, 'US7ASCII')) AS jmeno) n
     WHERE CASE
             WHEN zacatek = 1 AND konec = 1 THEN n.jmeno = hledat
             WHEN zacatek = 1 THEN pg_catalog.left(n.jmeno, pg_catalog.length(hledat)) = hledat
             WHEN konec = 1 THEN pg_catalog.right(n.jmeno, pg_catalog.length(hledat)) = hledat
             ELSE pg_catalog.strpos(n.jmeno, hledat) > 0
           END;
END
$$;

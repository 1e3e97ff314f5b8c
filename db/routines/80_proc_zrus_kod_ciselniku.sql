-- The code replacement of the database side, PROC_ZRUS_KOD_CISELNIKU: in the table P_TABULKA the
-- column P_SLOUPEC gets the code P_NOVY_KOD in every row that holds P_STARY_KOD and satisfies the
-- condition P_WHERE (SQL naming the table "t1"; empty for none).
--
-- This is the stand-in of the study database's own procedure, whose rules belong to the database.
-- P_AKCE "U" replaces (a row whose new key would duplicate an existing one makes the statement fail);
-- "D" first deletes the rows holding the old code whose replacement would duplicate a row of a unique
-- key (the primary key or a unique index that contains the column) already holding the new code,
-- then replaces in the others. Any other action fails.
--
-- Table and column must be plain identifiers (letters, digits, "_"); they name a table of the schema
-- STDOWNER and are quoted, never spliced in as written. The codes are bound values, cast to the
-- column's own type (a code that is no value of that type fails). The procedure does not commit: the
-- caller's transaction decides. It runs with the caller's rights, so P_WHERE can reach nothing the
-- caller could not change anyway.
CREATE PROCEDURE stdowner.proc_zrus_kod_ciselniku(
  p_tabulka varchar, p_sloupec varchar, p_stary_kod varchar, p_novy_kod varchar,
  p_akce varchar, p_where varchar)
LANGUAGE plpgsql
SET search_path = compat, oracle, pg_catalog, stdowner, public
AS $$
DECLARE
  rel regclass;
  col_name name;
  col_num smallint;
  col_type text;
  cond text := '';
  guards text := '';
  other_keys name[];
  one_guard text;
  k name;
BEGIN
  IF p_tabulka IS NULL OR p_tabulka !~ '^[A-Za-z][A-Za-z0-9_]*$' THEN
    RAISE EXCEPTION 'PROC_ZRUS_KOD_CISELNIKU: neplatný název tabulky "%"', p_tabulka;
  END IF;
  IF p_sloupec IS NULL OR p_sloupec !~ '^[A-Za-z][A-Za-z0-9_]*$' THEN
    RAISE EXCEPTION 'PROC_ZRUS_KOD_CISELNIKU: neplatný název sloupce "%"', p_sloupec;
  END IF;
  IF p_akce IS NULL OR p_akce NOT IN ('U', 'D') THEN
    RAISE EXCEPTION 'PROC_ZRUS_KOD_CISELNIKU: neznámá akce "%"', p_akce;
  END IF;

  rel := to_regclass(format('stdowner.%I', lower(p_tabulka)));
  IF rel IS NULL THEN
    RAISE EXCEPTION 'PROC_ZRUS_KOD_CISELNIKU: tabulka % neexistuje', p_tabulka;
  END IF;
  SELECT a.attname, a.attnum, format_type(a.atttypid, NULL)
    INTO col_name, col_num, col_type
    FROM pg_attribute a
   WHERE a.attrelid = rel AND a.attname = lower(p_sloupec) AND a.attnum > 0 AND NOT a.attisdropped;
  IF col_name IS NULL THEN
    RAISE EXCEPTION 'PROC_ZRUS_KOD_CISELNIKU: sloupec %.% neexistuje', p_tabulka, p_sloupec;
  END IF;

  IF p_where IS NOT NULL AND btrim(p_where) <> '' THEN
    cond := ' AND (' || p_where || ')';
  END IF;

  IF p_akce = 'D' THEN
    -- one guard per unique key holding the column: a row t2 already has the new code and the same
    -- values in the key's other columns
    FOR other_keys IN
      SELECT coalesce(array_agg(a.attname ORDER BY k.ord) FILTER (WHERE a.attnum <> col_num),
                      '{}'::name[])
        FROM pg_index i
        CROSS JOIN LATERAL unnest(i.indkey::smallint[]) WITH ORDINALITY AS k(attnum, ord)
        JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = k.attnum
       WHERE i.indrelid = rel AND i.indisunique AND i.indpred IS NULL
         AND col_num = ANY (i.indkey::smallint[]) AND NOT (0 = ANY (i.indkey::smallint[]))
       GROUP BY i.indexrelid
    LOOP
      one_guard := format('EXISTS (SELECT 1 FROM %s t2 WHERE t2.%I = $2::%s', rel, col_name, col_type);
      FOREACH k IN ARRAY other_keys LOOP
        one_guard := one_guard || format(' AND t2.%I = t1.%I', k, k);
      END LOOP;
      guards := guards || CASE WHEN guards = '' THEN '' ELSE ' OR ' END || one_guard || ')';
    END LOOP;
    IF guards <> '' THEN
      EXECUTE format('DELETE FROM %s t1 WHERE t1.%I = $1::%s%s AND (%s)',
                     rel, col_name, col_type, cond, guards)
        USING p_stary_kod, p_novy_kod;
    END IF;
  END IF;

  EXECUTE format('UPDATE %s t1 SET %I = $2::%s WHERE t1.%I = $1::%s%s',
                 rel, col_name, col_type, col_name, col_type, cond)
    USING p_stary_kod, p_novy_kod;
END
$$;

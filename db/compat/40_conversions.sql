-- Character-set conversion as the program's accent-insensitive searches use it.

-- CONVERT(text, 'US7ASCII'): accented letters lose their accents and any other character outside
-- ASCII becomes "?", as Oracle's conversion to a 7-bit set gives. The database is UTF-8 throughout,
-- so a conversion to UTF-8 leaves the text as it is; any other target set is an error rather than
-- a silent no-op.
CREATE FUNCTION compat.convert(str text, dest_charset text) RETURNS text
LANGUAGE plpgsql STABLE PARALLEL SAFE AS
$$
BEGIN
  CASE pg_catalog.upper(dest_charset)
    WHEN 'US7ASCII' THEN
      RETURN pg_catalog.regexp_replace(public.unaccent(str), '[^\x01-\x7f]', '?', 'g');
    WHEN 'AL32UTF8', 'UTF8' THEN
      RETURN str;
    ELSE
      RAISE EXCEPTION 'ORA-01482: unsupported character set %', dest_charset;
  END CASE;
END
$$;

GRANT EXECUTE ON FUNCTION compat.convert(text, text) TO lumo_users;

-- UPPER and LOWER as Oracle has them: every letter changes case, not only the ASCII ones. The
-- database's collation is C, under which PostgreSQL's own functions change the ASCII letters only
-- ("Dvořák" would become "DVOřáK"), so a search that ignores letter case would miss every word
-- with a Czech letter in it. The ICU root collation gives the Unicode case mappings. On the search
-- path compat stands before pg_catalog, so the program's statements get these.
CREATE FUNCTION compat.upper(str text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN pg_catalog.upper(str COLLATE "und-x-icu");

CREATE FUNCTION compat.lower(str text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN pg_catalog.lower(str COLLATE "und-x-icu");

GRANT EXECUTE ON FUNCTION compat.upper(text), compat.lower(text) TO lumo_users;

-- The parts of Oracle's data dictionary that the program reads.

-- NLS parameters; the character set follows the database's encoding.
CREATE VIEW compat."v$nls_parameters" AS
SELECT p.parameter::varchar(64) AS parameter, p.value::varchar(64) AS value
FROM (
  SELECT 'NLS_CHARACTERSET' AS parameter,
         CASE pg_catalog.pg_encoding_to_char(d.encoding)
           WHEN 'UTF8' THEN 'AL32UTF8'
           WHEN 'LATIN2' THEN 'EE8ISO8859P2'
           WHEN 'WIN1250' THEN 'EE8MSWIN1250'
           WHEN 'SQL_ASCII' THEN 'US7ASCII'
           ELSE pg_catalog.pg_encoding_to_char(d.encoding)::text END AS value
  FROM pg_catalog.pg_database d WHERE d.datname = pg_catalog.current_database()
  UNION ALL SELECT 'NLS_LANGUAGE', 'CZECH'
  UNION ALL SELECT 'NLS_TERRITORY', 'CZECH REPUBLIC'
  UNION ALL SELECT 'NLS_DATE_FORMAT', 'DD.MM.RR'
  UNION ALL SELECT 'NLS_NUMERIC_CHARACTERS', ', '
) p;

-- Stored routines. A schema other than stdowner and public stands for a package of that name.
CREATE VIEW compat.all_procedures AS
SELECT pg_catalog.upper(pg_catalog.pg_get_userbyid(p.proowner))::varchar(128) AS owner,
       pg_catalog.upper(CASE WHEN n.nspname IN ('stdowner', 'public') THEN p.proname ELSE n.nspname END)::varchar(128) AS object_name,
       CASE WHEN n.nspname IN ('stdowner', 'public') THEN NULL ELSE pg_catalog.upper(p.proname) END::varchar(128) AS procedure_name,
       (CASE WHEN n.nspname NOT IN ('stdowner', 'public') THEN 'PACKAGE'
             WHEN p.prokind = 'p' THEN 'PROCEDURE' ELSE 'FUNCTION' END)::varchar(23) AS object_type
FROM pg_catalog.pg_proc p
JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace
WHERE n.nspname NOT IN ('pg_catalog', 'information_schema', 'pg_toast', 'compat', 'sys', 'oracle')
  AND n.nspname NOT LIKE 'pg\_%';

-- Table columns, with Oracle's type names and upper-case identifiers.
CREATE VIEW sys.all_tab_cols AS
SELECT pg_catalog.upper(c.table_schema)::varchar(128) AS owner,
       pg_catalog.upper(c.table_name)::varchar(128) AS table_name,
       pg_catalog.upper(c.column_name)::varchar(128) AS column_name,
       (CASE c.data_type
          WHEN 'character varying' THEN 'VARCHAR2'
          WHEN 'character' THEN 'CHAR'
          WHEN 'numeric' THEN 'NUMBER'
          WHEN 'integer' THEN 'NUMBER'
          WHEN 'bigint' THEN 'NUMBER'
          WHEN 'smallint' THEN 'NUMBER'
          WHEN 'double precision' THEN 'FLOAT'
          WHEN 'timestamp without time zone' THEN 'DATE'
          WHEN 'date' THEN 'DATE'
          WHEN 'text' THEN 'CLOB'
          WHEN 'bytea' THEN 'BLOB'
          ELSE pg_catalog.upper(c.data_type) END)::varchar(128) AS data_type,
       (CASE WHEN c.character_maximum_length IS NOT NULL THEN c.character_maximum_length
             WHEN c.data_type IN ('numeric', 'integer', 'bigint', 'smallint', 'double precision') THEN 22
             WHEN c.data_type IN ('timestamp without time zone', 'date') THEN 7
             WHEN c.data_type = 'text' THEN 4000
             ELSE NULL END)::integer AS data_length,
       (CASE c.data_type WHEN 'integer' THEN 10 WHEN 'bigint' THEN 19 WHEN 'smallint' THEN 5
             WHEN 'numeric' THEN c.numeric_precision END)::integer AS data_precision,
       (CASE WHEN c.data_type IN ('integer', 'bigint', 'smallint') THEN 0
             WHEN c.data_type = 'numeric' THEN c.numeric_scale END)::integer AS data_scale,
       (CASE c.is_nullable WHEN 'YES' THEN 'Y' ELSE 'N' END)::varchar(1) AS nullable,
       c.ordinal_position::integer AS column_id
FROM information_schema.columns c
WHERE c.table_schema NOT IN ('pg_catalog', 'information_schema');

CREATE VIEW sys.all_tab_columns AS SELECT * FROM sys.all_tab_cols;

GRANT SELECT ON compat."v$nls_parameters", compat.all_procedures, sys.all_tab_cols, sys.all_tab_columns TO lumo_users;
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA compat TO lumo_users;

-- Functions the program's SQL calls under their Oracle names.

-- SYSDATE: the database's time of the current statement, whole seconds (an Oracle DATE has no
-- fraction). The data-access layer writes SYSDATE as sysdate().
CREATE FUNCTION compat.sysdate() RETURNS timestamp(0)
LANGUAGE sql STABLE PARALLEL SAFE AS
$$ SELECT pg_catalog.date_trunc('second', pg_catalog.statement_timestamp()::timestamp)::timestamp(0) $$;

-- sys_context('USERENV', ...): the session facts the program asks for.
CREATE FUNCTION compat.sys_context(namespace text, parameter text, len integer DEFAULT 256) RETURNS varchar
LANGUAGE sql STABLE AS
$$
  SELECT pg_catalog.left(CASE WHEN pg_catalog.upper(namespace) <> 'USERENV' THEN NULL
    ELSE CASE pg_catalog.upper(parameter)
      WHEN 'SERVER_HOST' THEN COALESCE(NULLIF(pg_catalog.current_setting('compat.server_host', true), ''),
                                       pg_catalog.host(pg_catalog.inet_server_addr()), 'localhost')
      WHEN 'DB_NAME' THEN pg_catalog.current_database()::text
      WHEN 'INSTANCE_NAME' THEN pg_catalog.current_database()::text
      WHEN 'SESSION_USER' THEN pg_catalog.upper(session_user::text)
      WHEN 'CURRENT_USER' THEN pg_catalog.upper(current_user::text)
      WHEN 'CURRENT_SCHEMA' THEN pg_catalog.upper(pg_catalog.current_schema()::text)
      WHEN 'SID' THEN pg_catalog.pg_backend_pid()::text
      WHEN 'SESSIONID' THEN pg_catalog.pg_backend_pid()::text
      WHEN 'IP_ADDRESS' THEN pg_catalog.host(pg_catalog.inet_client_addr())
      WHEN 'LANGUAGE' THEN 'CZECH_CZECH REPUBLIC.AL32UTF8'
      ELSE NULL END
    END, len)
$$;

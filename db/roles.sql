-- Cluster-wide roles of the study database. Idempotent: every database of the cluster shares them.
DO $$
BEGIN
  -- owner of the study schema; nobody signs in as it
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'stdowner') THEN
    CREATE ROLE stdowner NOLOGIN;
  END IF;
  -- every user account of the study system is a member; it carries the rights on the schema
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'lumo_users') THEN
    CREATE ROLE lumo_users NOLOGIN;
  END IF;
END
$$;

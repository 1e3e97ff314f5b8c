-- Per-database set-up: extensions, schemas, the owner's rights and the session defaults.
-- psql variable :dbname names the database being built.
CREATE EXTENSION IF NOT EXISTS orafce;
CREATE EXTENSION IF NOT EXISTS unaccent;

CREATE SCHEMA compat;
CREATE SCHEMA stdowner AUTHORIZATION stdowner;
CREATE SCHEMA sys;

GRANT USAGE ON SCHEMA compat, sys, oracle, stdowner TO lumo_users;
GRANT CREATE ON SCHEMA public TO stdowner;
ALTER DEFAULT PRIVILEGES FOR ROLE stdowner GRANT SELECT, INSERT, UPDATE, DELETE ON TABLES TO lumo_users;
ALTER DEFAULT PRIVILEGES FOR ROLE stdowner GRANT USAGE, SELECT, UPDATE ON SEQUENCES TO lumo_users;
ALTER DEFAULT PRIVILEGES FOR ROLE stdowner GRANT EXECUTE ON FUNCTIONS TO lumo_users;
ALTER DEFAULT PRIVILEGES FOR ROLE stdowner GRANT USAGE ON TYPES TO lumo_users;

-- The same defaults the data-access layer asks for when it connects; here for psql and other tools.
ALTER DATABASE :"dbname" SET search_path = compat, oracle, pg_catalog, stdowner, public;
ALTER DATABASE :"dbname" SET DateStyle = 'ISO, DMY';
SET search_path = compat, oracle, pg_catalog, stdowner, public;
SET DateStyle = 'ISO, DMY';

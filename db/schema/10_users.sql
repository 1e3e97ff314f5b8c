-- Users of the study system, their roles, rights and per-user settings.
-- Objects are named with their schema: the loading session's search_path starts with compat and
-- oracle, where the owner may not create anything.

-- Persons who work with the study applications: one row per person, keyed by the person id.
CREATE TABLE stdowner.osobauziv (
  oident     integer PRIMARY KEY,
  ologin     varchar(30),            -- login name, upper case; "@" written as "/"
  oidos      varchar(20),            -- personal number
  oprijmeni  varchar(60),
  ojmeno     varchar(40),
  otitul     varchar(30),
  otitulza   varchar(30)
);
CREATE INDEX osobauziv_ologin ON stdowner.osobauziv (ologin);

-- Whether a person signs in to the database with an account of its own ("T").
CREATE TABLE stdowner.osobalogin (
  oident   integer PRIMARY KEY REFERENCES stdowner.osobauziv (oident),
  dblogin  varchar(1)
);

-- The role catalogue; a role's rights are its ROLEPRAVA rows, its holders its XX rows.
CREATE TABLE stdowner.role (
  rid     integer PRIMARY KEY,
  rnazev  varchar(140) NOT NULL,
  rpopis  varchar(4000)
);

-- Rights of a role as name/value rows: row conditions per table, access bits, named rights.
CREATE TABLE stdowner.roleprava (
  prid       integer NOT NULL REFERENCES stdowner.role (rid),
  prnazev    varchar(100) NOT NULL,
  prhodnota  varchar(4000),          -- value; for a table condition the SQL text
  prtext     varchar(4000),          -- caption of a table condition
  PRIMARY KEY (prid, prnazev)
);

-- A role held by a person at a faculty, department and reference, with the role's settings memo.
CREATE TABLE stdowner.xx (
  idxx      integer PRIMARY KEY,     -- settings id; 0 or NULL on insert takes the next xx_gen value
  xrole     integer NOT NULL REFERENCES stdowner.role (rid),
  xoident   integer NOT NULL REFERENCES stdowner.osobauziv (oident),
  xfakulta  varchar(10) NOT NULL,
  xustav    varchar(10) NOT NULL DEFAULT '---',  -- "---" stands for no department
  xref      varchar(10) NOT NULL DEFAULT '---',  -- "---" stands for no reference
  xnazev    varchar(140),            -- the role's name as the role list shows it
  xmemo     text,                    -- settings memo: counted sections of lines
  xcolors   integer,
  xcoloru   integer,
  UNIQUE (xrole, xoident, xfakulta, xref, xustav)
);
CREATE INDEX xx_xoident ON stdowner.xx (xoident);

CREATE SEQUENCE stdowner.xx_gen;

CREATE FUNCTION stdowner.xx_assign_key() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
  IF NEW.idxx IS NULL OR NEW.idxx = 0 THEN
    NEW.idxx := pg_catalog.nextval('stdowner.xx_gen');
  END IF;
  RETURN NEW;
END
$$;
CREATE TRIGGER xx_key BEFORE INSERT ON stdowner.xx
  FOR EACH ROW EXECUTE FUNCTION stdowner.xx_assign_key();

-- A person's own settings memo (notepad lines and the shared library's sections).
CREATE TABLE stdowner.uzmemo (
  uoident  integer PRIMARY KEY REFERENCES stdowner.osobauziv (oident),
  umemo    text
);

-- Per-user values under named keys: grid layouts (XML), string-grid widths, zoom steps.
CREATE TABLE stdowner.roledata (
  idxx   integer NOT NULL,           -- the user's person id
  typ    varchar(250) NOT NULL,      -- the key, optionally prefixed by the workstation name
  cdata  text,
  kdy    timestamp(0),               -- time of the last write
  kdo    varchar(30),                -- database login of the writer
  PRIMARY KEY (idxx, typ)
);

-- Named profile values of one settings owner (a role's settings id) and program module.
CREATE TABLE stdowner.eprofil (
  idxx     integer NOT NULL,
  modul    varchar(30) NOT NULL,
  klic     varchar(100) NOT NULL,
  hodnota  varchar(4000),
  PRIMARY KEY (idxx, modul, klic)
);

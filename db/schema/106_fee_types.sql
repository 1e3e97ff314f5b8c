-- Fee types and their restrictions. A fee type is a code of the code list POTYPX ("Typy poplatků");
-- POTYPX_OMEZ restricts it to kinds (DRUH), forms (FST) and financings (FINANCE) of study and to
-- students, applicants or both (PROGRAM). "-" in any of the four stands for "any".
--
-- The code lists of kinds, forms and financings of study have the shape of the other code lists
-- (50_codelists.sql). They are created only where no other file has made them.

CREATE TABLE IF NOT EXISTS stdowner.druh (
  kod         varchar(2) PRIMARY KEY,
  nazev       varchar(100) NOT NULL,
  anazev      varchar(100),
  zkratka     varchar(20),
  dod         timestamp(0),
  ddo         timestamp(0),
  neplatnost  varchar(1)
);

CREATE TABLE IF NOT EXISTS stdowner.fst (
  kod         varchar(2) PRIMARY KEY,
  nazev       varchar(100) NOT NULL,
  anazev      varchar(100),
  zkratka     varchar(20),
  dod         timestamp(0),
  ddo         timestamp(0),
  neplatnost  varchar(1)
);

CREATE TABLE IF NOT EXISTS stdowner.finance (
  kod         varchar(2) PRIMARY KEY,
  nazev       varchar(100) NOT NULL,
  anazev      varchar(100),
  zkratka     varchar(20),
  dod         timestamp(0),
  ddo         timestamp(0),
  neplatnost  varchar(1)
);

CREATE TABLE IF NOT EXISTS stdowner.potypx (
  kod         varchar(8) PRIMARY KEY,
  nazev       varchar(100) NOT NULL,
  anazev      varchar(100),
  zkratka     varchar(20),
  dod         timestamp(0),
  ddo         timestamp(0),
  neplatnost  varchar(1)
);

CREATE SEQUENCE stdowner.potypx_omez_gen;

-- One restriction of the fee type KOD. No foreign key to POTYPX: the merge of two codes of a list
-- rewrites the code in every table that uses it, one table after another.
CREATE TABLE stdowner.potypx_omez (
  id        integer PRIMARY KEY,        -- 0 or NULL on insert takes the next potypx_omez_gen value
  kod       varchar(8) NOT NULL,        -- the fee type (POTYPX)
  druh      varchar(2),                 -- kind of study (DRUH), "-" any
  fst       varchar(2),                 -- form of study (FST), "-" any
  finance   varchar(2),                 -- financing (FINANCE), "-" any
  program   varchar(1),                 -- "-" both, "S" students, "U" applicants
  poznamka  varchar(250)
);
CREATE INDEX potypx_omez_kod ON stdowner.potypx_omez (kod, id);

CREATE FUNCTION stdowner.potypx_omez_assign_key() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
  IF NEW.id IS NULL OR NEW.id = 0 THEN
    NEW.id := pg_catalog.nextval('stdowner.potypx_omez_gen');
  END IF;
  RETURN NEW;
END
$$;
CREATE TRIGGER potypx_omez_key BEFORE INSERT ON stdowner.potypx_omez
  FOR EACH ROW EXECUTE FUNCTION stdowner.potypx_omez_assign_key();

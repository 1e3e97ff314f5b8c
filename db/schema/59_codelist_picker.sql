-- What the code-list picker reads and writes besides the code lists themselves: the remembered
-- filter of each user and list, the fields of study (a code list with rules of its own) and the
-- attachment rows of request types. The captions of the lists' columns are added to TABULKY in
-- 100_tabulky_captions.sql, after the table is made.

-- The remembered filter of a user (FOIDENT) in a role (FIDXX, the role's settings memo id) of an
-- application (APLIKACE, its identity letter) for one code list (CISELNIK). AKTIVNI "A": applied at
-- the next opening. KOD, NAZEV and POLOZKA3 are the three filter texts (code prefix, name words,
-- words of the further column); the four flags are "A" or "N". FAKULTA is always written empty.
CREATE TABLE stdowner.filtrciselnik (
  id               integer PRIMARY KEY,  -- 0 or NULL on insert takes the next filtrciselnik_gen value
  foident          integer,
  fidxx            integer,
  aplikace         varchar(1),
  ciselnik         varchar(30),
  aktivni          varchar(1),
  kod              varchar(100),
  nazev            varchar(200),
  polozka3         varchar(200),
  fakulta          varchar(5),
  presnashoda      varchar(1),
  neplatnezaznamy  varchar(1),
  nejpouzivanejsi  varchar(1),
  vsechny          varchar(1),
  xdt              timestamp(0),
  xkdo             varchar(30)
);
CREATE INDEX filtrciselnik_owner ON stdowner.filtrciselnik (foident, fidxx, aplikace, ciselnik);

CREATE SEQUENCE stdowner.filtrciselnik_gen;

CREATE FUNCTION stdowner.filtrciselnik_assign_key() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
  IF NEW.id IS NULL OR NEW.id = 0 THEN
    NEW.id := pg_catalog.nextval('stdowner.filtrciselnik_gen');
  END IF;
  RETURN NEW;
END
$$;
CREATE TRIGGER filtrciselnik_key BEFORE INSERT ON stdowner.filtrciselnik
  FOR EACH ROW EXECUTE FUNCTION stdowner.filtrciselnik_assign_key();

-- Fields of study, a code list per faculty with the accreditation codes of its programme: MATKA
-- the field it was derived from, STUPR/STUPR2 the degree codes, NOBOR1/NOBOR2 the field codes,
-- PRO_STAZ "A" a field for study stays, NOVY_SP a flag used at one faculty only.
CREATE TABLE IF NOT EXISTS stdowner.obor (
  kod         varchar(20) PRIMARY KEY,
  nazev       varchar(200),
  anazev      varchar(200),
  zkratka     varchar(20),
  fakulta     varchar(5),
  matka       varchar(20),
  stupr       varchar(20),
  stupr2      varchar(20),
  nobor1      varchar(20),
  nobor2      varchar(20),
  jazyk       varchar(5),
  pro_staz    varchar(1),
  novy_sp     varchar(1),
  dod         timestamp(0),
  ddo         timestamp(0),
  neplatnost  varchar(1)
);

-- The attachments a request of a type (TYPZADOSTI) asks for, valid from DOD to DDO, per faculty.
CREATE TABLE IF NOT EXISTS stdowner.prtyp2prilohy (
  id          integer PRIMARY KEY,
  typzadosti  varchar(20) NOT NULL,
  prtyp       varchar(20),
  fakulta     varchar(5),
  dod         timestamp(0),
  ddo         timestamp(0)
);

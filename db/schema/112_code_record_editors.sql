-- The tables the code-list record editors and the signatory picker work on.

-- SELKLIC: a code list whose codes are numbers drawn from SELKLIC_GEN, never typed.
CREATE TABLE IF NOT EXISTS stdowner.selklic (
  kod         varchar(10) PRIMARY KEY,
  nazev       varchar(200),
  anazev      varchar(200),
  dod         timestamp(0),
  ddo         timestamp(0),
  neplatnost  varchar(1),
  kdo         varchar(30),
  dt          timestamp(0)
);
CREATE SEQUENCE IF NOT EXISTS stdowner.selklic_gen;

-- Foreign schools: their codes come from ZAHRSKOLA_GEN; STAT and MESTO are required by the editor.
CREATE TABLE IF NOT EXISTS stdowner.zahrskola (
  kod         varchar(10) PRIMARY KEY,
  nazev       varchar(200),
  anazev      varchar(200),
  stat        varchar(3),
  mesto       varchar(100),
  dod         timestamp(0),
  ddo         timestamp(0),
  neplatnost  varchar(1),
  kdo         varchar(30),
  dt          timestamp(0)
);
CREATE SEQUENCE IF NOT EXISTS stdowner.zahrskola_gen;

-- Half-fields of study: the two halves of a code of OBOR at the faculty 11210.
CREATE TABLE IF NOT EXISTS stdowner.katedra (
  kod         varchar(10) PRIMARY KEY,
  nazev       varchar(200),
  anazev      varchar(200),
  fakulta     varchar(5),
  dod         timestamp(0),
  ddo         timestamp(0),
  neplatnost  varchar(1)
);

-- The functions of office holders (dean 1, vice-deans 15 and 16, ...): ZNAZEV is the name for a
-- woman.
CREATE TABLE IF NOT EXISTS stdowner.vsfunkce (
  kod     integer PRIMARY KEY,
  nazev   varchar(100),
  znazev  varchar(100),
  anazev  varchar(100)
);

-- The office holders of the faculties, each valid from DATUM_OD to DATUM_DO; POHLAVI 1 a man, 2 a
-- woman.
CREATE TABLE IF NOT EXISTS stdowner.funkce_dekani (
  id             serial PRIMARY KEY,
  oident         varchar(20) NOT NULL,
  fakulta        varchar(5) NOT NULL,
  funkce_kod     integer NOT NULL,
  funkce_popis   varchar(100),
  funkce_apopis  varchar(100),
  tituly_pred    varchar(50),
  jmeno          varchar(50),
  prijmeni       varchar(50),
  tituly_za      varchar(50),
  pohlavi        integer,
  datum_od       timestamp(0),
  datum_do       timestamp(0)
);

-- The accreditation parameters a new-accreditation row of OBOR must match.
ALTER TABLE stdowner.akrfdoparam ADD COLUMN IF NOT EXISTS obor1 varchar(20);
ALTER TABLE stdowner.akrfdoparam ADD COLUMN IF NOT EXISTS obor2 varchar(20);
ALTER TABLE stdowner.akrfdoparam ADD COLUMN IF NOT EXISTS stupr varchar(20);
ALTER TABLE stdowner.akrfdoparam ADD COLUMN IF NOT EXISTS jazyk varchar(5);
ALTER TABLE stdowner.akrfdoparam ADD COLUMN IF NOT EXISTS kod_fak varchar(5);

-- The dean and the vice-dean of a faculty, as the faculty's row of FAK names them.
ALTER TABLE stdowner.fak ADD COLUMN IF NOT EXISTS dekan varchar(150);
ALTER TABLE stdowner.fak ADD COLUMN IF NOT EXISTS dekantitul varchar(100);
ALTER TABLE stdowner.fak ADD COLUMN IF NOT EXISTS adekantitul varchar(100);
ALTER TABLE stdowner.fak ADD COLUMN IF NOT EXISTS iddekan varchar(20);
ALTER TABLE stdowner.fak ADD COLUMN IF NOT EXISTS dekanpohl varchar(1);
ALTER TABLE stdowner.fak ADD COLUMN IF NOT EXISTS prodekan varchar(150);
ALTER TABLE stdowner.fak ADD COLUMN IF NOT EXISTS prodekantitul varchar(100);
ALTER TABLE stdowner.fak ADD COLUMN IF NOT EXISTS aprodekantitul varchar(100);
ALTER TABLE stdowner.fak ADD COLUMN IF NOT EXISTS idprodekan varchar(20);

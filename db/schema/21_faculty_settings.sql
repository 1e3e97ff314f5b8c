-- Per-faculty settings kept outside PARAMS that the faculty-parameter load reads: the attachments
-- a study programme asks for, the per-faculty restrictions of code lists, the web roles with their
-- rights, and the study filters of calendar periods; and the two code lists the load looks codes up
-- in (the results of exams and the study programmes).

-- The attachment types of a study programme (FPID, the FDOPARAM row's FID); FPPOVINNA other than
-- "0" makes the attachment compulsory.
CREATE TABLE stdowner.fdop2prilohy (
  fpid       varchar(10) NOT NULL,
  fptyp      varchar(20) NOT NULL,
  fppovinna  varchar(1),
  PRIMARY KEY (fpid, fptyp)
);

-- The codes of a code list (NKFNUM, the list's table name) that a faculty may use; a faculty
-- without rows for a list uses all of its codes.
CREATE TABLE stdowner.numkodfak (
  nkfnum  varchar(30) NOT NULL,
  nkfkod  varchar(20) NOT NULL,
  nkffak  varchar(5)  NOT NULL,
  PRIMARY KEY (nkfnum, nkfkod, nkffak)
);
CREATE INDEX numkodfak_faculty ON stdowner.numkodfak (nkfnum, nkffak);

-- Roles of the web applications; RUCIT "T" marks a role for teachers.
CREATE TABLE stdowner.roleweb (
  rid       integer PRIMARY KEY,
  rnazev    varchar(140),
  rucit     varchar(1),
  rfakulta  varchar(5)
);

-- Rights of a web role per module; a value above 0 grants the module.
CREATE TABLE stdowner.rolewebprava (
  rid       integer NOT NULL REFERENCES stdowner.roleweb (rid),
  rmodul    varchar(50) NOT NULL,
  rhodnota  integer,
  PRIMARY KEY (rid, rmodul)
);

-- A condition on a table (TABULKA, e.g. "STUD") that restricts a calendar period to some rows:
-- FILTR is an SQL condition of the program's dialect, written by the administrators.
CREATE TABLE stdowner.harfy (
  harid    integer NOT NULL REFERENCES stdowner.har (harid) ON DELETE CASCADE,
  tabulka  varchar(30) NOT NULL,
  filtr    varchar(4000),
  PRIMARY KEY (harid, tabulka)
);

-- Code list of exam results (grades "1" to "4", letter grades "A" to "F", marks such as "-" or "="):
-- KOEFZNAMKY is the grade a letter counts as in averages.
CREATE TABLE stdowner.zvysl (
  kod         varchar(2) PRIMARY KEY,
  nazev       varchar(100) NOT NULL,
  anazev      varchar(100),
  zkratka     varchar(20),
  koefznamky  numeric(4,2),
  ddo         timestamp(0),
  neplatnost  varchar(1)
);

-- Code list of the study programmes (the FDOP codes of STUDIUM.SFID) with their faculty.
CREATE TABLE stdowner.fdop (
  kod         varchar(10) PRIMARY KEY,
  nazev       varchar(255) NOT NULL,
  anazev      varchar(255),
  zkratka     varchar(20),
  fakulta     varchar(5),
  ddo         timestamp(0),
  neplatnost  varchar(1)
);

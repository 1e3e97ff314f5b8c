-- Code lists that the shared services name: one table per list, each row a code with its Czech and
-- English name, the invalid mark NEPLATNOST (set: the code may no longer be used) and the valid-to
-- date DDO (NULL: open-ended; a code whose DDO lies before today is expired). Lists kept per faculty
-- have a column FAKULTA (NULL: for every faculty); ZKRATKA is the abbreviation shown beside a code.

-- Results of a study check (S, D, O, N, -, +), named in the check reports.
CREATE TABLE stdowner.splnil (
  kod         varchar(1) PRIMARY KEY,
  nazev       varchar(100) NOT NULL,
  anazev      varchar(100),
  zkratka     varchar(20),
  dod         timestamp(0),
  ddo         timestamp(0),
  neplatnost  varchar(1)
);

-- Check terms: a year or semester number, such a number followed by "Z", "ABS", codes from "SZ".
CREATE TABLE stdowner.ktermin (
  kod         varchar(10) PRIMARY KEY,
  nazev       varchar(100) NOT NULL,
  anazev      varchar(100),
  zkratka     varchar(20),
  dod         timestamp(0),
  ddo         timestamp(0),
  neplatnost  varchar(1)
);

-- States of a study.
CREATE TABLE stdowner.stav (
  kod         varchar(1) PRIMARY KEY,
  nazev       varchar(100) NOT NULL,
  anazev      varchar(100),
  zkratka     varchar(20),
  dod         timestamp(0),
  ddo         timestamp(0),
  neplatnost  varchar(1)
);

-- Accreditation parameters of study programmes; keyed by AFID, not by KOD.
CREATE TABLE stdowner.akrfdoparam (
  afid        varchar(20) PRIMARY KEY,
  nazev       varchar(200) NOT NULL,
  anazev      varchar(200),
  fakulta     varchar(5),
  dod         timestamp(0),
  ddo         timestamp(0),
  neplatnost  varchar(1)
);

-- Timetable rooms: the room's short name (ZKRATKA) is its Czech name, ANAZEVMISTN its English one.
CREATE TABLE stdowner.rn_mistnost (
  kod          varchar(20) PRIMARY KEY,
  zkratka      varchar(30) NOT NULL,
  anazevmistn  varchar(100),
  fakulta      varchar(5),
  budova       varchar(10),
  dod          timestamp(0),
  ddo          timestamp(0),
  neplatnost   varchar(1)
);

-- Buildings and rooms, kept per faculty.
CREATE TABLE stdowner.budova (
  kod         varchar(10) PRIMARY KEY,
  nazev       varchar(100) NOT NULL,
  anazev      varchar(100),
  zkratka     varchar(20),
  fakulta     varchar(5),
  dod         timestamp(0),
  ddo         timestamp(0),
  neplatnost  varchar(1)
);

CREATE TABLE stdowner.mistn (
  kod         varchar(20) PRIMARY KEY,
  nazev       varchar(100) NOT NULL,
  anazev      varchar(100),
  zkratka     varchar(20),
  fakulta     varchar(5),
  budova      varchar(10),
  dod         timestamp(0),
  ddo         timestamp(0),
  neplatnost  varchar(1)
);

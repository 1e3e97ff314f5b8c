-- What the points by year, the re-enrolment query, the group services and the scholarship average
-- read beyond the tables already there: the results of the single exam and credit terms of a
-- record, the subjects' repeat and language marks, the attributes that make up the large groups,
-- the individual doctoral plans, the blocks of the older study plans and the links of follow-up
-- master's programmes to their bachelor programmes.

-- The record's results at its exam terms (ZKVYSL1 the first term, ... ZKVYSL5 the fifth) and at its
-- credit terms (the last one in ZZAPVYSL, their number in ZZAPVT; ZVT counts the exam terms).
ALTER TABLE stdowner.zkous
  ADD COLUMN IF NOT EXISTS zkvysl1   varchar(2),
  ADD COLUMN IF NOT EXISTS zkvysl2   varchar(2),
  ADD COLUMN IF NOT EXISTS zkvysl3   varchar(2),
  ADD COLUMN IF NOT EXISTS zkvysl4   varchar(2),
  ADD COLUMN IF NOT EXISTS zkvysl5   varchar(2),
  ADD COLUMN IF NOT EXISTS zzapvysl  varchar(2),
  ADD COLUMN IF NOT EXISTS zzapvt    varchar(1);

-- PSMIVICLET "T": the subject may be enrolled in more academic years; PVYJAZYK: its language of
-- teaching ("CZE" or empty Czech).
ALTER TABLE stdowner.povinn
  ADD COLUMN IF NOT EXISTS psmiviclet varchar(1),
  ADD COLUMN IF NOT EXISTS pvyjazyk   varchar(3);

-- The attributes of a subject, valid from PATROD to PATRDO (four-digit years, compared as text). A
-- large group (POVINN.PSKUPINA "V") carries attributes too: its members are the subjects that carry
-- every one of them.
CREATE TABLE IF NOT EXISTS stdowner.patrib (
  povinn   varchar(10) NOT NULL,
  fakulta  varchar(5)  NOT NULL,   -- the faculty of the attribute's code list
  patrtyp  varchar(10) NOT NULL,   -- the attribute (ATRIB.KOD)
  patrod   varchar(4)  NOT NULL,
  patrdo   varchar(4)  NOT NULL DEFAULT '9999'
);
CREATE INDEX IF NOT EXISTS patrib_subject ON stdowner.patrib (povinn, patrod);

-- An individual doctoral plan of a study (PLATNY "T" the valid one), its subjects (TYP "1" fixed,
-- "2" chosen through an exam record, PHD_PAR.ZMARX).
CREATE TABLE IF NOT EXISTS stdowner.phd_plan (
  planid  integer PRIMARY KEY,
  sident  integer NOT NULL,
  platny  varchar(1)
);
CREATE TABLE IF NOT EXISTS stdowner.phd_pov (
  povid   integer PRIMARY KEY,
  planid  integer NOT NULL,
  povinn  varchar(10),
  typ     varchar(1)
);
CREATE TABLE IF NOT EXISTS stdowner.phd_par (
  povid  integer NOT NULL,
  zmarx  integer NOT NULL
);

-- The blocks of an older study plan of a faculty (BPLAN the plan's code): BBLOK the block ("A"
-- compulsory, "B" elective, ...), BMEMO its subjects as 10-character codes one after the other.
CREATE TABLE IF NOT EXISTS stdowner.blok (
  bfak   varchar(5)  NOT NULL,
  bplan  varchar(20) NOT NULL,
  broc   integer,
  bsem   varchar(1),
  bblok  varchar(2),
  bmemo  varchar(4000)
);
CREATE INDEX IF NOT EXISTS blok_plan ON stdowner.blok (bfak, bplan);

-- The bachelor programmes (KOD_BC) that a follow-up master's programme (KOD_NMGR) of a faculty
-- continues.
CREATE TABLE IF NOT EXISTS stdowner.nmgr_bc_vazby (
  fakulta   varchar(5)  NOT NULL,
  kod_nmgr  varchar(10) NOT NULL,
  kod_bc    varchar(10) NOT NULL
);

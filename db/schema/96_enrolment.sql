-- What the enrolment rules and the writing of enrolments read and write beyond the tables already
-- there: the columns of a new exam record, the enrolment-check work list, the students' places in
-- the timetable and the pre-enrolment's year of study. Tables and columns that other parts of the
-- engine may bring as well are created only when they are missing.

-- The columns a new enrolment fills (or leaves empty) beyond the main ones: the subject number, the
-- year of study of the record's end, the approval of a doctoral study subject, and the results of
-- the record's credit and exam terms (ZZ* credit terms, ZK* exam terms, 1 to 5; the exam terms'
-- results and the last credit term's come with the points by year), the result at the credit, the
-- semester result recorded at the exam, and the year the record came from.
ALTER TABLE stdowner.zkous
  ADD COLUMN IF NOT EXISTS zcispr      varchar(7),
  ADD COLUMN IF NOT EXISTS zroc2       varchar(2),
  ADD COLUMN IF NOT EXISTS zphdpovid   varchar(10),
  ADD COLUMN IF NOT EXISTS zzvysl1     varchar(2),
  ADD COLUMN IF NOT EXISTS zzvysl2     varchar(2),
  ADD COLUMN IF NOT EXISTS zzvysl3     varchar(2),
  ADD COLUMN IF NOT EXISTS zzvysl4     varchar(2),
  ADD COLUMN IF NOT EXISTS zzvysl5     varchar(2),
  ADD COLUMN IF NOT EXISTS zkvyslb1    varchar(2),
  ADD COLUMN IF NOT EXISTS zkvyslb2    varchar(2),
  ADD COLUMN IF NOT EXISTS zkvyslb3    varchar(2),
  ADD COLUMN IF NOT EXISTS zkvyslb4    varchar(2),
  ADD COLUMN IF NOT EXISTS zkvyslb5    varchar(2),
  ADD COLUMN IF NOT EXISTS zzucit1     varchar(10),
  ADD COLUMN IF NOT EXISTS zzucit2     varchar(10),
  ADD COLUMN IF NOT EXISTS zzucit3     varchar(10),
  ADD COLUMN IF NOT EXISTS zzucit4     varchar(10),
  ADD COLUMN IF NOT EXISTS zzucit5     varchar(10),
  ADD COLUMN IF NOT EXISTS zkucit1     varchar(10),
  ADD COLUMN IF NOT EXISTS zkucit2     varchar(10),
  ADD COLUMN IF NOT EXISTS zkucit3     varchar(10),
  ADD COLUMN IF NOT EXISTS zkucit4     varchar(10),
  ADD COLUMN IF NOT EXISTS zkucit5     varchar(10),
  ADD COLUMN IF NOT EXISTS zzpozn1     varchar(255),
  ADD COLUMN IF NOT EXISTS zzpozn2     varchar(255),
  ADD COLUMN IF NOT EXISTS zzpozn3     varchar(255),
  ADD COLUMN IF NOT EXISTS zzpozn4     varchar(255),
  ADD COLUMN IF NOT EXISTS zzpozn5     varchar(255),
  ADD COLUMN IF NOT EXISTS zkpozn1     varchar(255),
  ADD COLUMN IF NOT EXISTS zkpozn2     varchar(255),
  ADD COLUMN IF NOT EXISTS zkpozn3     varchar(255),
  ADD COLUMN IF NOT EXISTS zkpozn4     varchar(255),
  ADD COLUMN IF NOT EXISTS zkpozn5     varchar(255),
  ADD COLUMN IF NOT EXISTS zkdatum1    timestamp(0),
  ADD COLUMN IF NOT EXISTS zkdatum2    timestamp(0),
  ADD COLUMN IF NOT EXISTS zkdatum3    timestamp(0),
  ADD COLUMN IF NOT EXISTS zkdatum4    timestamp(0),
  ADD COLUMN IF NOT EXISTS zkdatum5    timestamp(0),
  ADD COLUMN IF NOT EXISTS zzdatum1    timestamp(0),
  ADD COLUMN IF NOT EXISTS zzdatum2    timestamp(0),
  ADD COLUMN IF NOT EXISTS zzdatum3    timestamp(0),
  ADD COLUMN IF NOT EXISTS zzdatum4    timestamp(0),
  ADD COLUMN IF NOT EXISTS zzdatum5    timestamp(0),
  ADD COLUMN IF NOT EXISTS zzkvysl     varchar(2),
  ADD COLUMN IF NOT EXISTS zzksplsem   varchar(1),
  ADD COLUMN IF NOT EXISTS zskr0       varchar(4);

-- The enrolment-check work list: the subjects a student is to have enrolled in an academic year and
-- starting semester. PZSTAV "X" open, "A" admissible, "N" not admissible; PZOKDO the person id of
-- the writer, PZKDO the application or login that filled the row.
CREATE TABLE IF NOT EXISTS stdowner.pzapiskontr (
  pzsident  integer     NOT NULL,
  pzskr     varchar(4)  NOT NULL,
  pzsemzac  varchar(1)  NOT NULL,
  pzpovinn  varchar(10) NOT NULL,
  pzstav    varchar(1),
  pzokdo    varchar(20),
  pzkdo     varchar(30),
  pzdt      timestamp(0)
);
CREATE INDEX IF NOT EXISTS pzapiskontr_study ON stdowner.pzapiskontr (pzsident, pzskr, pzpovinn);

-- A student's places in the timetable of a subject in an academic year and semester; withdrawing a
-- pre-enrolment removes them.
CREATE TABLE IF NOT EXISTS stdowner.rozvst (
  rsid       integer,
  rsstudent  integer     NOT NULL,   -- the study (STUDIUM.SIDENT)
  rsskr      varchar(4)  NOT NULL,
  rssem      varchar(1)  NOT NULL,
  rszpovinn  varchar(10) NOT NULL,
  rsakce     integer                 -- the timetable event
);
CREATE INDEX IF NOT EXISTS rozvst_student ON stdowner.rozvst (rsstudent, rsskr, rszpovinn);

-- The pre-enrolment as the web application keeps it while a student chooses: PROC the year of study
-- the subject is chosen for.
CREATE TABLE IF NOT EXISTS stdowner.pzapis_tmp (
  pzsident  integer     NOT NULL,
  pzpovinn  varchar(10) NOT NULL,
  pzskr     varchar(4)  NOT NULL,
  pzsemzac  varchar(1)  NOT NULL,
  proc      integer
);

-- Study records the study calculations read or write besides the exam records: the students'
-- attachments to applications, pre-registrations of subjects, and exam terms with their students.

-- An attachment a student handed in for an application (UPPAPLIKACE, e.g. a request for a stay);
-- UPSCHVALENO "A" once approved, valid until UPDPLATIDO (empty: no end given).
CREATE TABLE stdowner.uppriloha (
  upid         integer PRIMARY KEY,
  upsident     integer NOT NULL,
  uppaplikace  varchar(20) NOT NULL,
  upschvaleno  varchar(1),
  updplatido   timestamp(0)
);
CREATE INDEX uppriloha_sident ON stdowner.uppriloha (upsident, uppaplikace);

-- A pre-registration of a subject for an academic year and starting semester; PZIGNORREQ filled
-- when the student may enrol without the subject's requisites.
CREATE TABLE stdowner.pzapis (
  pzsident    integer NOT NULL,
  pzpovinn    varchar(10) NOT NULL,
  pzskr       varchar(4) NOT NULL,
  pzsemzac    varchar(1) NOT NULL,
  pzverse     integer NOT NULL DEFAULT 1,
  pzignorreq  varchar(1)
);
CREATE INDEX pzapis_study ON stdowner.pzapis (pzsident, pzpovinn, pzskr);

-- An exam term ("K") or credit term ("Z") of a subject in an academic year and semester.
CREATE TABLE stdowner.zktermin (
  ztid        integer PRIMARY KEY,
  ztpovinn    varchar(10) NOT NULL,
  ztskr       varchar(4) NOT NULL,
  ztsem       varchar(1) NOT NULL,
  zttyp       varchar(1) NOT NULL,
  ztdatum     timestamp(0),
  ztfakulta   varchar(5),
  ztdprihlas  timestamp(0)            -- sign-up deadline
);

-- The students signed up for an exam term.
CREATE TABLE stdowner.zktrmst (
  ztid    integer NOT NULL,           -- the term (ZKTERMIN.ZTID)
  sident  integer NOT NULL,           -- the study
  kdo     varchar(30),
  dt      timestamp(0),
  PRIMARY KEY (ztid, sident)
);

-- What the grade averages read beyond the exam records' main columns: the single attempts of an
-- exam and a few marks of the record and of the subject.

-- The record's marks that decide whether an exam enters an average.
ALTER TABLE stdowner.zkous
  ADD COLUMN IF NOT EXISTS zvyslb      varchar(2),  -- the result in the faculty's second scale
  ADD COLUMN IF NOT EXISTS zsign       varchar(1),  -- kind of the exam: "C" left out of the honours average at 75900, "R" a differential exam
  ADD COLUMN IF NOT EXISTS zsignr      varchar(1),  -- kind of the repetition: "2" left out of the kind 13
  ADD COLUMN IF NOT EXISTS zvt         varchar(1),  -- the term at which the result was reached ("1" the first)
  ADD COLUMN IF NOT EXISTS zzapsplsem  varchar(1);  -- the semester result recorded at enrolment

-- The subject's state in the faculty's register ("203" an external subject).
ALTER TABLE stdowner.povinn ADD COLUMN IF NOT EXISTS pstat varchar(3);

-- The single attempts of an exam record: one row per attempt of the subject in its year and
-- semester, with the attempt's own result.
CREATE TABLE stdowner.zpokusy (
  zident   integer     NOT NULL,   -- the study (ZKOUS.ZIDENT)
  zpovinn  varchar(10) NOT NULL,
  zskr     varchar(4)  NOT NULL,
  zsem     varchar(1)  NOT NULL,
  xpokus   integer     NOT NULL,   -- the attempt, from 1
  xvysl    varchar(2),             -- the attempt's result
  xdatum   timestamp(0),
  PRIMARY KEY (zident, zpovinn, zskr, zsem, xpokus)
);

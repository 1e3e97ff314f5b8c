-- Exam records: one row per enrolled subject and semester of a study. A two-semester subject has two
-- rows with the same ZMARX, ZNSEM "1" and "2".

CREATE TABLE stdowner.zkous (
  zident      integer     NOT NULL,   -- the study (STUDIUM.SIDENT)
  zmarx       integer     NOT NULL,   -- record number within the study
  znsem       varchar(1)  NOT NULL DEFAULT '1',
  zpovinn     varchar(10) NOT NULL,
  zskr        varchar(4),             -- academic year of the enrolment
  zskr2       varchar(4),             -- academic year of its end
  zsem        varchar(1),             -- semester
  zroc        varchar(2),             -- year of study
  ztyp        varchar(2),             -- kind of record; "-" or "--" an enrolment without examination
  zsplsem     varchar(1),             -- semester result: S passed, N not passed, U unsettled
  zsplcelk    varchar(1),             -- fulfilled overall: S or N
  zsplvsesem  varchar(1),             -- all semesters passed
  zbodycelk   integer,                -- points or credits of the whole record
  zbody       integer,                -- points of this semester
  zvysl       varchar(2),             -- result (grade)
  zpokus      varchar(2),             -- attempt
  zdatum      timestamp(0),           -- date of the result
  zdzapis     timestamp(0),           -- date of the enrolment
  zuznanereq  varchar(1),             -- accepted without requisites
  zkdo        varchar(30),
  zdt         timestamp(0),
  PRIMARY KEY (zident, zmarx, znsem)
);
CREATE INDEX zkous_subject ON stdowner.zkous (zident, zpovinn);

-- What the exam-term requisite checks (request types R, T, r, t) read and write besides the exam
-- terms of 66_study_records.sql: the persons and the employees who are told about a student, the
-- texts of the web's term pages, and the terms' watch queue. Tables that other parts may bring as
-- well are created only when they are missing.

-- A person: the name, the birth date and the birth number.
CREATE TABLE IF NOT EXISTS stdowner.osoba (
  oident     integer PRIMARY KEY,
  ojmeno     varchar(40),
  oprijmeni  varchar(60),
  odatnar    timestamp(0),
  orodc      varchar(11)
);

-- An employee (teacher) code of a person at a faculty; a person may hold several.
CREATE TABLE IF NOT EXISTS stdowner.zam (
  kod      varchar(10) PRIMARY KEY,
  oident   integer NOT NULL,
  fakulta  varchar(5)
);
CREATE INDEX IF NOT EXISTS zam_person ON stdowner.zam (oident, fakulta);

CREATE SEQUENCE IF NOT EXISTS stdowner.wlang_gen;

-- Texts of the web applications per faculty, module and name, in Czech and English: the value a
-- faculty set, and the default when it set none. "*EMPTY*" is a value that stands for a blank.
CREATE TABLE IF NOT EXISTS stdowner.wlang (
  lid        integer PRIMARY KEY DEFAULT pg_catalog.nextval('stdowner.wlang_gen'),
  lfak       varchar(5),
  lmodul     varchar(50) NOT NULL,
  lname      varchar(100) NOT NULL,
  lvalue_cs  varchar(4000),
  ldef_cs    varchar(4000),
  lvalue_en  varchar(4000),
  ldef_en    varchar(4000)
);
CREATE INDEX IF NOT EXISTS wlang_lookup ON stdowner.wlang (lfak, lmodul, lname);

-- The watch queue of a term: students waiting for a place on the term (ZTHCTERMIN) of a subject in
-- a year and semester, by kind ("K" exam, "Z" credit). ZTHCREQ "T" while the student lacks the
-- subject's requisites; ZTHCDOKDY the term's sign-up deadline; ZTHCDT the last change;
-- ZTHCOIDENT the student's person.
CREATE TABLE IF NOT EXISTS stdowner.zktrmhlidacas (
  zthctermin   integer NOT NULL,
  zthcstudent  integer NOT NULL,
  zthcpovinn   varchar(10) NOT NULL,
  zthcskr      varchar(4) NOT NULL,
  zthcsem      varchar(1) NOT NULL,
  zthctyp      varchar(1) NOT NULL,
  zthcreq      varchar(1),
  zthcdokdy    timestamp(0),
  zthcdt       timestamp(0),
  zthcoident   integer,
  PRIMARY KEY (zthctermin, zthcstudent, zthcpovinn, zthcskr, zthcsem, zthctyp)
);

-- What the code-replacement window reads and deletes besides the reference catalogue: the employee
-- codes with their persons, the teacher numbers, the subjects' notes, and the use of a timetable
-- room.

-- Employees: a code list whose codes name a person (a person may hold several codes).
CREATE TABLE IF NOT EXISTS stdowner.zam (
  kod         varchar(10) PRIMARY KEY,
  oident      integer,                -- the person (OSOBAUZIV.OIDENT)
  nazev       varchar(100),
  anazev      varchar(100),
  zkratka     varchar(20),
  fakulta     varchar(5),
  dod         timestamp(0),
  ddo         timestamp(0),
  neplatnost  varchar(1)
);
CREATE INDEX IF NOT EXISTS zam_oident ON stdowner.zam (oident);

-- The teacher number of a teacher's or an employee's code; UAKTIVNI "T" while the teacher teaches.
CREATE TABLE IF NOT EXISTS stdowner.ucitnum (
  ukod      varchar(10) PRIMARY KEY,
  uaktivni  varchar(1)
);

-- Notes kept with a subject code, deleted with the subject.
CREATE TABLE IF NOT EXISTS stdowner.pamela (
  id      integer PRIMARY KEY,
  povinn  varchar(10) NOT NULL,
  text    varchar(4000)
);
CREATE INDEX IF NOT EXISTS pamela_povinn ON stdowner.pamela (povinn);

-- A room's use: "T" for rooms of the admission exams (PRIJIMACKY) and of the timetable (ROZVRH).
-- A room may be merged only into a room of at least the same use.
ALTER TABLE stdowner.rn_mistnost
  ADD COLUMN IF NOT EXISTS prijimacky  varchar(1),
  ADD COLUMN IF NOT EXISTS rozvrh      varchar(1);

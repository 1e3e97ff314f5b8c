-- What the subject editor writes besides the picker's columns: the note, the extent per academic
-- year, the unit of teaching, the subject that provides the teaching, the kind of hours and of
-- practice; and the code lists of the institutes, of the teaching states and of the units.
ALTER TABLE stdowner.povinn
  ADD COLUMN IF NOT EXISTS ptext1      varchar(255),  -- note
  ADD COLUMN IF NOT EXISTS vrozsahrok  varchar(10),   -- extent per academic year (digits)
  ADD COLUMN IF NOT EXISTS vvcem       varchar(2),    -- unit of teaching (VCEM)
  ADD COLUMN IF NOT EXISTS vmatka      varchar(10),   -- the subject that provides the teaching
  ADD COLUMN IF NOT EXISTS vrvcem      varchar(2),    -- unit of the hours ("HT" hours a week)
  ADD COLUMN IF NOT EXISTS vmapraxi    varchar(1);    -- "A" the subject includes practice

-- Institutes and departments, kept per faculty.
CREATE TABLE IF NOT EXISTS stdowner.ustav (
  kod         varchar(10) PRIMARY KEY,
  nazev       varchar(200) NOT NULL,
  anazev      varchar(200),
  zkratka     varchar(20),
  fakulta     varchar(5),
  dod         timestamp(0),
  ddo         timestamp(0),
  neplatnost  varchar(1)
);

-- Whether a subject is taught: "V" taught, "N" not taught, "Z" cancelled.
CREATE TABLE IF NOT EXISTS stdowner.pvyuc (
  kod         varchar(1) PRIMARY KEY,
  nazev       varchar(100) NOT NULL,
  anazev      varchar(100),
  zkratka     varchar(20),
  dod         timestamp(0),
  ddo         timestamp(0),
  neplatnost  varchar(1)
);

-- Units in which a subject's teaching is counted.
CREATE TABLE IF NOT EXISTS stdowner.vcem (
  kod         varchar(2) PRIMARY KEY,
  nazev       varchar(100) NOT NULL,
  anazev      varchar(100),
  zkratka     varchar(20),
  dod         timestamp(0),
  ddo         timestamp(0),
  neplatnost  varchar(1)
);

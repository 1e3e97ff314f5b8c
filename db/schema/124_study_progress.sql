-- What the fulfilment checks of a study part read and write beyond the tables already there: the
-- plans of the fields and specializations a student may move on to, the term at which a study
-- programme lets its students choose a specialization, and the field code list with the two
-- codes of the fields the next part of the study leads to.

-- A plan's faculty, kind and form of study, field and specialization, and the admission years it
-- holds for (LOD to LDO; NULL: open at that end).
ALTER TABLE stdowner.plany
  ADD COLUMN IF NOT EXISTS druh varchar(1),
  ADD COLUMN IF NOT EXISTS fst varchar(1),
  ADD COLUMN IF NOT EXISTS obor varchar(20),
  ADD COLUMN IF NOT EXISTS spec varchar(10),
  ADD COLUMN IF NOT EXISTS lod integer,
  ADD COLUMN IF NOT EXISTS ldo integer;

-- KTERMIN_VOLBA_SPEC: the check term after which the students of the programme pass into the
-- field of the specialization they chose (SOBORSPEC).
ALTER TABLE stdowner.fdoparam
  ADD COLUMN IF NOT EXISTS ktermin_volba_spec varchar(10);

-- Fields of study as a code list; NOBOR1 and NOBOR2 are the field codes a study of the field is
-- entered with (STUDIUM.SNOBOR1, SNOBOR2).
CREATE TABLE IF NOT EXISTS stdowner.obor (
  kod         varchar(20) PRIMARY KEY,
  nazev       varchar(100),
  anazev      varchar(100),
  zkratka     varchar(20),
  dod         timestamp(0),
  ddo         timestamp(0),
  neplatnost  varchar(1)
);
ALTER TABLE stdowner.obor
  ADD COLUMN IF NOT EXISTS nobor1 varchar(20),
  ADD COLUMN IF NOT EXISTS nobor2 varchar(20);

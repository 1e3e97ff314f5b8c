-- What the fulfilment checks of a study part read and write beyond the tables already there: the
-- plans of the fields and specializations a student may move on to, and the term at which a study
-- programme lets its students pass into the field of their chosen specialization. (The field code
-- list OBOR with NOBOR1 and NOBOR2 is there already.)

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

-- The state-exam parts of the new plan model, and what the state-exam checks of the new model read
-- of its plans and groups.

-- One state-exam part: a subject (POVINN) of a new plan (TV_PLAN_ID) or of a plan directly
-- (PLANY_KOD). Parts with the same KONT are checked together, at the term "SZ" followed by the
-- letter of their KONT (the lowest "A"); POSLEDNI "T" marks the last part, checked at the term
-- "SZ"; TV_SKUPINA_ID limits the part's groups to one; FAKULTNI set counts the subject only at the
-- plan's faculty.
CREATE TABLE stdowner.tv_szz (
  id             integer PRIMARY KEY,
  tv_plan_id     integer REFERENCES stdowner.tv_plan (id),
  plany_kod      varchar(20),
  povinn         varchar(10) NOT NULL,
  kont           integer,
  posledni       varchar(1),
  tv_skupina_id  integer,
  fakultni       varchar(1)
);
CREATE INDEX tv_szz_plan ON stdowner.tv_szz (tv_plan_id);

-- The order of the new plans linked to one plan.
ALTER TABLE stdowner.tv_plan2plany ADD COLUMN IF NOT EXISTS poradi integer;

-- A group's number within its plan (its order), and OPAKOVANEJEDNOU "T" when a failed subject of it
-- may be repeated only once. TYP also holds "PV" (compulsory elective).
ALTER TABLE stdowner.tv_skupina ADD COLUMN IF NOT EXISTS cislo integer;
ALTER TABLE stdowner.tv_skupina ADD COLUMN IF NOT EXISTS opakovanejednou varchar(1);
ALTER TABLE stdowner.tv_skupina ALTER COLUMN typ TYPE varchar(2);

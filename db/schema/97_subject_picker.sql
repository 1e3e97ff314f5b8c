-- What the subject picker reads of the subject catalogue: the row key VID, the institute that
-- guarantees the subject, the hours of both semesters, the attribute flags, the foreign university's
-- name and who changed the row last and when; and the two code lists that name a subject's
-- examination letters and its starting semester in the picker's list.

-- VID identifies one row (one version of a subject). A row inserted with VID 0 or without one gets
-- the next value of POVINN_VID_GEN, as the study database's insert trigger gives it; the program
-- reads the key back from the stored row.
CREATE SEQUENCE IF NOT EXISTS stdowner.povinn_vid_gen;
ALTER TABLE stdowner.povinn
  ADD COLUMN IF NOT EXISTS vid          integer,
  ADD COLUMN IF NOT EXISTS pgarant      varchar(10),   -- the guaranteeing institute (USTAV)
  ADD COLUMN IF NOT EXISTS vrozsahpr1   integer,       -- lecture and seminar hours per semester
  ADD COLUMN IF NOT EXISTS vrozsahcv1   integer,
  ADD COLUMN IF NOT EXISTS vrozsahpr2   integer,
  ADD COLUMN IF NOT EXISTS vrozsahcv2   integer,
  ADD COLUMN IF NOT EXISTS patrres1     varchar(1),    -- attribute flags: "T" or NULL
  ADD COLUMN IF NOT EXISTS patrres2     varchar(1),
  ADD COLUMN IF NOT EXISTS patrres3     varchar(1),
  ADD COLUMN IF NOT EXISTS patrres4     varchar(1),
  ADD COLUMN IF NOT EXISTS patrres6     varchar(1),
  ADD COLUMN IF NOT EXISTS patrres7     varchar(1),    -- enrolment on the web allowed
  ADD COLUMN IF NOT EXISTS patrres8     varchar(1),    -- exam reports sorted by seminar groups
  ADD COLUMN IF NOT EXISTS patrres9     varchar(1),
  ADD COLUMN IF NOT EXISTS patrres10    varchar(1),
  ADD COLUMN IF NOT EXISTS pprofak      varchar(64),   -- name of the foreign university
  ADD COLUMN IF NOT EXISTS pkdo         varchar(30),   -- login of the last change
  ADD COLUMN IF NOT EXISTS pdt          timestamp(0);  -- time of the last change
UPDATE stdowner.povinn SET vid = nextval('stdowner.povinn_vid_gen') WHERE vid IS NULL OR vid = 0;
CREATE UNIQUE INDEX IF NOT EXISTS povinn_vid ON stdowner.povinn (vid);

CREATE OR REPLACE FUNCTION stdowner.povinn_vid_default() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF NEW.vid IS NULL OR NEW.vid = 0 THEN
    NEW.vid := nextval('stdowner.povinn_vid_gen');
  END IF;
  RETURN NEW;
END $$;
DROP TRIGGER IF EXISTS povinn_vid_default ON stdowner.povinn;
CREATE TRIGGER povinn_vid_default BEFORE INSERT ON stdowner.povinn
  FOR EACH ROW EXECUTE FUNCTION stdowner.povinn_vid_default();

-- The examination of one semester by its letter ("Z" credit, "K" colloquium, "Z" and "K" together
-- in VTYP for two semesters). The semesters a subject can start in ("1" winter, "2" summer, "3"
-- either) are the code list ZSEM the study check already reads.
CREATE TABLE IF NOT EXISTS stdowner.ztyp (
  kod         varchar(1) PRIMARY KEY,
  nazev       varchar(100) NOT NULL,
  anazev      varchar(100),
  zkratka     varchar(20),
  dod         timestamp(0),
  ddo         timestamp(0),
  neplatnost  varchar(1)
);

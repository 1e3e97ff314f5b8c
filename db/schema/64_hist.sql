-- The history of studies and persons: every earlier change of a study (HTAB "S", HIDENT the study)
-- or of a person (HTAB "O", HIDENT the person). The current values stand in the study row; the
-- rules that need a value at an earlier date walk these rows.

-- HTYP is the kind of change ("S" a change of state, "M" of form, financing or field, "N" of kind,
-- "Z" of the address step, "I" an individual study plan), HPODTYP the new value (for a change of
-- state the new state), HINFO its text (the kind of an interruption, a former value, or the end date
-- of a plan as dd.mm.yyyy). Only rows of a class HTRIDA below "7" (or without one) are valid.
CREATE TABLE stdowner.hist (
  hid      integer PRIMARY KEY,       -- 0 or NULL on insert takes the next hist_gen value
  hident   integer NOT NULL,
  htab     varchar(1) NOT NULL,
  hdatum   timestamp(0),              -- when the change took effect
  htyp     varchar(2),
  hpodtyp  varchar(2),
  hskr     integer,                   -- academic year
  hroc     integer,                   -- year of study
  hinfo    varchar(255),
  hpozn    varchar(255),
  htrida   varchar(1),
  hkdo     varchar(30),               -- who wrote the row
  hdt      timestamp(0),              -- and when
  hsims    integer                    -- reported to the national register
);
CREATE INDEX hist_ident ON stdowner.hist (hident, htab, htyp, hdatum);

CREATE SEQUENCE stdowner.hist_gen;

CREATE FUNCTION stdowner.hist_assign_key() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
  IF NEW.hid IS NULL OR NEW.hid = 0 THEN
    NEW.hid := pg_catalog.nextval('stdowner.hist_gen');
  END IF;
  RETURN NEW;
END
$$;
CREATE TRIGGER hist_key BEFORE INSERT ON stdowner.hist
  FOR EACH ROW EXECUTE FUNCTION stdowner.hist_assign_key();

-- A person's maternity and parental leave: maternity MATEROD to MATERDO, parental RODOD to RODDO.
-- PLATNY "A" marks a valid record.
CREATE TABLE stdowner.osoba2rodic (
  id       integer PRIMARY KEY,
  oident   integer NOT NULL,          -- the person (STUDIUM.SOIDENT)
  platny   varchar(1),
  materod  timestamp(0),
  materdo  timestamp(0),
  rodod    timestamp(0),
  roddo    timestamp(0)
);
CREATE INDEX osoba2rodic_oident ON stdowner.osoba2rodic (oident);

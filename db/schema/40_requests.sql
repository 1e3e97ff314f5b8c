-- The queue of check requests that the worker processes.

-- A check request: the study, the type and its arguments, the state, and the result reports.
CREATE TABLE stdowner.pzapisk (
  pkidzadosti      integer PRIMARY KEY,  -- 0 or NULL on insert takes the next pzapisk_gen value
  pksident         integer,              -- study; a request may outlive its study
  pktyp            varchar(1),           -- request type (case matters)
  pkstav           varchar(1) NOT NULL,  -- Z waiting, K done, E error, D not performed, N withdrawn, ...
  pkskr            varchar(4),           -- academic year
  pksem            varchar(1),           -- semester
  pktermin         varchar(10),          -- check term, "---" for none
  pkterminid       integer,              -- exam term id, 0 for none
  pkpovinn         varchar(10),          -- subject, "---" for none
  pkmail           varchar(4000),        -- further mail recipients: person ids separated by ";"
  pkznacka         varchar(10),          -- mark that modifies the check
  pkkdo            varchar(30),          -- login of the requester
  pkdt             timestamp(0),         -- when the request was made
  pkdtkontrolazac  timestamp(0),         -- start of the check
  pkdtkontrola     timestamp(0),         -- end of the check
  pkcvyslsz        varchar(255),         -- result text
  pkmemo           text,                 -- Czech report
  pkamemo          text                  -- English report
);
-- the queue pass: waiting requests of a type, in id order
CREATE INDEX pzapisk_queue ON stdowner.pzapisk (pkstav, pktyp, pkidzadosti);
-- the daily type-W job: requests of a study for a year and semester
CREATE INDEX pzapisk_study ON stdowner.pzapisk (pksident, pktyp, pkskr, pksem);

CREATE SEQUENCE stdowner.pzapisk_gen;

CREATE FUNCTION stdowner.pzapisk_assign_key() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
  IF NEW.pkidzadosti IS NULL OR NEW.pkidzadosti = 0 THEN
    NEW.pkidzadosti := pg_catalog.nextval('stdowner.pzapisk_gen');
  END IF;
  RETURN NEW;
END
$$;
CREATE TRIGGER pzapisk_key BEFORE INSERT ON stdowner.pzapisk
  FOR EACH ROW EXECUTE FUNCTION stdowner.pzapisk_assign_key();

-- The check definitions of the classic plan model: KONTROLY holds one check each, PLKONTR links a
-- plan (LKOD) to its checks (KID) for a check term. POVINNSZ names the state-exam subjects of a plan
-- with the term that checks them.

-- One check. TYP: its kind (the first character is the kind letter); POVINN: the subject or group it
-- is about; PLANKOD: another plan whose checks this one stands for, with PODPLAN set when that plan
-- is a sub-plan checked alongside; HODN1 to HODN5: the values the kind reads.
CREATE TABLE stdowner.kontroly (
  id       integer PRIMARY KEY,
  typ      varchar(3),
  povinn   varchar(10),
  plankod  varchar(15),
  podplan  varchar(1),
  hodn1    varchar(5),
  hodn2    varchar(5),
  hodn3    varchar(5),
  hodn4    varchar(5),
  hodn5    varchar(5),
  pozn     varchar(200),
  apozn    varchar(200)
);

-- A check of a plan at a term (a KTERMIN code, "VZDY" at every term). DIPLOMNI: "D" only for
-- students whose diploma field is the sub-plan's field, "N" only for the others, empty for all.
CREATE TABLE stdowner.plkontr (
  lkod      varchar(20) NOT NULL,
  kid       integer NOT NULL REFERENCES stdowner.kontroly (id),
  termin    varchar(10) NOT NULL,
  diplomni  varchar(1),
  pozn      varchar(200),
  apozn     varchar(200),
  PRIMARY KEY (lkod, kid, termin)
);
CREATE INDEX plkontr_kid ON stdowner.plkontr (kid);

-- The state-exam subjects of a classic plan and the term ("SZ", "SZA", ...) that checks each.
CREATE TABLE stdowner.povinnsz (
  plan       varchar(20) NOT NULL,
  povinn     varchar(10) NOT NULL,
  termkontr  varchar(5) NOT NULL,
  PRIMARY KEY (plan, povinn, termkontr)
);

-- TARVO set: the plan is a plan of the new model, its checks are built from the new-model tables.
-- FAKULTA: the plan's faculty (faculty-bound state-exam parts count only subjects of it).
ALTER TABLE stdowner.plany ADD COLUMN IF NOT EXISTS tarvo varchar(1);
ALTER TABLE stdowner.plany ADD COLUMN IF NOT EXISTS fakulta varchar(5);

-- The plan a requisite link holds for ("*" every plan).
ALTER TABLE stdowner.preq ADD COLUMN IF NOT EXISTS reqplan varchar(20);

-- The plan whose state exam a state-exam group belongs to.
ALTER TABLE stdowner.szskup ADD COLUMN IF NOT EXISTS plan varchar(20);

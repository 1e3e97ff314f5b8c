-- The state final exam: the condition and deadline rows of a study's state-exam subjects, the
-- committee's results, and what the state-exam rules read of the subjects.

-- Per study and subject: the date on which the conditions of a state-exam part were met (VZNIK),
-- the period in which it must be sat (TERMINOD to TERMINDO) and the date the subject was passed
-- (SPLNIL). TYP tells the kind of row: empty a condition row, "KLP" a KLP deadline row (TERMINDOPUV
-- the deadline before adjustment), "RUC" a condition row entered by hand. VZNIKPUVODNI is filled
-- when VZNIK was changed by hand, POVINNPUV holds the earlier subject of a row whose subject was.
CREATE TABLE stdowner.szzkous (
  sid           integer NOT NULL,       -- the study
  povinn        varchar(10) NOT NULL,
  typ           varchar(3),
  vznik         timestamp(0),
  terminod      timestamp(0),
  termindo      timestamp(0),
  termindopuv   timestamp(0),
  vznikpuvodni  timestamp(0),
  povinnpuv     varchar(10),
  splnil        timestamp(0),
  kdo           varchar(30),
  dt            timestamp(0)
);
CREATE UNIQUE INDEX szzkous_row ON stdowner.szzkous (sid, povinn, (coalesce(typ, ' ')));

-- A student's place at a state-exam committee's session, with the committee's overall result once
-- it is final (KONCEPT 0; 1 while the record is a draft).
CREATE TABLE stdowner.term_stud (
  id       integer PRIMARY KEY,
  sident   integer NOT NULL,
  cvyslsz  varchar(2),
  koncept  integer NOT NULL DEFAULT 0
);
CREATE INDEX term_stud_sident ON stdowner.term_stud (sident);

-- What the state-exam rules read of a subject: the attempts it allows where it sets its own number,
-- and the extent of its lectures, by which one faculty orders the parts.
ALTER TABLE stdowner.povinn
  ADD COLUMN IF NOT EXISTS vpoczapocet integer,
  ADD COLUMN IF NOT EXISTS vrozsahpr1  integer;

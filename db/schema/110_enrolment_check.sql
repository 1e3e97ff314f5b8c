-- What the daily enrolment check (request type W) reads of the subjects besides 60_subjects.sql:
-- PNEVEN is set on a subject that is not offered for enrolment, so the check does not put it on the
-- students' work lists (PZAPISKONTR, 96_enrolment.sql).
ALTER TABLE stdowner.povinn ADD COLUMN IF NOT EXISTS pneven varchar(1);

-- The plan block type of an exam record's subject (compulsory, elective, ...), as the study's plan
-- gave it for the record's last exam term; "D" when the plan gives none.
ALTER TABLE stdowner.zkous ADD COLUMN IF NOT EXISTS zppvv varchar(1);

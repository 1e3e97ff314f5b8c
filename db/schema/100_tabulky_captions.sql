-- The captions of a table's columns as the picker and the record editors show them: PARNAZEV the
-- Czech caption, PARLABEL the hint; POHLED set marks the rows of a view, which give no captions.
ALTER TABLE stdowner.tabulky ADD COLUMN IF NOT EXISTS parnazev varchar(100);
ALTER TABLE stdowner.tabulky ADD COLUMN IF NOT EXISTS parlabel varchar(500);
ALTER TABLE stdowner.tabulky ADD COLUMN IF NOT EXISTS pohled varchar(30);


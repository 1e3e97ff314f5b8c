-- The demo's study programmes with their repeat-enrolment limits, and named checks of input fields.

-- The Faculty of Science restricts repeated enrolment in its bachelor programme to 3 times; its
-- master programme keeps the faculty's limit. The Faculty of Arts' bachelor programme restricts
-- without a number of its own (the faculty's limit applies).
INSERT INTO fdoparam (fid, fakulta, druh, fst, obor, delka, maxdelka, maxopzap, opzapomezen) VALUES
  ('B1101', '55110', 'B', 'P', '1101R001', 30, 50, 3, 'A'),
  ('N1101', '55110', 'N', 'P', '1101T002', 20, 30, NULL, 'N'),
  ('B7105', '55210', 'B', 'K', '7105R004', 30, 50, 0, 'A'),
  ('P7105', '55210', 'D', 'P', '7105V004', 40, 80, NULL, NULL);

INSERT INTO regexp_kontroly (rkod, rexpr, rexprmatch, rpopischyby) VALUES
  ('PSC', '^[0-9]{3} ?[0-9]{2}$', NULL, 'PSČ musí mít pět číslic, např. 602 00.'),
  ('RODNE_CISLO', '^\d{6}/?\d{3,4}$', NULL, 'Rodné číslo musí mít tvar 000000/0000.'),
  ('EMAIL', '^[^@\s]+@[^@\s]+\.[a-z]{2,}$', 'i', 'E-mailová adresa není správně vyplněna.');

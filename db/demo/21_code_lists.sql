-- The demo's study programmes and exam results as code lists.

INSERT INTO fdop (kod, nazev, anazev, zkratka, fakulta) VALUES
  ('B1101', 'Biologie', 'Biology', 'BIO', '55110'),
  ('N1101', 'Biologie (navazující)', 'Biology (master)', 'BION', '55110'),
  ('B7105', 'Historie', 'History', 'HIS', '55210'),
  ('P7105', 'Historie (doktorský)', 'History (doctoral)', 'HISD', '55210');

-- Grades "1" to "4" and the letter grades with the grade each counts as in averages.
INSERT INTO zvysl (kod, nazev, anazev, zkratka, koefznamky) VALUES
  ('1', 'Výborně', 'Excellent', '1', 1),
  ('2', 'Velmi dobře', 'Very good', '2', 2),
  ('3', 'Dobře', 'Good', '3', 3),
  ('4', 'Nevyhověl', 'Failed', '4', 4),
  ('A', 'Výborně (A)', 'Excellent (A)', 'A', 1),
  ('B', 'Velmi dobře (B)', 'Very good (B)', 'B', 1.5),
  ('C', 'Dobře (C)', 'Good (C)', 'C', 2),
  ('D', 'Uspokojivě (D)', 'Satisfactory (D)', 'D', 2.5),
  ('E', 'Dostatečně (E)', 'Sufficient (E)', 'E', 3),
  ('F', 'Nedostatečně (F)', 'Failed (F)', 'F', 4);

-- Both lists in the catalogue: the results cached by code, the programmes looked up by query.
INSERT INTO tabnum (ttabjmeno, ttabnazev, ttypnum, tfrelec) VALUES
  ('ZVYSL', 'Výsledek zkoušky', 'i', '0'),
  ('FDOP', 'Studijní program', 'e', '0');

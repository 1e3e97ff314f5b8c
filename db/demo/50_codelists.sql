-- The demo's code lists: the results and terms the check reports name, the study states, and the
-- catalogue rows that tell the program how to serve each list (cached by name or by code, or looked
-- up by query).

INSERT INTO tabnum (ttabjmeno, ttabnazev, ttypnum, tfrelec) VALUES
  ('SPLNIL', 'Výsledek kontroly', 'I', '0'),
  ('KTERMIN', 'Termíny kontrol', 'i', '0'),
  ('STAV', 'Stav studia', 'I', '0'),
  ('FAKX', 'Fakulta nebo celá VŠ', 'i', '0'),
  ('AKRFDOPARAM', 'Parametry akreditace', 'E', '0'),
  ('RN_MISTNOST', 'Rozvrh-učebny', 'E', '0'),
  ('BUDOVA', 'Budovy', 'e', '0'),
  ('MISTN', 'Místnosti', 'e', '0');

INSERT INTO splnil (kod, nazev, anazev) VALUES
  ('S', 'SPLNIL', 'FULFILLED'),
  ('D', 'SPLNIL podmíněně', 'FULFILLED conditionally'),
  ('O', 'SPLNIL pro opakování ročníku', 'FULFILLED for the repetition of the year'),
  ('N', 'NESPLNIL', 'NOT FULFILLED'),
  ('-', 'NEHODNOCENO', 'NOT EVALUATED'),
  ('+', 'SPLNIL podmínky všech částí SZZ', 'FULFILLED the conditions of all state-exam parts');

INSERT INTO ktermin (kod, nazev, anazev) VALUES
  ('1', '1. ročník', '1st year'),
  ('2', '2. ročník', '2nd year'),
  ('3', '3. ročník', '3rd year'),
  ('1Z', '1. semestr', '1st semester'),
  ('2Z', '2. semestr', '2nd semester'),
  ('ABS', 'Absolvování', 'Graduation'),
  ('SZ', 'Státní závěrečná zkouška', 'State final examination');

INSERT INTO stav (kod, nazev, anazev) VALUES
  ('S', 'studuje', 'studying'),
  ('P', 'přerušil', 'interrupted'),
  ('A', 'absolvoval', 'graduated'),
  ('U', 'ukončil', 'terminated');
-- The old state "V" is no longer given to studies.
INSERT INTO stav (kod, nazev, anazev, ddo) VALUES ('V', 'vyloučen', 'expelled', TIMESTAMP '2010-08-31 00:00:00');

INSERT INTO budova (kod, nazev, anazev, zkratka, fakulta) VALUES
  ('B1', 'Hlavní budova', 'Main building', 'HB', NULL),
  ('B2', 'Pavilon chemie', 'Chemistry pavilion', 'PCH', '55110');

INSERT INTO mistn (kod, nazev, anazev, zkratka, fakulta, budova) VALUES
  ('M101', 'Posluchárna 101', 'Lecture hall 101', 'P101', NULL, 'B1'),
  ('M201', 'Laboratoř 201', 'Laboratory 201', 'L201', '55110', 'B2');

INSERT INTO rn_mistnost (kod, zkratka, anazevmistn, fakulta, budova) VALUES
  ('R101', 'P101', 'Lecture hall 101', NULL, 'B1'),
  ('R201', 'L201', NULL, '55110', 'B2');

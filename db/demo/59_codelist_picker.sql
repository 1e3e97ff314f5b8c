-- The captions of the study states' columns as the code-list picker shows them, and the states the
-- Faculty of Science uses most.

INSERT INTO tabulky (tabulka, sloupec, cislo, typsl, parnazev, parlabel) VALUES
  ('STAV', 'KOD', 1, 'C', 'Kód', 'Kód stavu studia'),
  ('STAV', 'NAZEV', 2, 'C', 'Název', 'Název stavu studia'),
  ('STAV', 'ANAZEV', 3, 'C', 'Anglický název', 'Název stavu studia anglicky'),
  ('STAV', 'ZKRATKA', 4, 'C', 'Zkratka', 'Zkratka stavu studia'),
  ('STAV', 'DOD', 5, 'D', 'Platí od', 'Den, od kterého stav platí'),
  ('STAV', 'DDO', 6, 'D', 'Platí do', 'Poslední den platnosti stavu'),
  ('STAV', 'NEPLATNOST', 7, 'C', 'Neplatný', 'Vyplněno: stav se již nepoužívá');

INSERT INTO numkodfak (nkfnum, nkfkod, nkffak) VALUES
  ('STAV', 'S', '55110'),
  ('STAV', 'A', '55110');

-- A merit scholarship average (request 191, type B) and a study fee (request 192, type F).
--
-- The scholarship rules are the faculties' own, keyed on their codes; the demo adds a faculty of
-- code 11110, whose rule is an unweighted average of the previous year of study. It decides on
-- 31 October of the current academic year, so the year before counts.

INSERT INTO fak (kod, nazev, anazev, zkratka, fis) VALUES
  ('11110', 'Lékařská fakulta', 'Faculty of Medicine', 'LF', '111');

INSERT INTO params (patag, paaktskr, paaktsem, panovezkskr, papavskr, pazkmaxzapis, pajakzapis,
                    pawkontrolw, pauniemail, paprostiprozhodnyden, paprostipuznane, paprostipkz)
VALUES
  ('11110', :demo_skr, :'demo_sem'::integer, :demo_skr, :demo_skr, 2, 'O', 'N',
   'studijni@lf.demo.example', pg_catalog.make_date(:demo_skr, 10, 31), 1, 'A');

-- The faculty's academic semesters of the past and the current year.
INSERT INTO har (harid, enum, skr, sem, fak, od, "do", ddo, popis)
SELECT 0, 'AKADSEM', s.skr, s.sem, '11110', s.od, s.ddo, s.ddo, s.popis
FROM (VALUES
  (:demo_skr - 1, '1', pg_catalog.make_date(:demo_skr - 1, 10, 1)::timestamp(0),
   pg_catalog.make_date(:demo_skr, 2, 14) + time '23:59:59', 'zimní semestr'),
  (:demo_skr - 1, '2', pg_catalog.make_date(:demo_skr, 2, 15)::timestamp(0),
   pg_catalog.make_date(:demo_skr, 9, 30) + time '23:59:59', 'letní semestr'),
  (:demo_skr, '1', pg_catalog.make_date(:demo_skr, 10, 1)::timestamp(0),
   pg_catalog.make_date(:demo_skr + 1, 2, 14) + time '23:59:59', 'zimní semestr'),
  (:demo_skr, '2', pg_catalog.make_date(:demo_skr + 1, 2, 15)::timestamp(0),
   pg_catalog.make_date(:demo_skr + 1, 9, 30) + time '23:59:59', 'letní semestr')
) AS s (skr, sem, od, ddo, popis);

INSERT INTO studium (sident, soident, sprijmeni, sjmeno, srodc, sfak, sfid, sdruh, sfst, sstupr,
                     sobor, splan, skreditni, srokp, sdstupr, sskr, sroc, sstav, sdstav)
VALUES
  -- the second year of a medical study: its first year decides the scholarship
  (3091, 2091, 'Malá', 'Tereza', '0155011234', '11110', 'B5103', 'B', 'P', 'B5103', '5103R001',
   'L-MED-1', 'A', :demo_skr - 1, pg_catalog.make_date(:demo_skr - 1, 9, 20), :demo_skr, 2, 'S',
   pg_catalog.make_date(:demo_skr, 9, 20)),
  -- a bachelor's study of the Faculty of Arts in its fifth year: longer than the standard three
  -- years and one more, so its fee has arisen
  (3092, 2092, 'Horák', 'Marek', '9806061234', '55210', 'B7105', 'B', 'K', 'B7105', '7105R004',
   'F-HIS-1', 'A', :demo_skr - 4, pg_catalog.make_date(:demo_skr - 4, 9, 25), :demo_skr, 5, 'S',
   pg_catalog.make_date(:demo_skr - 4, 9, 25));

INSERT INTO hist (hid, hident, htab, htyp, hpodtyp, hdatum, hskr, hroc) VALUES
  (0, 3091, 'S', 'S', 'S', pg_catalog.make_date(:demo_skr - 1, 9, 20), :demo_skr - 1, 1),
  (0, 3091, 'S', 'S', 'S', pg_catalog.make_date(:demo_skr, 9, 20), :demo_skr, 2);

-- The first year's exams: 1, 2, 1, 2 and 1 give 1,4.
INSERT INTO povinn (povinn, vplatiod, vplatido, pnazev, panazev, pfakulta) VALUES
  ('MED101', '2000', '9999', 'Anatomie I', 'Anatomy I', '11110'),
  ('MED102', '2000', '9999', 'Histologie', 'Histology', '11110'),
  ('MED103', '2000', '9999', 'Biofyzika', 'Biophysics', '11110'),
  ('MED104', '2000', '9999', 'Anatomie II', 'Anatomy II', '11110'),
  ('MED105', '2000', '9999', 'Lékařská chemie', 'Medical Chemistry', '11110');
INSERT INTO zkous
  (zident, zmarx, znsem, zpovinn, zskr, zskr2, zsem, zroc, ztyp, zsplsem, zsplcelk, zbody, zvysl,
   zpokus, zdatum, zdzapis)
SELECT 3091, n, '1', 'MED10' || n, :'demo_skr'::integer - 1, :'demo_skr'::integer - 1,
       CASE WHEN n <= 3 THEN '1' ELSE '2' END, '1', 'K', 'S', 'S', 6,
       CASE WHEN n IN (2, 4) THEN '2' ELSE '1' END, '1',
       pg_catalog.make_date(:demo_skr, CASE WHEN n <= 3 THEN 1 ELSE 6 END, 20 + n),
       pg_catalog.make_date(:demo_skr - 1, 10, 1)
  FROM generate_series(1, 5) n;

INSERT INTO pzapisk (pkidzadosti, pksident, pktyp, pkstav, pkskr, pksem, pktermin, pkterminid, pkpovinn,
                     pkkdo, pkdt, pkdtkontrola, pkmemo, pkamemo)
VALUES
  (191, 3091, 'B', 'Z', :'demo_skr', :'demo_sem', '---', 0, '---', 'STUDIJNI',
   sysdate() - 1, NULL, NULL, NULL),
  (192, 3092, 'F', 'Z', :'demo_skr', :'demo_sem', '---', 0, '---', 'STUDIJNI',
   sysdate() - 1, NULL, NULL, NULL);
SELECT pg_catalog.setval('stdowner.pzapisk_gen', (SELECT max(pkidzadosti) FROM pzapisk));

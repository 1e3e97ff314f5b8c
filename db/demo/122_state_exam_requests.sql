-- A KLP deadline request (221, type K) and a state-exam conditions request (222, type S).
--
-- 3221: a classical-philology study of the Faculty of Arts outside the credit system, in its fifth
-- year, that entered the fourth year a year ago; its plan F-KLA-1 asks for Latin and Greek of the
-- kind "L". The request writes a KLP deadline row for each (a month after the end of the academic
-- year the entry fell in, on a working day).
--
-- 3222: a history study of the Faculty of Arts whose plan F-HIS-SZ lets the student sit the defence
-- (part SZA) once historiography is passed, and the state examination (part SZB) once archival
-- science is; the student passed historiography only. The request writes the defence's condition row with its period
-- and marks the study as not yet admitted to all parts.

INSERT INTO stdowner.povinn (povinn, vplatiod, vplatido, pnazev, panazev, pfakulta, vtyp, vsemzac, vebody)
VALUES
  ('LAT401', '2000', '9999', 'Latinská syntax', 'Latin Syntax', '55210', 'L', '1', 3),
  ('REC401', '2000', '9999', 'Řecká četba', 'Greek Reading', '55210', 'L', '2', 3),
  ('HIS310', '2000', '9999', 'Historiografie', 'Historiography', '55210', 'Z', '1', 5),
  ('HIS320', '2000', '9999', 'Archivnictví', 'Archival Science', '55210', 'Z', '2', 5),
  ('HIS-OBH', '2000', '9999', 'Obhajoba bakalářské práce', 'Thesis Defence', '55210', 'D', '2', 0),
  ('HIS-SZK', '2000', '9999', 'Státní zkouška z dějepisu', 'Final Examination in History', '55210', '1', '2', 0);

INSERT INTO stdowner.plany (kod, nazev, anazev) VALUES
  ('F-KLA-1', 'Klasická filologie', 'Classical Philology'),
  ('F-HIS-SZ', 'Historie, státní závěrečná zkouška', 'History, final state examination');

-- F-KLA-1 in the new model: the two KLP subjects in its block of the fourth year.
INSERT INTO stdowner.tv_plan (id, nazev, skr_od, skr_do) VALUES (22, 'Klasická filologie', NULL, NULL);
INSERT INTO stdowner.tv_plan2plany (tv_plan_id, plany_kod) VALUES (22, 'F-KLA-1');
INSERT INTO stdowner.tv_skupina (id, plan_id, nazev, typ, typ_bloku, rocnik)
VALUES (220, 22, 'Povinné předměty 4. ročníku', 'P', 'A', '4');
INSERT INTO stdowner.tv_povinn (id, skupina_cislo, povinn, poradi, kredity)
VALUES (221, 220, 'LAT401', 1, 3), (222, 220, 'REC401', 2, 3);

-- F-HIS-SZ's checks: historiography for the defence, archival science for the examination,
-- historiography for the state examination as a whole.
INSERT INTO stdowner.kontroly (id, typ, povinn) VALUES
  (2221, 'L', 'HIS310'), (2222, 'L', 'HIS320'), (2223, 'L', 'HIS310');
INSERT INTO stdowner.plkontr (lkod, kid, termin) VALUES
  ('F-HIS-SZ', 2221, 'SZA'), ('F-HIS-SZ', 2222, 'SZB'), ('F-HIS-SZ', 2223, 'SZ');
INSERT INTO stdowner.povinnsz (plan, povinn, termkontr) VALUES
  ('F-HIS-SZ', 'HIS-OBH', 'SZA'), ('F-HIS-SZ', 'HIS-SZK', 'SZB');

INSERT INTO stdowner.studium (sident, soident, sprijmeni, sjmeno, sfak, sfid, sdruh, sfst, sstupr,
                              sobor, splan, skreditni, srokp, sdstupr, sskr, sroc, sstav, sdstav)
VALUES
  (3221, 2221, 'Horáková', 'Klára', '55210', 'B7105', 'B', 'P', 'B7105', '7105R004', 'F-KLA-1',
   'N', :demo_skr - 4, pg_catalog.make_date(:demo_skr - 4, 9, 20), :demo_skr, 5, 'S',
   pg_catalog.make_date(:demo_skr, 9, 20)),
  (3222, 2222, 'Veselý', 'Ondřej', '55210', 'B7105', 'B', 'P', 'B7105', '7105R004', 'F-HIS-SZ',
   'A', :demo_skr - 2, pg_catalog.make_date(:demo_skr - 2, 9, 20), :demo_skr, 3, 'S',
   pg_catalog.make_date(:demo_skr, 9, 20));

-- 3221 entered the fourth year a year ago.
INSERT INTO stdowner.hist (hid, hident, htab, hdatum, htyp, hpodtyp, hskr, hroc)
VALUES (0, 3221, 'S', pg_catalog.make_date(:demo_skr - 1, 9, 20), 'S', 'S', :demo_skr - 1, 4);

-- 3222 passed historiography last year; archival science is failed so far.
INSERT INTO stdowner.zkous
  (zident, zmarx, znsem, zpovinn, zskr, zskr2, zsem, zroc, ztyp, zsplsem, zsplcelk, zbody, zvysl,
   zpokus, zdatum)
VALUES
  (3222, 1, '1', 'HIS310', (:demo_skr - 1)::text, (:demo_skr - 1)::text, '1', '2', 'Z', 'S',
   'S', 5, '1', '1', pg_catalog.make_date(:demo_skr, 1, 20)),
  (3222, 2, '1', 'HIS320', (:demo_skr - 1)::text, (:demo_skr - 1)::text, '2', '2', 'Z', 'N',
   'N', 5, '4', '1', pg_catalog.make_date(:demo_skr, 6, 10));

INSERT INTO pzapisk (pkidzadosti, pksident, pktyp, pkstav, pkskr, pksem, pktermin, pkterminid, pkpovinn,
                     pkkdo, pkdt, pkdtkontrola, pkmemo, pkamemo)
VALUES
  (221, 3221, 'K', 'Z', :'demo_skr', :'demo_sem', '---', 0, '---', 'STUDIJNI',
   sysdate() - 1, NULL, NULL, NULL),
  (222, 3222, 'S', 'Z', :'demo_skr', :'demo_sem', '---', 0, '---', 'STUDIJNI',
   sysdate() - 1, NULL, NULL, NULL);
SELECT pg_catalog.setval('stdowner.pzapisk_gen', (SELECT max(pkidzadosti) FROM pzapisk));

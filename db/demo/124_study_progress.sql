-- Fulfilment checks of the first year at the Faculty of Arts (requests 124 to 126, types N, O and
-- P): the plan F-NOP-1 asks for the introduction to philosophy at the winter semester, the year
-- and the completion. 3124 has passed it and is enrolled into the summer semester; 3125 has not,
-- so its year is recorded as not fulfilled; 3126 has and completes its study ("S").

INSERT INTO stdowner.povinn (povinn, vplatiod, vplatido, pnazev, panazev, pfakulta, vtyp, vsemzac,
                             vsempoc, vebody, pvyucovan)
VALUES
  ('NOP101', '2000', '9999', 'Úvod do filozofie', 'Introduction to Philosophy', '55210', 'Z', '1', '1', 6, 'V'),
  ('NOP102', '2000', '9999', 'Logika', 'Logic', '55210', 'Z', '1', '1', 6, 'V');

INSERT INTO stdowner.plany (kod, nazev, anazev, fakulta) VALUES
  ('F-NOP-1', 'Filozofie, bakalářský plán', 'Philosophy, bachelor plan', '55210');
INSERT INTO stdowner.kontroly (id, typ, povinn) VALUES (124, 'L', 'NOP101');
INSERT INTO stdowner.plkontr (lkod, kid, termin) VALUES
  ('F-NOP-1', 124, '1Z'), ('F-NOP-1', 124, '1'), ('F-NOP-1', 124, 'ABS');

INSERT INTO stdowner.studium (sident, soident, sprijmeni, sjmeno, sfak, sfid, sdruh, sfst, sstupr,
                              sobor, splan, skreditni, srokp, sdstupr, sskr, sroc, sstav, sdstav)
SELECT s.sident, s.sident - 1000, s.prijmeni, s.jmeno, '55210', 'B7105', 'B', 'K', 'B7105',
       '7105R004', 'F-NOP-1', 'A', :demo_skr, pg_catalog.make_date(:demo_skr, 9, 25), :demo_skr,
       1, 'S', pg_catalog.make_date(:demo_skr, 9, 25)
  FROM (VALUES (3124, 'Malá', 'Tereza'), (3125, 'Veselý', 'Tomáš'), (3126, 'Horák', 'Martin'))
       AS s (sident, prijmeni, jmeno);

INSERT INTO stdowner.zkous
  (zident, zmarx, znsem, zpovinn, zskr, zskr2, zsem, zroc, ztyp, zsplsem, zsplcelk, zbody, zbodycelk,
   zdatum, zvysl, zvt)
VALUES
  (3124, 1, '1', 'NOP101', :'demo_skr', :'demo_skr', '1', '1', 'Z', 'S', 'S', 6, 6,
   pg_catalog.make_date(:demo_skr + 1, 1, 20), '1', '1'),
  (3124, 2, '1', 'NOP102', :'demo_skr', :'demo_skr', '1', '1', 'Z', 'S', 'S', 6, 6,
   pg_catalog.make_date(:demo_skr + 1, 1, 27), '2', '1'),
  (3126, 1, '1', 'NOP101', :'demo_skr', :'demo_skr', '1', '1', 'Z', 'S', 'S', 6, 6,
   pg_catalog.make_date(:demo_skr + 1, 1, 20), '1', '1');

INSERT INTO stdowner.pzapisk (pkidzadosti, pksident, pktyp, pkstav, pkskr, pksem, pktermin,
                              pkterminid, pkpovinn, pkkdo, pkdt, pkdtkontrola, pkmemo, pkamemo)
VALUES
  (124, 3124, 'N', 'Z', :'demo_skr', '1', '---', 0, '---', 'STUDIJNI', sysdate() - 1, NULL, NULL, NULL),
  (125, 3125, 'O', 'Z', :'demo_skr', '2', '---', 0, '---', 'STUDIJNI', sysdate() - 1, NULL, NULL, NULL),
  (126, 3126, 'P', 'Z', :'demo_skr', '2', 'ABS', 0, '---', 'STUDIJNI', sysdate() - 1, NULL, NULL, NULL);
SELECT pg_catalog.setval('stdowner.pzapisk_gen', (SELECT max(pkidzadosti) FROM stdowner.pzapisk));

-- A subject a student asked to be enrolled in (request 113, type U): a bachelor's study of the
-- Faculty of Arts in its first year, on the programme's plan, pre-enrolled in modern history, which
-- is taught in either semester and is taken in the current one. The request writes its exam record
-- and marks the pre-enrolment as done.

INSERT INTO stdowner.povinn (povinn, vplatiod, vplatido, pnazev, panazev, pfakulta, vtyp, vsemzac,
                             vsempoc, v1ebody, vebody, pvyucovan)
VALUES
  ('HIS205', '2000', '9999', 'Dějiny novověku', 'Modern History', '55210', 'Z', '3', '1', 4, 4, 'V');

INSERT INTO stdowner.studium (sident, soident, sprijmeni, sjmeno, sfak, sfid, sdruh, sfst, sstupr,
                              sobor, splan, skreditni, srokp, sdstupr, sskr, sroc, sstav, sdstav)
VALUES
  (3113, 2113, 'Kučerová', 'Lucie', '55210', 'B7105', 'B', 'P', 'B7105', '7105R004', 'F-HIS-1',
   'A', :demo_skr, pg_catalog.make_date(:demo_skr, 9, 25), :demo_skr, 1, 'S',
   pg_catalog.make_date(:demo_skr, 9, 25));

INSERT INTO stdowner.pzapis (pzsident, pzpovinn, pzskr, pzsemzac, pzverse)
VALUES (3113, 'HIS205', :'demo_skr', :'demo_sem', 1);

INSERT INTO stdowner.pzapisk (pkidzadosti, pksident, pktyp, pkstav, pkskr, pksem, pktermin,
                              pkterminid, pkpovinn, pkkdo, pkdt, pkdtkontrola, pkmemo, pkamemo)
VALUES
  (113, 3113, 'U', 'Z', :'demo_skr', :'demo_sem', '---', 0, 'HIS205', 'ZADOST_WEB',
   sysdate() - 1, NULL, NULL, NULL);
SELECT pg_catalog.setval('stdowner.pzapisk_gen', (SELECT max(pkidzadosti) FROM stdowner.pzapisk));

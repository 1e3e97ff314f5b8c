-- The enrolment check: the subjects the Faculty of Science teaches, which its daily type-W requests
-- (101 for study 3001, and the one the daily job creates for 3002) merge into each student's work
-- list PZAPISKONTR and mark admissible ("A") or not ("N"); and a type-Z request of the Faculty of
-- Arts (110) whose problems are mailed to the student (see stdowner.mail_sent).

-- Taught in either semester, so the check finds them whatever semester the demo runs in. Genetics
-- needs Cell Biology (BIO1), which 3002 passed (70_exams.sql) and 3001 did not; Cell Biology itself
-- is no longer taught, the field course is still in preparation and the doctoral seminar is only
-- for doctoral studies: none of the three is merged.
INSERT INTO povinn (povinn, vplatiod, vplatido, pnazev, panazev, pfakulta, vtyp, vsemzac, vsempoc,
                    pvyucovan, pjenpgs, vebody)
VALUES
  ('BIO1', '2000', '9999', 'Biologie buňky', 'Cell Biology', '55110', 'ZK', '1', '1', 'N', NULL, 5),
  ('BIO101', '2000', '9999', 'Obecná biologie', 'General Biology', '55110', 'ZK', '3', '1', 'V',
   NULL, 5),
  ('BIO102', '2000', '9999', 'Botanika', 'Botany', '55110', 'ZK', '3', '1', 'V', NULL, 4),
  ('BIO201', '2000', '9999', 'Genetika', 'Genetics', '55110', 'ZK', '3', '1', 'V', NULL, 5),
  ('BIO150', '2000', '9999', 'Terénní praxe', 'Field Course', '55110', 'Z', '3', '1', 'P', NULL, 2),
  ('BIO901', '2000', '9999', 'Doktorský seminář', 'Doctoral Seminar', '55110', 'Z', '3', '1', 'V',
   'T', 2),
  -- The Faculty of Arts: Modern History needs Medieval History, which 3004 failed.
  ('HIS201', '2000', '9999', 'Dějiny novověku', 'Modern History', '55210', 'ZK', '1', '1', 'V',
   NULL, 5),
  ('HIS202', '2000', '9999', 'Paleografie', 'Palaeography', '55210', 'ZK', '1', '1', 'V', NULL, 3);

INSERT INTO preq (povinn, reqpovinn, reqtyp, reqod, reqdo, reqproco) VALUES
  ('BIO201', 'BIO1', 'P', '2000', '9999', NULL),
  ('HIS201', 'HIS102', 'P', '2000', '9999', NULL);

-- 3004 pre-enrolled in both subjects of the Faculty of Arts on the web.
INSERT INTO pzapiskontr (pzsident, pzskr, pzsemzac, pzpovinn, pzstav, pzokdo, pzkdo, pzdt) VALUES
  (3004, :'demo_skr', '1', 'HIS201', 'X', '2004', 'WEB', sysdate() - 3),
  (3004, :'demo_skr', '1', 'HIS202', 'X', '2004', 'WEB', sysdate() - 3);

-- The study office asks for the check of that pre-enrolment, marked "M": mail the result.
INSERT INTO pzapisk (pkidzadosti, pksident, pktyp, pkstav, pkskr, pksem, pktermin, pkterminid, pkpovinn,
                     pkznacka, pkkdo, pkdt, pkdtkontrola, pkmemo, pkamemo)
VALUES
  (110, 3004, 'Z', 'Z', :'demo_skr', '1', '---', 0, '---', 'M', 'STUDIJNI', sysdate() - 1, NULL,
   NULL, NULL);
SELECT pg_catalog.setval('stdowner.pzapisk_gen', (SELECT max(pkidzadosti) FROM pzapisk));

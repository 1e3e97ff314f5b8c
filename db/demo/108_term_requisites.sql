-- Exam-term requisite checks: Genetics (BIO201, 110_enrolment_check.sql) needs Cell Biology
-- (BIO1), which 3002 passed (70_exams.sql) and 3001 did not. Both signed up for its exam term 801;
-- 3001 also for its credit term 802.
--   120  T, mark "F": 3001 lacks Cell Biology: taken off term 801, put into its watch queue, and
--        told by mail together with the subject's teacher 2101; 2004 (a student of the Faculty of
--        Arts, no employee of the term's faculty) is named in the request but not told.
--   121  T, mark "f": 3002 waited in term 801's queue for want of the requisites; now met, the
--        queue row's flag is cleared and the move to the term is mailed.
--   122  r: 3001's credit term only checked and reported; nothing is written or mailed.

INSERT INTO stdowner.zktermin (ztid, ztpovinn, ztskr, ztsem, zttyp, ztdatum, ztfakulta, ztdprihlas)
VALUES
  (801, 'BIO201', :'demo_skr', :'demo_sem', 'K',
   pg_catalog.date_trunc('day', sysdate()) + interval '14 days 9 hours', '55110', sysdate() + 10),
  (802, 'BIO201', :'demo_skr', :'demo_sem', 'Z',
   pg_catalog.date_trunc('day', sysdate()) + interval '7 days 13 hours', '55110', sysdate() + 5);

INSERT INTO stdowner.zktrmst (ztid, sident, kdo, dt) VALUES
  (801, 3001, 'WEB', sysdate() - 2),
  (801, 3002, 'WEB', sysdate() - 2),
  (802, 3001, 'WEB', sysdate() - 2);

INSERT INTO stdowner.zktrmhlidacas (zthctermin, zthcstudent, zthcpovinn, zthcskr, zthcsem, zthctyp,
                                    zthcreq, zthcdokdy, zthcdt, zthcoident)
VALUES
  (801, 3002, 'BIO201', :'demo_skr', :'demo_sem', 'K', 'T', sysdate() + 10, sysdate() - 2, 2002);

INSERT INTO stdowner.osoba (oident, ojmeno, oprijmeni, odatnar, orodc) VALUES
  (2001, 'Jana', 'Nováková', timestamp '2003-05-14 00:00:00', NULL),
  (2002, 'Petr', 'Svoboda', NULL, '0011230000'),
  (2101, 'Marek', 'Horák', NULL, NULL);

-- The teacher of Genetics at the Faculty of Science.
INSERT INTO stdowner.zam (kod, oident, fakulta) VALUES ('HOR01', 2101, '55110');

-- The Faculty of Science shows the teachers the student's year of study and field.
INSERT INTO stdowner.wconfig (cfak, cmodul, cname, clevel1, cvalue) VALUES
  ('55110', 'term_uc2', 'sloupecky', 'obor', '1'),
  ('55110', 'term_uc2', 'sloupecky', 'rocnik', '1');

INSERT INTO stdowner.wlang (lfak, lmodul, lname, lvalue_cs, ldef_cs, lvalue_en, ldef_en) VALUES
  ('55110', 'term_st2', 'predfronta', 'Byli jste zařazeni do předfronty termínu.', NULL, NULL,
   'You were put into the term''s pre-queue.'),
  ('55110', 'term_st2', 'pomocna', NULL, 'Čekáte v pomocné frontě.', NULL,
   'You are waiting in the auxiliary queue.'),
  ('55110', 'term_st2', 'radna', 'Byli jste přesunuti na řádný termín.', NULL,
   'You were moved onto the term.', NULL);

INSERT INTO stdowner.pzapisk (pkidzadosti, pksident, pktyp, pkstav, pkskr, pksem, pktermin,
                              pkterminid, pkpovinn, pkmail, pkznacka, pkkdo, pkdt)
VALUES
  (120, 3001, 'T', 'Z', :'demo_skr', :'demo_sem', '---', 801, 'BIO201', '2101;2004', 'F', 'WEB',
   sysdate() - 1),
  (121, 3002, 'T', 'Z', :'demo_skr', :'demo_sem', '---', 801, 'BIO201', NULL, 'f', 'WEB',
   sysdate() - 1),
  (122, 3001, 'r', 'Z', :'demo_skr', :'demo_sem', '---', 802, 'BIO201', NULL, NULL, 'WEB',
   sysdate() - 1);
SELECT pg_catalog.setval('stdowner.pzapisk_gen', (SELECT max(pkidzadosti) FROM stdowner.pzapisk));

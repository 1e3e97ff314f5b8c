-- The demo installation: institution 55000 with two faculties, one worker account, a few studies and
-- a queue of waiting check requests. Loaded by the administrator after the schema.
-- The calendar follows the day of loading: the academic year starts on 1 October, its summer
-- semester on 15 February.

SELECT pg_catalog.date_part('year', current_date - interval '9 months')::integer AS demo_skr \gset
SELECT :demo_skr + 1 AS demo_skr_next,
       CASE WHEN current_date >= pg_catalog.make_date(:demo_skr + 1, 2, 15) THEN '2' ELSE '1' END AS demo_sem
\gset

-- The worker's database account. Its password is a fixture of this demo only; a real installation
-- creates its accounts itself. The statements also repair an account left by an earlier load.
DO $$
BEGIN
  BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = 'lumo_demo') THEN
      CREATE ROLE lumo_demo LOGIN;
    END IF;
  EXCEPTION WHEN duplicate_object OR unique_violation THEN
    NULL;  -- another load on the same cluster made it meanwhile
  END;
  IF NOT pg_catalog.pg_has_role('lumo_demo', 'lumo_users', 'MEMBER') THEN
    GRANT lumo_users TO lumo_demo;
  END IF;
END
$$;
ALTER ROLE lumo_demo LOGIN PASSWORD 'lumo-demo-heslo';

-- Installation 55000 with several faculties; minimum version 17.00 for this program, no deadline.
INSERT INTO parinst (pitag, pimulti, piprostredi, pijentest, pispravceemail, piosobasluc, pidpredlim,
                     pikverze, pikdverze)
VALUES ('55000', 'T', 'Demo', 'T', 'spravce@demo.example', 'N', 97, '17.00', NULL);

INSERT INTO fak (kod, nazev, anazev, zkratka, fis) VALUES
  ('55110', 'Přírodovědecká fakulta', 'Faculty of Science', 'PřF', '110'),
  ('55210', 'Filozofická fakulta', 'Faculty of Arts', 'FF', '210');

-- The Faculty of Science asks for the daily enrolment check (PAWKONTROLW "T"), the Faculty of Arts
-- does not. Settings left NULL take the program's defaults.
INSERT INTO params (patag, paaktskr, paaktsem, panovezkskr, papavskr, pazkmaxzapis, pajakzapis,
                    pawkontrolw, pauniemail, pauniemailphd)
VALUES
  ('55110', :demo_skr, :'demo_sem'::integer, :demo_skr, :demo_skr, 2, 'O', 'T',
   'studijni@prf.demo.example', 'doktorandi@prf.demo.example'),
  ('55210', :demo_skr, :'demo_sem'::integer, :demo_skr, :demo_skr, 2, 'D', 'N',
   'studijni@ff.demo.example', NULL);

INSERT INTO wconfig (cfak, cmodul, cname, cvalue) VALUES ('55110', 'stev', 'mail_zpusob', 'oident');

-- A feature switch that is off.
INSERT INTO ketolreal (ketol_id, krok, stav, popis) VALUES (21873, 0, 'N', 'Zápočty: strop 5 místo 3');

-- The faculties as a code list, cached by code.
INSERT INTO tabnum (ttabjmeno, ttabnazev, ttypnum, tfrelec) VALUES ('FAK', 'Fakulta', 'i', '0');

-- Academic semesters (AKADSEM) of the current year for both faculties, and the start of the next
-- year; the keys come from har_gen.
INSERT INTO har (harid, enum, skr, sem, fak, od, "do", ddo, popis)
SELECT 0, 'AKADSEM', s.skr, s.sem, f.kod, s.od, s.ddo, s.ddo, s.popis
FROM (VALUES
  (:demo_skr, '1', pg_catalog.make_date(:demo_skr, 10, 1)::timestamp(0),
   pg_catalog.make_date(:demo_skr + 1, 2, 14) + time '23:59:59', 'zimní semestr'),
  (:demo_skr, '2', pg_catalog.make_date(:demo_skr + 1, 2, 15)::timestamp(0),
   pg_catalog.make_date(:demo_skr + 1, 9, 30) + time '23:59:59', 'letní semestr'),
  (:demo_skr_next, '1', pg_catalog.make_date(:demo_skr + 1, 10, 1)::timestamp(0),
   pg_catalog.make_date(:demo_skr + 2, 2, 14) + time '23:59:59', 'zimní semestr')
) AS s (skr, sem, od, ddo, popis)
CROSS JOIN fak f
ORDER BY f.kod, s.skr, s.sem;

-- The signed-in worker: person 1001, login LUMO_DEMO (database account lumo_demo).
INSERT INTO osobauziv (oident, ologin, oidos, oprijmeni, ojmeno) VALUES
  (1001, 'LUMO_DEMO', '90001', 'Pracovník', 'Demo');
INSERT INTO osobalogin (oident, dblogin) VALUES (1001, 'T');
INSERT INTO uzmemo (uoident, umemo) VALUES (1001, E'1\nUkázková poznámka v notýsku');

-- Role 1 admits this program (AKLUMO "1"); role 2 does not: only the value "1" turns a right on.
INSERT INTO role (rid, rnazev) VALUES
  (1, 'LuMo - kontrolní server'),
  (2, 'Studijní referentka');
INSERT INTO roleprava (prid, prnazev, prhodnota, prtext) VALUES
  (1, 'AKLUMO', '1', NULL),
  (1, 'STUD_PRREAD', '1', NULL),
  (1, 'STUD_PRWRITE', '1', NULL),
  (2, 'AKLUMO', 'T', NULL),
  (2, 'AKNUM', '1', NULL),
  (2, 'STUD', 'SFAK = "55110"', 'jen PřF');

-- The worker holds both roles, so exactly one of its roles admits this program: the sign-in takes
-- it without asking. Role 1 at the institution level, role 2 at the Faculty of Science.
INSERT INTO xx (idxx, xrole, xoident, xfakulta, xustav, xref, xnazev) VALUES
  (1, 1, 1001, '55000', '---', '---', 'LuMo - kontrolní server'),
  (2, 2, 1001, '55110', '---', '---', 'Studijní referentka PřF');
SELECT pg_catalog.setval('stdowner.xx_gen', (SELECT max(idxx) FROM xx));

INSERT INTO eprofil (idxx, modul, klic, hodnota) VALUES (1, 'lumo', 'PosledniSpusteni', 'demo');

-- Studies. Students are persons 2001 to 2005 (not users of the system).
INSERT INTO studium (sident, soident, sprijmeni, sjmeno, sfak, sfid, sdruh, sfst, sstupr, sobor, splan,
                     skreditni, srokp, sdstupr, sskr, sroc, sstav, sdstav, snstav, snroc)
VALUES
  -- studying, first year, no next state yet
  (3001, 2001, 'Nováková', 'Jana', '55110', 'B1101', 'B', 'P', 'B1101', '1101R001', 'P-BIO-1',
   'A', :demo_skr, pg_catalog.make_date(:demo_skr, 9, 20), :demo_skr, 1, 'S',
   pg_catalog.make_date(:demo_skr, 9, 20), NULL, NULL),
  -- studying, next year already planned
  (3002, 2002, 'Svoboda', 'Petr', '55110', 'N1101', 'N', 'P', 'N1101', '1101T002', 'P-BIO-N',
   'A', :demo_skr - 1, pg_catalog.make_date(:demo_skr - 1, 9, 20), :demo_skr, 2, 'S',
   pg_catalog.make_date(:demo_skr, 9, 1), 'S', 2),
  -- completed: no longer studies, so its waiting type-W request is withdrawn by the daily job
  (3003, 2003, 'Dvořák', 'Karel', '55110', 'B1101', 'B', 'P', 'B1101', '1101R001', 'P-BIO-1',
   'A', :demo_skr - 3, pg_catalog.make_date(:demo_skr - 3, 9, 20), :demo_skr, 3, 'A',
   pg_catalog.make_date(:demo_skr, 6, 30), NULL, NULL),
  -- studying at the faculty without the daily enrolment check
  (3004, 2004, 'Černá', 'Eva', '55210', 'B7105', 'B', 'K', 'B7105', '7105R004', 'F-HIS-1',
   'A', :demo_skr, pg_catalog.make_date(:demo_skr, 9, 25), :demo_skr, 1, 'S',
   pg_catalog.make_date(:demo_skr, 9, 25), NULL, NULL),
  -- doctoral study, interrupted
  (3005, 2005, 'Procházka', 'Jan', '55210', 'P7105', 'D', 'P', 'P7105', '7105V004', 'F-HIS-D',
   'A', :demo_skr - 2, pg_catalog.make_date(:demo_skr - 2, 10, 1), :demo_skr, 2, 'P',
   pg_catalog.make_date(:demo_skr, 2, 1), 'S', 2);

-- The queue. Requests 101 to 106 wait (state "Z"); 107 was done earlier and is never selected again.
INSERT INTO pzapisk (pkidzadosti, pksident, pktyp, pkstav, pkskr, pksem, pktermin, pkterminid, pkpovinn,
                     pkkdo, pkdt, pkdtkontrola, pkmemo, pkamemo)
VALUES
  -- enrolment checks of the Faculty of Science: they set the year and semester of its daily job
  (101, 3001, 'W', 'Z', :'demo_skr', :'demo_sem', '---', 0, '---', 'LUMO_DEMO',
   sysdate() - 2, NULL, NULL, NULL),
  -- ... and one of a completed study
  (102, 3003, 'W', 'Z', :'demo_skr', :'demo_sem', '---', 0, '---', 'LUMO_DEMO',
   sysdate() - 2, NULL, NULL, NULL),
  -- honours average of a study that exists
  (103, 3002, 'A', 'Z', :'demo_skr', :'demo_sem', '---', 0, '---', 'STUDIJNI',
   sysdate() - 1, NULL, NULL, NULL),
  -- recompute of the fulfilled flags
  (104, 3004, 'C', 'Z', :'demo_skr', :'demo_sem', '---', 0, '---', 'STUDIJNI',
   sysdate() - 1, NULL, NULL, NULL),
  -- a request for a study that does not exist: written back as "D"
  (105, 3999, 'L', 'Z', :'demo_skr', :'demo_sem', '---', 0, 'HIS101', 'STUDIJNI',
   sysdate() - 1, NULL, NULL, NULL),
  -- an unknown type (the lower-case letter is not type A): written back as "D"
  (106, 3004, 'a', 'Z', :'demo_skr', :'demo_sem', '---', 0, '---', 'STUDIJNI',
   sysdate(), NULL, NULL, NULL),
  -- a finished request with its reports
  (107, 3001, 'A', 'K', :'demo_skr', :'demo_sem', '---', 0, '---', 'STUDIJNI',
   sysdate() - 10, sysdate() - 10, E'Kontrola A\r\nprůměr 1,53', E'Check A\r\naverage 1.53');
SELECT pg_catalog.setval('stdowner.pzapisk_gen', (SELECT max(pkidzadosti) FROM pzapisk));

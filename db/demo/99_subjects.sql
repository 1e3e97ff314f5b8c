-- The demo's subject catalogue as the subject picker and the subject editors show it: the code lists
-- they name, institutes of both faculties, taught, untaught and cancelled subjects and a foreign
-- subject.

INSERT INTO tabnum (ttabjmeno, ttabnazev, ttypnum, tfrelec) VALUES
  ('ZTYP', 'Examinace v semestru', 'i', '0'),
  ('ZSEM', 'Semestr začátku', 'i', '0'),
  ('TYPYPOV', 'Examinace předmětu', 'i', '0'),
  ('PVYUC', 'Vyučování předmětu', 'i', '0'),
  ('VCEM', 'Jednotka výuky', 'i', '0'),
  ('USTAV', 'Ústav - katedra', 'e', '0'),
  ('ZTYPV', 'Examinace cizího předmětu', 'i', '0'),
  ('ZEM', 'Stát', 'e', '0'),
  ('VYS_VOS', 'Česká VŠ/VOŠ', 'e', '0'),
  ('JAZYK', 'Jazyk', 'i', '0');

INSERT INTO ztyp (kod, nazev, anazev) VALUES
  ('Z', 'zápočet', 'credit'),
  ('K', 'kolokvium', 'colloquium'),
  ('C', 'zkouška', 'examination');
INSERT INTO zsem (kod, nazev, anazev) VALUES
  ('1', 'zimní', 'winter'),
  ('2', 'letní', 'summer'),
  ('3', 'oba', 'either');
INSERT INTO typypov (kod, nazev, anazev) VALUES
  ('Z', 'zápočet', 'credit'),
  ('K', 'kolokvium', 'colloquium'),
  ('C', 'zkouška', 'examination'),
  ('ZC', 'zápočet a zkouška', 'credit and examination'),
  ('ZZ', 'zápočet a zápočet', 'credit and credit'),
  ('ZK', 'zápočet a kolokvium', 'credit and colloquium');
INSERT INTO pvyuc (kod, nazev, anazev) VALUES
  ('V', 'vyučován', 'taught'),
  ('N', 'nevyučován', 'not taught'),
  ('Z', 'zrušen', 'cancelled');
INSERT INTO vcem (kod, nazev, anazev) VALUES
  ('HT', 'hodin týdně', 'hours a week'),
  ('HS', 'hodin za semestr', 'hours a semester'),
  ('DS', 'dní za semestr', 'days a semester');
INSERT INTO ustav (kod, nazev, anazev, fakulta) VALUES
  ('11-ZOO', 'Katedra zoologie', 'Department of Zoology', '55110'),
  ('11-BOT', 'Katedra botaniky', 'Department of Botany', '55110'),
  ('21-HIS', 'Ústav historie', 'Institute of History', '55210');
INSERT INTO ztypv (kod, nazev, anazev) VALUES
  ('Z', 'zápočet', 'credit'),
  ('K', 'kolokvium', 'colloquium'),
  ('C', 'zkouška', 'examination');
INSERT INTO zem (kod, nazev, anazev) VALUES
  ('203', 'Česká republika', 'Czech Republic'),
  ('276', 'Německo', 'Germany'),
  ('703', 'Slovensko', 'Slovakia');
INSERT INTO vys_vos (kod, nazev, anazev) VALUES
  ('11000', 'Univerzita Karlova', 'Charles University'),
  ('14000', 'Masarykova univerzita', 'Masaryk University');
INSERT INTO jazyk (kod, nazev, anazev) VALUES
  ('CZE', 'čeština', 'Czech'),
  ('ENG', 'angličtina', 'English'),
  ('GER', 'němčina', 'German');

INSERT INTO povinn (povinn, vplatiod, vplatido, pnazev, panazev, pfakulta, vtyp, vsemzac, vsempoc,
                    vrozsahpr1, vrozsahcv1, vrozsahpr2, vrozsahcv2, v1body, v2body, vbody,
                    v1ebody, v2ebody, vebody, pvyucovan, pgarant, vrvcem, vmapraxi, pkdo, pdt)
VALUES
  ('ZOO101', '2000', '9999', 'Zoologie bezobratlých', 'Invertebrate Zoology', '55110', 'ZC', '1', '2',
   2, 2, 2, 1, 0, 0, 0, 3, 4, 7, 'V', '11-ZOO', 'HT', 'N', 'LUMO_DEMO', TIMESTAMP '2023-09-01 10:00:00'),
  ('ZOO102', '2000', '9999', 'Zoologie obratlovců', 'Vertebrate Zoology', '55110', 'C', '2', '1',
   3, 2, NULL, NULL, 0, NULL, 0, 6, NULL, 6, 'V', '11-ZOO', 'HT', 'N', 'LUMO_DEMO', TIMESTAMP '2023-09-01 10:00:00'),
  ('BOT101', '2000', '9999', 'Systematická botanika', 'Plant Systematics', '55110', 'ZC', '1', '2',
   2, 1, 2, 1, 0, 0, 0, 3, 3, 6, 'V', '11-BOT', 'HT', 'N', 'LUMO_DEMO', TIMESTAMP '2023-09-01 10:00:00'),
  ('BOT102', '2000', '9999', 'Fyziologie rostlin', 'Plant Physiology', '55110', 'K', '2', '1',
   2, 0, NULL, NULL, 0, NULL, 0, 4, NULL, 4, 'N', '11-BOT', 'HT', 'N', 'LUMO_DEMO', TIMESTAMP '2023-09-01 10:00:00'),
  ('BOT103', '2000', '2019', 'Lesnická botanika', 'Forest Botany', '55110', 'Z', '3', '1',
   1, 1, NULL, NULL, 0, NULL, 0, 2, NULL, 2, 'Z', '11-BOT', 'HT', 'N', 'LUMO_DEMO', TIMESTAMP '2019-06-30 12:00:00');

-- A subject taken at a German university and recognised here.
INSERT INTO povinn (povinn, vplatiod, vplatido, pnazev, panazev, pfakulta, pskupina, vtyp, vsemzac,
                    vsempoc, vrozsahpr1, vrozsahcv1, v1body, vbody, v1ebody, vebody, pvyucovan,
                    pstat, pprofak, pvyjazyk, pneven, patrpridbody, plzeopakovat, vrvcem, vmapraxi,
                    vplatna, pkdo, pdt)
VALUES
  ('X00000001', '1348', '9999', 'Ökologie der Tiere', 'Animal Ecology', '55000', 'C', 'C', '3', '1',
   2, 2, 0, 0, 5, 5, 'V', '276', 'Universität Leipzig', 'GER', 'T', 'N', 'T', 'HT', 'N', 'T',
   'LUMO_DEMO', TIMESTAMP '2023-10-02 09:30:00');
SELECT pg_catalog.setval('stdowner.povinn_xkod_gen', 1);

-- Exam records of the demo study 3004 and the plan of its programme, so that its recompute of the
-- fulfilled flags (request 104, type C) and the block type of its Latin exam (request 108, type L)
-- have something to write.

INSERT INTO stdowner.povinn (povinn, vplatiod, vplatido, pnazev, panazev, vtyp, vsemzac, vebody)
VALUES
  ('HIS101', '2000', '9999', 'Dějiny starověku', 'Ancient History', 'P', '1', 5),
  ('HIS102', '2000', '9999', 'Dějiny středověku', 'Medieval History', 'P', '2', 5),
  ('LAT101', '2000', '9999', 'Latina I', 'Latin I', 'P', '1', 4);

-- The programme's plan F-HIS-1 in the new model: a compulsory block ("A") of the first year and
-- an elective block ("B") of any year.
INSERT INTO stdowner.tv_plan (id, nazev, skr_od, skr_do) VALUES (1, 'Historie, bakalářský plán', NULL, NULL);
INSERT INTO stdowner.tv_plan2plany (tv_plan_id, plany_kod) VALUES (1, 'F-HIS-1');
INSERT INTO stdowner.tv_skupina (id, plan_id, nazev, typ, limitplbody, "limit", limitpredmety, typ_bloku, rocnik)
VALUES
  (10, 1, 'Povinné předměty', 'P', NULL, NULL, NULL, 'A', '1'),
  (11, 1, 'Povinně volitelné předměty', 'K', NULL, 4, NULL, 'B', '0');
INSERT INTO stdowner.tv_povinn (id, skupina_cislo, povinn, poradi, plbody, kredity, skryt)
VALUES
  (1, 10, 'HIS101', 1, NULL, 5, NULL),
  (2, 10, 'HIS102', 2, NULL, 5, NULL),
  (3, 11, 'LAT101', 1, NULL, 4, NULL);

-- The flags of 3004 lag behind its results: ancient history is passed but not yet counted as
-- fulfilled, medieval history failed but still counts. The recompute sets them to "S" and "N".
INSERT INTO stdowner.zkous
  (zident, zmarx, znsem, zpovinn, zskr, zskr2, zsem, zroc, ztyp, zsplsem, zsplcelk, zbody, zvysl, zpokus)
VALUES
  (3004, 1, '1', 'HIS101', :'demo_skr', :'demo_skr', '1', '1', 'Z', 'S', 'N', 5, '2', '1'),
  (3004, 2, '1', 'HIS102', :'demo_skr', :'demo_skr', '2', '1', 'Z', 'N', 'S', 5, '4', '1'),
  (3004, 3, '1', 'LAT101', :'demo_skr', :'demo_skr', :'demo_sem', '1', 'Z', 'S', 'S', 4, '1', '1');

-- The block type of the Latin exam at its last term: "B", from the plan.
INSERT INTO pzapisk (pkidzadosti, pksident, pktyp, pkstav, pkskr, pksem, pktermin, pkterminid, pkpovinn,
                     pkkdo, pkdt, pkdtkontrola, pkmemo, pkamemo)
VALUES
  (108, 3004, 'L', 'Z', :'demo_skr', :'demo_sem', '---', 0, 'LAT101', 'STUDIJNI',
   sysdate() - 1, NULL, NULL, NULL);
SELECT pg_catalog.setval('stdowner.pzapisk_gen', (SELECT max(pkidzadosti) FROM pzapisk));

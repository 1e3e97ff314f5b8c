-- One request of each type the other demo files do not already hold, so that the demo queue has
-- every type of the queue.
--   130  R: 3002 passed Cell Biology, so the requisites of Genetics' credit term 802 are met.
--   131  t: 3002's exam term 801 only checked: met.
--   132  X: Modern History alone checked on 3004's open work list: Medieval History is missing.
--   133  Y: 3002's work list of the year reopened and judged strictly.
--   134  w: 3004's work list merged and checked, as the daily job does with W.
--   135  z: 3002's pre-enrolment checked; not marked "M", so nothing is mailed.
INSERT INTO stdowner.pzapisk (pkidzadosti, pksident, pktyp, pkstav, pkskr, pksem, pktermin,
                              pkterminid, pkpovinn, pkmail, pkznacka, pkkdo, pkdt)
VALUES
  (130, 3002, 'R', 'Z', :'demo_skr', :'demo_sem', '---', 802, 'BIO201', NULL, NULL, 'WEB',
   sysdate() - 1),
  (131, 3002, 't', 'Z', :'demo_skr', :'demo_sem', '---', 801, 'BIO201', NULL, NULL, 'WEB',
   sysdate() - 1),
  (132, 3004, 'X', 'Z', :'demo_skr', '1', '---', 0, 'HIS201', NULL, NULL, 'STUDIJNI',
   sysdate() - 1),
  (133, 3002, 'Y', 'Z', :'demo_skr', '1', '---', 0, '---', NULL, NULL, 'STUDIJNI', sysdate() - 1),
  (134, 3004, 'w', 'Z', :'demo_skr', '1', '---', 0, '---', NULL, NULL, 'STUDIJNI', sysdate() - 1),
  (135, 3002, 'z', 'Z', :'demo_skr', '1', '---', 0, '---', NULL, NULL, 'STUDIJNI', sysdate() - 1);
SELECT pg_catalog.setval('stdowner.pzapisk_gen', (SELECT max(pkidzadosti) FROM stdowner.pzapisk));

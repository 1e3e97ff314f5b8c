-- The demo's kinds, forms and financings of study, its fee types and the restrictions of two of
-- them. The three lists are cached by code; the fee types are looked up by query.

INSERT INTO druh (kod, nazev, anazev) VALUES
  ('B', 'Bakalářský', 'Bachelor'),
  ('N', 'Navazující magisterský', 'Follow-up master'),
  ('M', 'Magisterský', 'Master'),
  ('D', 'Doktorský', 'Doctoral')
ON CONFLICT DO NOTHING;

INSERT INTO fst (kod, nazev, anazev) VALUES
  ('P', 'Prezenční', 'Full-time'),
  ('K', 'Kombinovaná', 'Combined'),
  ('D', 'Distanční', 'Distance')
ON CONFLICT DO NOTHING;

INSERT INTO finance (kod, nazev, anazev) VALUES
  ('1', 'Financováno ze státního rozpočtu', 'Funded by the state'),
  ('2', 'Samoplátce', 'Self-funded')
ON CONFLICT DO NOTHING;

INSERT INTO potypx (kod, nazev, anazev) VALUES
  ('DELSI', 'Poplatek za delší studium', 'Fee for extended study'),
  ('CIZI', 'Poplatek za studium v cizím jazyce', 'Fee for study in a foreign language'),
  ('PRIJ', 'Poplatek za přijímací řízení', 'Admission fee')
ON CONFLICT DO NOTHING;

INSERT INTO tabnum (ttabjmeno, ttabnazev, ttypnum, tfrelec) VALUES
  ('DRUH', 'Druh studia', 'i', '0'),
  ('FST', 'Forma studia', 'i', '0'),
  ('FINANCE', 'Financování', 'i', '0'),
  ('POTYPX', 'Typy poplatků', 'e', '0')
ON CONFLICT DO NOTHING;

INSERT INTO potypx_omez (id, kod, druh, fst, finance, program, poznamka) VALUES
  (0, 'DELSI', 'B', 'P', '-', 'S', 'Bakalářské prezenční studium'),
  (0, 'DELSI', 'N', '-', '-', 'S', 'Navazující studium v každé formě'),
  (0, 'DELSI', 'D', 'K', '1', 'S', NULL),
  (0, 'PRIJ', '-', '-', '-', 'U', 'Uchazeči o všechny programy');

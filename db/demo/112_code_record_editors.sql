-- The demo's office holders of the Faculty of Science, its numbered keys (SELKLIC) and a foreign
-- school, for the record editors and the signatory picker.

INSERT INTO vsfunkce (kod, nazev, znazev, anazev) VALUES
  (1, 'děkan', 'děkanka', 'Dean'),
  (15, 'proděkan', 'proděkanka', 'Vice-Dean'),
  (16, 'proděkan', 'proděkanka', 'Vice-Dean')
ON CONFLICT DO NOTHING;

INSERT INTO funkce_dekani (oident, fakulta, funkce_kod, funkce_popis, funkce_apopis, tituly_pred,
    jmeno, prijmeni, tituly_za, pohlavi, datum_od, datum_do)
SELECT v.* FROM (VALUES
  ('900001', '55110', 1, NULL, NULL, 'prof. RNDr.', 'Karel', 'Horák', 'DrSc.', 1,
   timestamp '2024-02-01', timestamp '2028-01-31'),
  ('900002', '55110', 15, 'pro studium', 'for Studies', 'doc. Mgr.', 'Jana', 'Dvořáková',
   'Ph.D.', 2, timestamp '2024-02-01', timestamp '2028-01-31'),
  ('900003', '55110', 16, 'pro vědu', 'for Research', 'RNDr.', 'Tomáš', 'Kučera', NULL, 1,
   timestamp '2024-02-01', timestamp '2028-01-31')
) AS v (oident, fakulta, funkce_kod, funkce_popis, funkce_apopis, tituly_pred, jmeno, prijmeni,
        tituly_za, pohlavi, datum_od, datum_do)
WHERE NOT EXISTS (SELECT 1 FROM funkce_dekani f WHERE f.oident = v.oident
                  AND f.funkce_kod = v.funkce_kod);

INSERT INTO selklic (kod, nazev, anazev) VALUES
  ('1', 'Přijímací řízení', 'Admissions'),
  ('2', 'Státní závěrečná zkouška', 'Final state examination')
ON CONFLICT DO NOTHING;
SELECT setval('selklic_gen', greatest(2, (SELECT last_value FROM selklic_gen)));

INSERT INTO zahrskola (kod, nazev, anazev, stat, mesto) VALUES
  ('1', 'Universität Wien', 'University of Vienna', 'AT', 'Wien')
ON CONFLICT DO NOTHING;
SELECT setval('zahrskola_gen', greatest(1, (SELECT last_value FROM zahrskola_gen)));

-- Exam-term registrations: the database's procedure that takes a student off an exam term or a
-- credit term. Newer databases call it stud_zmen_termin, older ones stud_zapis_termin; the program
-- asks the catalogue which one there is. Both run inside the caller's transaction and never commit.
--
-- These are stand-ins of the study database's own procedures, whose rules belong to the database.
-- They do what this system asks of them: with CODELAT "D" (delete) and no former term (TERMOLD
-- NULL) the registration of the study PSIDENT on the term TERM is removed. The term must be a term
-- of the subject PREDM in the academic year SKR and semester SEM of the kind TYPTERM ("K" exam,
-- "Z" credit). VYSLEDOK:
--   1  the registration was removed;
--   2  there is no such term of that subject, year, semester and kind;
--   3  anything else was asked (a move between terms, or a CODELAT other than "D"): not done;
--   7  the student was not signed up for the term: nothing to remove.
-- KDO, KAP, UCITEL and OIDENT (who acts, the capacity, the application, the acting person) are
-- taken and not used.
CREATE FUNCTION stdowner.stud_termin_odhlas(
  term numeric, typterm varchar, predm varchar, sem varchar, skr varchar, psident numeric,
  termold numeric, codelat varchar)
RETURNS integer
LANGUAGE plpgsql
SET search_path = compat, oracle, pg_catalog, stdowner, public
AS $$
BEGIN
  IF codelat IS DISTINCT FROM 'D' OR termold IS NOT NULL THEN
    RETURN 3;
  END IF;
  IF NOT EXISTS (SELECT 1 FROM stdowner.zktermin t
                  WHERE t.ztid = term AND t.ztpovinn = predm AND t.ztskr = skr
                    AND t.ztsem = sem AND t.zttyp = typterm) THEN
    RETURN 2;
  END IF;
  DELETE FROM stdowner.zktrmst r WHERE r.ztid = term AND r.sident = psident;
  IF FOUND THEN
    RETURN 1;
  END IF;
  RETURN 7;
END
$$;

CREATE PROCEDURE stdowner.stud_zmen_termin(
  term numeric, typterm varchar, predm varchar, sem varchar, skr varchar, psident numeric,
  kdo varchar, kap numeric, termold numeric, semold varchar, ucitel varchar, codelat varchar,
  oident numeric, OUT vysledok numeric)
LANGUAGE plpgsql
SET search_path = compat, oracle, pg_catalog, stdowner, public
AS $$
BEGIN
  vysledok := stdowner.stud_termin_odhlas(term, typterm, predm, sem, skr, psident, termold, codelat);
END
$$;

CREATE PROCEDURE stdowner.stud_zapis_termin(
  term numeric, typterm varchar, predm varchar, sem varchar, skr varchar, psident numeric,
  kdo varchar, kap numeric, termold numeric, semold varchar, ucitel varchar, codelat varchar,
  oident numeric, OUT vysledok numeric)
LANGUAGE plpgsql
SET search_path = compat, oracle, pg_catalog, stdowner, public
AS $$
BEGIN
  vysledok := stdowner.stud_termin_odhlas(term, typterm, predm, sem, skr, psident, termold, codelat);
END
$$;

-- The maximum study length of a study, FUN_MAX_DELKA_STUDIA: the day on which it ends (the result),
-- the maximum length in years (P_MAX_DELKA) and the highest year of study the programme has
-- (P_MAX_ROCNIK).
--
-- This is the stand-in of the study database's own function, whose rules belong to the database.
-- It computes one plain rule from the programme's parameters (FDOPARAM by the study's SFID):
-- MAXDELKA and DELKA count years * 10 (45 is four and a half years). The length ends on the day
-- before the enrolment's anniversary after MAXDELKA; the highest year of study is DELKA in whole
-- years, rounded up. Interruptions do not lengthen it here. A study without a programme row, or
-- whose row gives no MAXDELKA, has no maximum length (all three NULL); so has a study without an
-- enrolment date.
CREATE FUNCTION stdowner.fun_max_delka_studia(
  p_sident numeric,
  OUT p_max_delka double precision,
  OUT p_max_rocnik smallint,
  OUT result timestamp(0))
LANGUAGE plpgsql STABLE
SET search_path = compat, oracle, pg_catalog, stdowner, public
AS $$
DECLARE
  enrolled timestamp(0);
  max_len integer;
  std_len integer;
BEGIN
  SELECT s.sdstupr, f.maxdelka, f.delka
    INTO enrolled, max_len, std_len
    FROM stdowner.studium s
    JOIN stdowner.fdoparam f ON f.fid = s.sfid
   WHERE s.sident = p_sident;
  IF std_len IS NOT NULL THEN
    p_max_rocnik := ceil(std_len / 10.0)::smallint;
  END IF;
  IF max_len IS NULL OR enrolled IS NULL THEN
    RETURN;
  END IF;
  p_max_delka := max_len / 10.0;
  result := (date_trunc('day', enrolled)
             + make_interval(months => round(max_len * 1.2)::integer) - interval '1 day')::timestamp(0);
END
$$;

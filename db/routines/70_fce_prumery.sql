-- The study average of the database side, STDOWNER.FCE_PRUMERY: the average grade × 100 of a study
-- (153 means 1.53) with the grade sum and the count it was formed from.
--
-- This is the stand-in of the study database's own function, whose rules belong to the database. It
-- computes one plain rule: every exam record of the study whose result begins with a grade ("1" to
-- "4" as 100 to 400, "A" to "F" as 100, 150, 200, 250, 300, 400), state-exam parts ("1", "D", "I",
-- "M") and records of type "H" left out, in the year of study P_ROCNIK when given and under the
-- condition P_SQL when given. P_TYP "VYZN" (graduation with honours) weighs each exam by its credits
-- (ZBODY), "STUD" counts each exam once; any other type cannot be computed (-1). No exam counted
-- gives 0. P_PATAG, the faculty, chooses nothing here.
--
-- P_SQL is a condition on ZKOUS in the caller's SQL; it runs with the caller's rights (the function
-- is not SECURITY DEFINER), so it can reach nothing the caller could not read anyway.
CREATE FUNCTION stdowner.fce_prumery(
  p_patag varchar, p_typ varchar, p_sident numeric,
  OUT p_soucet integer, OUT p_pocet integer,
  p_rocnik numeric, p_sql varchar,
  OUT result integer)
LANGUAGE plpgsql STABLE
SET search_path = compat, oracle, pg_catalog, stdowner, public
AS $$
DECLARE
  weighted boolean;
BEGIN
  IF p_typ = 'VYZN' THEN
    weighted := true;
  ELSIF p_typ = 'STUD' THEN
    weighted := false;
  ELSE
    p_soucet := 0;
    p_pocet := 0;
    result := -1;
    RETURN;
  END IF;

  EXECUTE format(
    'SELECT coalesce(sum(g.grade * g.weight), 0), coalesce(sum(g.weight), 0)'
    ' FROM (SELECT CASE substr(z.zvysl, 1, 1)'
    '                WHEN ''1'' THEN 100 WHEN ''2'' THEN 200 WHEN ''3'' THEN 300 WHEN ''4'' THEN 400'
    '                WHEN ''A'' THEN 100 WHEN ''B'' THEN 150 WHEN ''C'' THEN 200 WHEN ''D'' THEN 250'
    '                WHEN ''E'' THEN 300 WHEN ''F'' THEN 400 END AS grade,'
    '              CASE WHEN $2 THEN coalesce(z.zbody, 0) ELSE 1 END AS weight'
    '         FROM stdowner.zkous z'
    '        WHERE z.zident = $1'
    '          AND ($3 IS NULL OR trim(z.zroc) = ($3::integer)::text)'
    '          AND coalesce(z.ztyp, '' '') NOT IN (''1'', ''D'', ''I'', ''M'', ''H'')'
    '          %s) g'
    ' WHERE g.grade IS NOT NULL',
    CASE WHEN p_sql IS NULL THEN '' ELSE 'AND (' || p_sql || ')' END)
  INTO p_soucet, p_pocet
  USING p_sident, weighted, p_rocnik;

  result := CASE WHEN p_pocet > 0 THEN round(p_soucet::numeric / p_pocet)::integer ELSE 0 END;
END
$$;

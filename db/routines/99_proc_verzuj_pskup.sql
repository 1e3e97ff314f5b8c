-- The placement of subjects into a small group of a study plan, STDOWNER.PROC_VERZUJ_PSKUP: the
-- foreign-subject editor places a new foreign subject into the group the user chose among the
-- plan's elective blocks.
--
-- This is the stand-in of the study database's own procedure, whose versioning of the group belongs
-- to the database. It does what the editor relies on:
--   - P_SKUPINA names the group: digits a group of the new plan model (TV_SKUPINA, as the plan's
--     blocks list them), anything else a small group of POVINN (PSKUPINA "M") valid in the year;
--     a group that does not exist fails (ORA-20101);
--   - every subject of P_POVINN that is not yet a member becomes one, with the credits of the same
--     place of P_BODY: a TV_POVINN member at the end of the group, or a PSKUP member valid from the
--     year P_ROK on;
--   - P_VERZE "1" is the one mode the program uses; any other fails (ORA-20102);
--   - RET is the number of subjects added. It does not commit: the caller's block does.
RESET ROLE;
CREATE SCHEMA IF NOT EXISTS pckg_types AUTHORIZATION stdowner;
GRANT USAGE ON SCHEMA pckg_types TO lumo_users;
SELECT compat.plsql_collection_type('pckg_types', 'proc_varray', 'varchar');
SELECT compat.plsql_collection_type('pckg_types', 'proc_iarray', 'integer');
SET ROLE stdowner;

CREATE PROCEDURE stdowner.proc_verzuj_pskup(
  p_skupina varchar, p_rok varchar, p_verze varchar,
  p_povinn pckg_types."proc_varray$", p_body pckg_types."proc_iarray$", OUT ret integer)
LANGUAGE plpgsql
SET search_path = compat, oracle, pg_catalog, stdowner, public
AS $$
DECLARE
  group_id integer;
  i integer;
  member varchar;
BEGIN
  ret := 0;
  IF p_verze IS DISTINCT FROM '1' THEN
    RAISE EXCEPTION 'ORA-20102: PROC_VERZUJ_PSKUP: neznámý režim "%"', p_verze;
  END IF;
  IF p_skupina ~ '^[0-9]{1,9}$' THEN
    group_id := p_skupina::integer;
    IF NOT EXISTS (SELECT 1 FROM stdowner.tv_skupina g WHERE g.id = group_id) THEN
      RAISE EXCEPTION 'ORA-20101: PROC_VERZUJ_PSKUP: skupina % neexistuje', p_skupina;
    END IF;
  ELSIF NOT EXISTS (SELECT 1 FROM stdowner.povinn p
                     WHERE p.povinn = p_skupina AND p.pskupina = 'M'
                       AND p.vplatiod <= p_rok AND p.vplatido >= p_rok) THEN
    RAISE EXCEPTION 'ORA-20101: PROC_VERZUJ_PSKUP: skupina % neexistuje', p_skupina;
  END IF;

  FOR i IN 1 .. COALESCE(cardinality(p_povinn), 0) LOOP
    member := p_povinn[i];
    CONTINUE WHEN member IS NULL;
    IF group_id IS NOT NULL THEN
      CONTINUE WHEN EXISTS (SELECT 1 FROM stdowner.tv_povinn v
                             WHERE v.skupina_cislo = group_id AND v.povinn = member);
      INSERT INTO stdowner.tv_povinn (id, skupina_cislo, povinn, poradi, kredity)
      SELECT COALESCE(max(v.id), 0) + 1, group_id, member,
             (SELECT COALESCE(max(w.poradi), 0) + 1 FROM stdowner.tv_povinn w
               WHERE w.skupina_cislo = group_id),
             p_body[i]
        FROM stdowner.tv_povinn v;
    ELSE
      CONTINUE WHEN EXISTS (SELECT 1 FROM stdowner.pskup s
                             WHERE s.povinn = p_skupina AND s.pspovinn = member
                               AND s.psod <= p_rok AND s.psdo >= p_rok);
      INSERT INTO stdowner.pskup (povinn, psmarx, pspovinn, psbody, psod)
      SELECT p_skupina, COALESCE(max(s.psmarx), 0) + 1, member, p_body[i], p_rok
        FROM stdowner.pskup s WHERE s.povinn = p_skupina;
    END IF;
    ret := ret + 1;
  END LOOP;
END $$;

-- The state-exam checks of the new plan model in the study-plan package (its schema is made by
-- 60_stud_plan.sql).

-- The state-exam parts of the plan PLAN in the academic year SKR: the parts of the new plans linked
-- to it that are taught in the year, and the plan's own parts, each with the number of its check
-- (KONT), its subject and whether it is the last part.
CREATE FUNCTION pckg_stud_plan.tv_kontrolysz(plan varchar, skr numeric)
RETURNS TABLE (
  kont      integer,
  povinn    varchar,
  posledni  varchar
)
LANGUAGE sql STABLE AS
$$
  SELECT sz.kont, sz.povinn::varchar, sz.posledni::varchar
    FROM stdowner.tv_szz sz
   WHERE sz.plany_kod = plan
      OR EXISTS (SELECT 1
                   FROM stdowner.tv_plan2plany l
                   JOIN stdowner.tv_plan t ON t.id = l.tv_plan_id
                  WHERE l.tv_plan_id = sz.tv_plan_id AND l.plany_kod = plan
                    AND (t.skr_od IS NULL OR t.skr_od <= skr)
                    AND (t.skr_do IS NULL OR t.skr_do >= skr))
$$;

-- The state-exam subjects of the plan PLAN in the academic year SKR with the term that checks each:
-- "SZ" followed by "A" for the parts of the lowest check number, "B" for the next, and so on (the
-- order in which the state-exam check terms of the plan are numbered). A part without a check
-- number has no term.
CREATE FUNCTION pckg_stud_plan.tv_kontrolysz_pov(plan varchar, skr numeric)
RETURNS TABLE (
  povinn  varchar,
  termin  varchar
)
LANGUAGE sql STABLE AS
$$
  SELECT DISTINCT k.povinn, ('SZ' || chr(64 + dense_rank() OVER (ORDER BY k.kont)::integer))::varchar
    FROM pckg_stud_plan.tv_kontrolysz(plan, skr) k
   WHERE k.kont IS NOT NULL
$$;

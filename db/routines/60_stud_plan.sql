-- The study-plan package: the subjects of a plan for an academic year, block by block.

-- A package is a schema of its name. The owner role may not create schemas, so the loader's own
-- role creates it for the owner.
RESET ROLE;
CREATE SCHEMA IF NOT EXISTS pckg_stud_plan AUTHORIZATION stdowner;
GRANT USAGE ON SCHEMA pckg_stud_plan TO lumo_users;
SET ROLE stdowner;

-- The subjects of the plan PLAN in the academic year SKR: every visible member of the blocks of the
-- new-model plans linked to it, with the block's type and year of study, the subject's kind in that
-- year, and the first subject interchangeable with it (P_ZAMENNOST, null when there is none).
CREATE FUNCTION pckg_stud_plan.stud_plan(plan varchar, skr numeric)
RETURNS TABLE (
  b_typ_bloku  varchar,
  b_rocnik     varchar,
  b_povinn     varchar,
  b_pnazev     varchar,
  p_povinn     varchar,
  p_pnazev     varchar,
  p_vtyp       varchar,
  p_zamennost  varchar
)
LANGUAGE sql STABLE AS
$$
  SELECT g.typ_bloku, g.rocnik, g.id::varchar, g.nazev, v.povinn, p.pnazev, p.vtyp,
         (SELECT min(q.reqpovinn) FROM stdowner.preq q
           WHERE q.povinn = v.povinn AND q.reqtyp = 'Z'
             AND skr::integer::text BETWEEN q.reqod AND q.reqdo)::varchar
    FROM stdowner.tv_plan2plany l
    JOIN stdowner.tv_plan t ON t.id = l.tv_plan_id
    JOIN stdowner.tv_skupina g ON g.plan_id = t.id
    JOIN stdowner.tv_povinn v ON v.skupina_cislo = g.id AND v.skryt IS NULL
    LEFT JOIN stdowner.povinn p
      ON p.povinn = v.povinn AND skr::integer::text BETWEEN p.vplatiod AND p.vplatido
   WHERE l.plany_kod = plan
     AND (t.skr_od IS NULL OR t.skr_od <= skr)
     AND (t.skr_do IS NULL OR t.skr_do >= skr)
$$;

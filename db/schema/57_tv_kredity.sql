-- Credit rows of the new plan model: the credits a plan (TV_PLAN_ID, or its own PLANY_KOD) asks for
-- in a year of study and semester, the state-exam subject they belong to, and for credits from
-- subjects taught in a foreign language that language (JAZYK_KOD). A check code "=" + ID names a
-- row; only rows with a language are such check codes.
-- TV_PLAN_ID refers to stdowner.tv_plan, which is created after this file.
CREATE TABLE stdowner.tv_kredity (
  id                   integer PRIMARY KEY,
  tv_plan_id           integer,
  plany_kod            varchar(20),
  rocnik               integer,
  semestr              integer,
  kreditynorm          integer,
  kreditymin           integer,
  procentovolitelnych  integer,
  kreditypodm          integer,
  szz_povinn           varchar(10),
  jazyk_kod            varchar(3)
);
CREATE INDEX tv_kredity_plan ON stdowner.tv_kredity (tv_plan_id);

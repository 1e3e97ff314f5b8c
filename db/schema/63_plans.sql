-- Study plans: the plan codes that studies carry (STUDIUM.SPLAN). Their subjects come through the
-- new-model plans linked to them (TV_PLAN2PLANY) and the study-plan package.

CREATE TABLE stdowner.plany (
  kod           varchar(20) PRIMARY KEY,
  nazev         varchar(255),
  anazev        varchar(255),
  bezzamenn     varchar(1),   -- set: the plan allows no interchangeable subjects
  skr_vyuc_od   integer,      -- first academic year of teaching
  szvzdy        varchar(1),
  oborsims      varchar(20)
);

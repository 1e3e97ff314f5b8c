-- Subject groups outside POVINN: the state-exam groups, and the groups and plans of the new plan
-- model with the students' own subjects in them.

-- A state-exam group: at least MIN of its subjects.
CREATE TABLE stdowner.szskup (
  id      integer PRIMARY KEY,
  nazev   varchar(255),
  anazev  varchar(255),
  min     integer
);

-- Subjects of the state-exam groups (OBALKA) of a plan.
CREATE TABLE stdowner.szpskup (
  id         integer PRIMARY KEY,
  obalka     integer NOT NULL REFERENCES stdowner.szskup (id),
  povinn     varchar(10) NOT NULL,
  plan       varchar(20),
  jepovinna  integer
);
CREATE INDEX szpskup_obalka ON stdowner.szpskup (obalka);

-- A plan of the new model, and the old plans (PLANY) it stands for.
CREATE TABLE stdowner.tv_plan (
  id      integer PRIMARY KEY,
  nazev   varchar(255),
  skr_od  integer,
  skr_do  integer
);

-- A group of the new model. TYP "P" needs every visible member; otherwise LIMITPLBODY (points), LIMIT
-- (credits) or LIMITPREDMETY (a number of subjects), the first one filled. A group of a plan is one
-- of its blocks (TYP_BLOKU "A" compulsory, "B" elective, ...) for a year of study (ROCNIK, "0" any).
CREATE TABLE stdowner.tv_skupina (
  id             integer PRIMARY KEY,
  plan_id        integer REFERENCES stdowner.tv_plan (id),
  nazev          varchar(255),
  anazev         varchar(255),
  typ            varchar(1),
  limitplbody    integer,
  "limit"        integer,
  limitpredmety  integer,
  typ_bloku      varchar(1),
  rocnik         varchar(1)
);
CREATE INDEX tv_skupina_plan ON stdowner.tv_skupina (plan_id);

-- Members of a new-model group; a member with SKRYT set is hidden.
CREATE TABLE stdowner.tv_povinn (
  id             integer PRIMARY KEY,
  skupina_cislo  integer NOT NULL REFERENCES stdowner.tv_skupina (id),
  povinn         varchar(10) NOT NULL,
  poradi         integer,
  plbody         integer,   -- points of the member
  kredity        integer,
  skryt          varchar(1)
);
CREATE INDEX tv_povinn_skupina ON stdowner.tv_povinn (skupina_cislo, poradi);

CREATE TABLE stdowner.tv_plan2plany (
  tv_plan_id  integer NOT NULL REFERENCES stdowner.tv_plan (id),
  plany_kod   varchar(20) NOT NULL,
  PRIMARY KEY (tv_plan_id, plany_kod)
);

-- A student's own subjects placed into a new-model group (FS): each counts as SKBODY subjects.
CREATE TABLE stdowner.xpovinn (
  id      integer PRIMARY KEY,
  sident  integer NOT NULL,
  fs      varchar(20) NOT NULL,
  povinn  varchar(10) NOT NULL,
  skbody  integer
);
CREATE INDEX xpovinn_study ON stdowner.xpovinn (sident, fs);

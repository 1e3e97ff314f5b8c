-- Subjects and their versions, the members of the subject groups, and the requisite links between
-- subjects. Years of validity are four-digit texts, compared as text; "9999" is the open end.

-- One version of a subject, valid from VPLATIOD to VPLATIDO. PSKUPINA tells what the code is: "M" a
-- small group (its members are in PSKUP), "V" a large group, anything else a plain subject.
CREATE TABLE stdowner.povinn (
  povinn        varchar(10) NOT NULL,
  vplatiod      varchar(4)  NOT NULL,
  vplatido      varchar(4)  NOT NULL DEFAULT '9999',
  pnazev        varchar(255),
  panazev       varchar(255),         -- English name
  pcnazev       varchar(255),         -- Czech name where it differs from pnazev
  pfakulta      varchar(5),
  pcispr        varchar(7),           -- subject number
  vtyp          varchar(2),           -- kind of subject: P, R, D, 1, 2, 3, I, M, L, ...
  v1body        integer,              -- points of the first and second semester and in total
  v2body        integer,
  vbody         integer,
  v1ebody       integer,              -- credits of the first and second semester and in total
  v2ebody       integer,
  vebody        integer,
  vsemzac       varchar(1),           -- semester in which it begins; "3" either
  vsempoc       varchar(1),           -- number of semesters
  vsemsmi       varchar(1),           -- semester in which it may be enrolled
  vsminlimit    integer,              -- a group's limit: points above 0, minus a number of subjects below
  pskupina      varchar(1),
  patrres5      varchar(1),
  plzeopakovat  varchar(1),
  ppapir        varchar(1),
  pjenpgs       varchar(1),           -- "T": only for doctoral studies
  pjenczv       varchar(1),           -- "T": only for lifelong learning
  pbzp          varchar(10),
  pbzpdny       integer,
  pvyucovan     varchar(1),
  pzapproopak   varchar(1),
  ppocmax       integer,              -- maximum number of students
  patrpridbody  varchar(1),           -- "1" compulsory, "2" elective
  patrbezbodu   varchar(1),
  PRIMARY KEY (povinn, vplatiod)
);
CREATE INDEX povinn_validity ON stdowner.povinn (povinn, vplatido);

-- Members of a small group of POVINN, valid from PSOD to PSDO, in the order of PSMARX; PSBODY is the
-- member's points (and its limit points).
CREATE TABLE stdowner.pskup (
  povinn    varchar(10) NOT NULL,   -- the group
  psmarx    integer     NOT NULL,
  pspovinn  varchar(10) NOT NULL,   -- the member
  psbody    integer,
  psod      varchar(4)  NOT NULL,
  psdo      varchar(4)  NOT NULL DEFAULT '9999',
  PRIMARY KEY (povinn, psmarx)
);

-- Requisite links of a subject, valid from REQOD to REQDO: REQTYP "P" prerequisite, "K" corequisite,
-- "N" incompatibility, "Z" interchangeable subject; REQPROCO says for what the link holds (empty, "P",
-- "Z", "N", ...).
CREATE TABLE stdowner.preq (
  povinn     varchar(10) NOT NULL,
  reqpovinn  varchar(10) NOT NULL,
  reqtyp     varchar(1)  NOT NULL,
  reqod      varchar(4)  NOT NULL,
  reqdo      varchar(4)  NOT NULL DEFAULT '9999',
  reqproco   varchar(1)
);
CREATE INDEX preq_subject ON stdowner.preq (povinn, reqtyp);

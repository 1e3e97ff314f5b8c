-- Foreign subjects (POVINN rows with PSKUPINA "C": subjects taken at another university and
-- recognised here): the Czech university's code, the flags a new one is given, the generator of
-- their codes ("X" and eight digits), and the code lists of their examination letters, of the
-- states and of the Czech universities and colleges.
ALTER TABLE stdowner.povinn
  ADD COLUMN IF NOT EXISTS pstat     varchar(3),    -- state of the university ("203" Czech)
  ADD COLUMN IF NOT EXISTS pcizifak  varchar(10),   -- code of the Czech university (VYS_VOS)
  ADD COLUMN IF NOT EXISTS pvyjazyk  varchar(3),    -- language of teaching (JAZYK)
  ADD COLUMN IF NOT EXISTS pneven    varchar(1),
  ADD COLUMN IF NOT EXISTS vplatna   varchar(1);

CREATE SEQUENCE IF NOT EXISTS stdowner.povinn_xkod_gen;

-- The examination of one semester of a foreign subject, by its letter.
CREATE TABLE IF NOT EXISTS stdowner.ztypv (
  kod         varchar(1) PRIMARY KEY,
  nazev       varchar(100) NOT NULL,
  anazev      varchar(100),
  zkratka     varchar(20),
  dod         timestamp(0),
  ddo         timestamp(0),
  neplatnost  varchar(1)
);

-- States, by their three-digit numeric code ("203" the Czech Republic).
CREATE TABLE IF NOT EXISTS stdowner.zem (
  kod         varchar(3) PRIMARY KEY,
  nazev       varchar(100) NOT NULL,
  anazev      varchar(100),
  zkratka     varchar(20),
  dod         timestamp(0),
  ddo         timestamp(0),
  neplatnost  varchar(1)
);

-- Czech universities and colleges.
CREATE TABLE IF NOT EXISTS stdowner.vys_vos (
  kod         varchar(10) PRIMARY KEY,
  nazev       varchar(200) NOT NULL,
  anazev      varchar(200),
  zkratka     varchar(20),
  dod         timestamp(0),
  ddo         timestamp(0),
  neplatnost  varchar(1)
);

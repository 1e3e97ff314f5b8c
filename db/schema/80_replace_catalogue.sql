-- The schema's own description of its columns, which the code replacement reads to find where a
-- code list (or the person table) is referred to, and the attribute values of lifelong-learning
-- subjects that hold codes of code lists.

-- One row per column of a table of the schema. ODKAZ names the column it refers to as
-- table + "." + column (compared in upper case). KONTROLA "T" an important reference, "F" one that
-- is never counted or replaced, anything else an auxiliary one. JEPK "T": the column belongs to the
-- table's primary key. CISLO orders the columns of a table; TYPSL is a one-letter column type.
CREATE TABLE stdowner.tabulky (
  tabulka   varchar(30) NOT NULL,
  sloupec   varchar(30) NOT NULL,
  odkaz     varchar(61),
  kontrola  varchar(1),
  jepk      varchar(1),
  cislo     integer,
  typsl     varchar(1),
  PRIMARY KEY (tabulka, sloupec)
);
CREATE INDEX tabulky_odkaz ON stdowner.tabulky (upper(odkaz));

-- The indexes of the schema's tables, one row per index column; UNIKATNI "A" a unique index.
CREATE TABLE stdowner.tabsinde (
  tabulka   varchar(30) NOT NULL,
  indjmeno  varchar(30) NOT NULL,
  indpole   varchar(30) NOT NULL,
  unikatni  varchar(1),
  PRIMARY KEY (tabulka, indjmeno, indpole)
);

-- Which code list (CCTABULKA, its column CCSLOUPEC) the values of an attribute CCPOLOZKA of
-- lifelong-learning subjects come from.
CREATE TABLE stdowner.czv_ciselniky (
  cctabulka  varchar(30) NOT NULL,
  ccpolozka  varchar(30) NOT NULL,
  ccsloupec  varchar(30) NOT NULL,
  PRIMARY KEY (cctabulka, ccpolozka)
);

-- Attribute values of lifelong-learning subjects: attribute CPOLOZKA with the value CHODNOTA1.
CREATE TABLE stdowner.czv_atrib (
  caid       integer PRIMARY KEY,
  cpovinn    varchar(20),
  cpolozka   varchar(30) NOT NULL,
  chodnota1  varchar(100)
);
CREATE INDEX czv_atrib_polozka ON stdowner.czv_atrib (cpolozka, chodnota1);

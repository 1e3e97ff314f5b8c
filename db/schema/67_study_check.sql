-- The study check's reports name the semester of an exam record (ZKOUS.ZSEM) through this code list.
CREATE TABLE IF NOT EXISTS stdowner.zsem (
  kod         varchar(1) PRIMARY KEY,
  nazev       varchar(100) NOT NULL,
  anazev      varchar(100),
  zkratka     varchar(20),
  dod         timestamp(0),
  ddo         timestamp(0),
  neplatnost  varchar(1)
);

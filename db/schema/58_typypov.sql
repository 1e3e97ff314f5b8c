-- Kinds of examination of a subject: one letter per semester ("Z" credit, "K" colloquium, "ZK"
-- credit and exam over two semesters, ...). The subject editors check a subject's examination code
-- against this code list.
CREATE TABLE stdowner.typypov (
  kod         varchar(10) PRIMARY KEY,
  nazev       varchar(100) NOT NULL,
  anazev      varchar(100),
  zkratka     varchar(20),
  dod         timestamp(0),
  ddo         timestamp(0),
  neplatnost  varchar(1)
);

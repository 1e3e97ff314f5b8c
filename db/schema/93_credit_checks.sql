-- What the credit checks of the check sets read beyond the tables already there: the share of
-- optional credits a plan lets count, the credit rows that ask for the compulsory subjects of the
-- earlier parts, and the languages the credits in a foreign language are asked for in.

-- PROCKREDVP: the percentage of the norm that credits from optional subjects may make up in the
-- plan's credit checks (empty: the faculty's percentage applies).
ALTER TABLE stdowner.plany
  ADD COLUMN IF NOT EXISTS prockredvp numeric(5,2);

-- FPOVNASLUSEK "T": at the credit row's year and semester the compulsory subjects of the earlier
-- parts must be fulfilled.
ALTER TABLE stdowner.tv_kredity
  ADD COLUMN IF NOT EXISTS fpovnaslusek varchar(1);

-- Languages (JAZYK_KOD of the credit rows, PVYJAZYK of the subjects), a code list as the others.
CREATE TABLE IF NOT EXISTS stdowner.jazyk (
  kod         varchar(3) PRIMARY KEY,
  nazev       varchar(100) NOT NULL,
  anazev      varchar(100),
  zkratka     varchar(20),
  dod         timestamp(0),
  ddo         timestamp(0),
  neplatnost  varchar(1)
);

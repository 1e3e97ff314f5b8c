-- Code list of attributes, per faculty. An attribute with POCETZAPISU set carries a limit on the
-- number of enrolments (NULL: none); the sign-in only asks whether any such attribute exists.
CREATE TABLE stdowner.atrib (
  fakulta      varchar(5) NOT NULL,
  kod          varchar(10) NOT NULL,
  nazev        varchar(100),
  pocetzapisu  integer,
  PRIMARY KEY (fakulta, kod)
);

-- Parameters of the study programmes: one row per programme (FID, the FDOP code) with its faculty,
-- kind, form and field, its standard length and the limits of repeated enrolment.
CREATE TABLE stdowner.fdoparam (
  fid          varchar(10) PRIMARY KEY,
  fakulta      varchar(5),
  druh         varchar(1),            -- kind of study (B, N, M, D, ...)
  fst          varchar(1),            -- form of study
  obor         varchar(20),           -- field of study
  delka        integer,               -- standard length: years * 10 + half-years
  maxdelka     integer,               -- maximum length, likewise
  maxopzap     integer,               -- repeated enrolments of a subject allowed; NULL or 0: the faculty's
  opzapomezen  varchar(1)             -- "A": repeated enrolment is restricted
);

-- Named checks of input fields: a Perl-compatible pattern with its option letters ("i" ignore
-- case, "c" case-sensitive, "m" multi-line, "n" the dot matches line breaks) and the text shown
-- when a value does not match. The name is compared in upper case.
CREATE TABLE stdowner.regexp_kontroly (
  rkod         varchar(30) PRIMARY KEY,
  rexpr        varchar(4000),
  rexprmatch   varchar(10),
  rpopischyby  varchar(4000)
);

-- The code-list picker's window settings, one row per code list and user: the window's client size
-- and position, the order and display widths of the list's fields and the widths of the grid's
-- columns of the visible fields, each list written "*A*B*".
CREATE TABLE stdowner.tabsparamgrid (
  tabulka    varchar(30) NOT NULL,   -- the code list's table
  oident     integer NOT NULL,       -- the user's person id
  formw      integer,
  formh      integer,
  formt      integer,
  forml      integer,
  poradi     varchar(4000),
  sirka      varchar(4000),
  sirkagrid  varchar(4000),
  PRIMARY KEY (tabulka, oident)
);

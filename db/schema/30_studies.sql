-- Studies: one row per study of a person, with its current and planned next state.

-- A person's study at a faculty: programme, field, plan, year, state with its dates, the next state,
-- fulfilment of the semesters and the state-exam result.
CREATE TABLE stdowner.studium (
  sident      integer PRIMARY KEY,
  soident     integer NOT NULL,       -- the student's person id
  sprijmeni   varchar(60),
  sjmeno      varchar(40),
  srodc       varchar(11),            -- birth number
  sfak        varchar(5) NOT NULL,    -- faculty
  sfak2       varchar(5),             -- second faculty of a shared study
  sfid        varchar(10),            -- study programme (FDOP code)
  sdruh       varchar(1),             -- kind: B, M, N, D, ...
  sfst        varchar(1),             -- form
  sddruhfst   timestamp(0),           -- last change of kind or form
  sstupr      varchar(10),            -- programme
  sobor       varchar(20),            -- field
  sdobor      timestamp(0),           -- last change of field
  soborspec   varchar(20),            -- field chosen for the coming specialization
  snobor1     varchar(20),
  snobor2     varchar(20),
  sspec       varchar(10),
  sspecpul1   varchar(10),            -- specialization from the next part of the study
  splan       varchar(20),            -- study plan
  sdiplobor   varchar(20),
  setapa      varchar(10),
  skreditni   varchar(1),             -- "A": credit study
  svyjazyk    varchar(3),             -- language of teaching; empty means Czech
  sczv        varchar(10),
  srokp       integer,                -- year of admission
  sdstupr     timestamp(0),           -- enrolment
  sskr        integer,                -- academic year of the current state
  sroc        integer,                -- year of study
  skruh       varchar(10),            -- study group
  skrok       varchar(10),
  sdadr       timestamp(0),
  sstav       varchar(1),             -- current state: S studying, P interrupted, A completed, Z ended, ...
  spstav      varchar(2),             -- its subtype
  sdstav      timestamp(0),           -- its start
  sdostav     timestamp(0),           -- its end
  snstav      varchar(1),             -- planned next state
  snpstav     varchar(2),
  sdnstav     timestamp(0),
  sdonstav    timestamp(0),
  snroc       integer,                -- year of study of the next state
  snkruh      varchar(10),
  sfinance    varchar(2),
  sdfinance   timestamp(0),
  sstaz       varchar(10),
  sisp        varchar(2),             -- individual study plan, with its period
  sdisp       timestamp(0),
  sdoisp      timestamp(0),
  ssplnil1    varchar(1),             -- outcome of the winter and summer semester checks
  sdsplnil1   timestamp(0),
  ssplnil2    varchar(1),
  sdsplnil2   timestamp(0),
  sdzapis2    timestamp(0),           -- enrolment into the summer semester
  sdnzapis    timestamp(0),           -- enrolment into the next year
  szamskrsem  varchar(5),             -- locked year and semester
  scvyslsz    varchar(2),             -- state-exam result code
  scvysl      varchar(2),             -- final result code
  skdo        varchar(30),            -- who changed the row last
  sdt         timestamp(0)            -- and when
);
CREATE INDEX studium_soident ON stdowner.studium (soident);
CREATE INDEX studium_sfak_sstav ON stdowner.studium (sfak, sstav);

-- The students as the applications read and restrict them (rights conditions name its columns).
CREATE VIEW stdowner.stud AS SELECT * FROM stdowner.studium;

-- Job queues served by other programs of the family: the e-mail queue (a mail body and one row per
-- recipient, sent by the mail server's job) and the queue of person merges.

CREATE SEQUENCE stdowner.job_mail_gen;  -- ids of the mail bodies, taken by the writer

-- One mail body.
CREATE TABLE stdowner.job_mail_text (
  mail     integer PRIMARY KEY,
  text     text,
  subject  varchar(4000)
);

CREATE SEQUENCE stdowner.job_mail_id_gen;

-- One recipient of a mail body. A recipient is an address (KOMU) or a person, study, web user or
-- user id; DTPRIJATO is the time the mail was queued, PRIORITY its priority (higher first).
CREATE TABLE stdowner.job_mail (
  mail_id           integer PRIMARY KEY,      -- 0 or NULL on insert takes the next job_mail_id_gen value
  mail              integer NOT NULL REFERENCES stdowner.job_mail_text (mail),
  od                varchar(255),             -- sender address
  od_oident         integer,                  -- sender person id
  komu              varchar(255),             -- recipient address
  komu_oident       integer,
  dtprijato         timestamp(0),
  priority          integer,
  komu_sident       integer,
  komu_uwebid       integer,
  komu_uident       integer,
  komu_zpusob       varchar(1),               -- delivery way
  reply             varchar(255),
  stornovatelny     varchar(1),               -- "T": the mail may be cancelled
  oident_pachatele  integer                   -- the person whose action caused the mail
);
CREATE INDEX job_mail_mail ON stdowner.job_mail (mail);

CREATE FUNCTION stdowner.job_mail_assign_key() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
  IF NEW.mail_id IS NULL OR NEW.mail_id = 0 THEN
    NEW.mail_id := pg_catalog.nextval('stdowner.job_mail_id_gen');
  END IF;
  RETURN NEW;
END
$$;
CREATE TRIGGER job_mail_key BEFORE INSERT ON stdowner.job_mail
  FOR EACH ROW EXECUTE FUNCTION stdowner.job_mail_assign_key();

CREATE SEQUENCE stdowner.job_osoba_sluc_gen;

-- A merge of two person records: JOIDENT_ZRUS is removed, JOIDENT_NECH kept. JSTAV "N" a proposal,
-- "S" released for execution, "R" done, "E" failed.
CREATE TABLE stdowner.job_osoba_sluc (
  jid           integer PRIMARY KEY,          -- 0 or NULL on insert takes the next job_osoba_sluc_gen value
  joident_nech  integer NOT NULL,
  joident_zrus  integer NOT NULL,
  jstav         varchar(1) NOT NULL,
  jpoznamka     varchar(4000),
  jzdroj        varchar(1),                   -- where the proposal came from ("P" the code replacement)
  jokdo         integer,                      -- who asked for it; receives the completion mail
  jkdy          timestamp(0),
  jokdofak      varchar(5)
);
CREATE INDEX job_osoba_sluc_open ON stdowner.job_osoba_sluc (jstav, jid);

CREATE FUNCTION stdowner.job_osoba_sluc_assign_key() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
  IF NEW.jid IS NULL OR NEW.jid = 0 THEN
    NEW.jid := pg_catalog.nextval('stdowner.job_osoba_sluc_gen');
  END IF;
  RETURN NEW;
END
$$;
CREATE TRIGGER job_osoba_sluc_key BEFORE INSERT ON stdowner.job_osoba_sluc
  FOR EACH ROW EXECUTE FUNCTION stdowner.job_osoba_sluc_assign_key();

-- The queue of code merges: in the code list JTABULKA the code JKOD_ZRUS is to be replaced by
-- JKOD_NECH everywhere it is used, and then removed. JSTAV "S" released for execution, "R" done,
-- "E" failed (JPOZNAMKA says why); other states are not taken by the worker.

CREATE SEQUENCE stdowner.job_tabnum_sluc_gen;

CREATE TABLE stdowner.job_tabnum_sluc (
  jid        integer PRIMARY KEY,          -- 0 or NULL on insert takes the next job_tabnum_sluc_gen value
  jtabulka   varchar(30) NOT NULL,
  jkod_nech  varchar(50) NOT NULL,
  jkod_zrus  varchar(50) NOT NULL,
  jstav      varchar(1) NOT NULL,
  jpoznamka  varchar(4000),
  jokdo      integer,                      -- who asked for it
  jkdy       timestamp(0)
);
CREATE INDEX job_tabnum_sluc_open ON stdowner.job_tabnum_sluc (jstav, jtabulka, jid);

CREATE FUNCTION stdowner.job_tabnum_sluc_assign_key() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
  IF NEW.jid IS NULL OR NEW.jid = 0 THEN
    NEW.jid := pg_catalog.nextval('stdowner.job_tabnum_sluc_gen');
  END IF;
  RETURN NEW;
END
$$;
CREATE TRIGGER job_tabnum_sluc_key BEFORE INSERT ON stdowner.job_tabnum_sluc
  FOR EACH ROW EXECUTE FUNCTION stdowner.job_tabnum_sluc_assign_key();

-- The mail package's memory (see db/routines/85_pkg_mailovani2.sql): the templates it knows and
-- every mail it was handed. The real package renders its templates and queues the mails for the
-- mail server; its stand-in only checks the call and keeps what it received, so that tests and
-- operators can read what the worker sent.

-- The templates the package knows, with the tags their texts hold. A mail of a template that is not
-- here is refused, as the real package refuses it.
CREATE TABLE stdowner.mail_templates (
  template  varchar(100) PRIMARY KEY,
  tags      varchar(100)[] NOT NULL,
  purpose   varchar(4000)
);

INSERT INTO stdowner.mail_templates (template, tags, purpose) VALUES
  ('vysledek_kontrol',
   ARRAY['<den>', '<err_text>', '<err_atext>', '<kdotobyl>'],
   'the result of an enrolment check of type Z, to the student'),
  ('vysledek_kontrol_smaz',
   ARRAY['<den>', '<err_text>', '<err_atext>', '<kdotobyl>'],
   'the result of an enrolment check of type z (blocked subjects withdrawn), to the student'),
  ('odhlaseni_student',
   ARRAY['<id_termin>', '<err_text>', '<err_atext>', '<typ_termin>', '<predfronta>', '<apredfronta>'],
   'removal from an exam or credit term for missing requisites, to the student'),
  ('odhlaseni_ucitel',
   ARRAY['<id_termin>', '<err_text>', '<err_atext>', '<typ_termin>', '<student_text>', '<predfronta>',
         '<apredfronta>'],
   'removal of a student from an exam or credit term for missing requisites, to a teacher'),
  ('frontapresun',
   ARRAY['<trm>', '<kod_predmetu>', '<typ_predmetu>', '<nazev_predmetu>', '<anazev_predmetu>',
         '<atyp_predmetu>', '<skr>', '<sem>', '<asem>', '<pomocna>', '<apomocna>', '<radna>', '<aradna>'],
   'a move between an exam term and its watch queue, to the student and the teachers');

-- One row per mail the package accepted, in the caller's transaction: a mail whose request is
-- rolled back leaves no row. The recipient columns are the parallel collections of the call (one
-- element per recipient, NULL where the caller gave an empty line; an empty collection where the
-- caller gave none); tags and tag_values are parallel too. kind is "prijemce" for a mail to its
-- recipients and "kopie" for a copy to one recipient (OdesliMailSablonuPrijemci).
CREATE TABLE stdowner.mail_sent (
  mail_id        integer GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  kind           varchar(10) NOT NULL,
  template       varchar(100) NOT NULL,
  application    varchar(100),
  faculty        numeric,
  sender         numeric,                  -- the sender key: -1, or minus the sending faculty
  sender_email   varchar(4000),
  recipient_oident  text[] NOT NULL,
  recipient_mail    text[] NOT NULL,
  recipient_sident  text[] NOT NULL,
  recipient_uident  text[] NOT NULL,
  recipient_uwebid  text[] NOT NULL,
  recipient_ucit    text[] NOT NULL,       -- teacher codes
  tags           text[] NOT NULL,
  tag_values     text[] NOT NULL,
  priority       numeric,
  subject_prefix varchar(4000),            -- the copy's "KOPIE: "
  login          varchar(128),             -- the login the caller names
  dbuser         varchar(128) NOT NULL DEFAULT pg_catalog.upper(session_user::text),
  sent_at        timestamp(0) NOT NULL DEFAULT LOCALTIMESTAMP(0)
);

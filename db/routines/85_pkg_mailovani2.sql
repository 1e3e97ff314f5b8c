-- The mail package of the study database: a named template sent to a list of recipients with the
-- template's tags replaced by values. The worker calls it from an anonymous block (a mail to its
-- recipients, odesliMailSablonuPrijemcum; a copy to one recipient, OdesliMailSablonuPrijemci).
--
-- This is a stand-in of the database's own package, whose rendering and delivery belong to the
-- database. It does what the worker relies on: it accepts a well-formed mail and records it in
-- stdowner.mail_sent (db/schema/85_mail.sql), exactly as received, in the caller's transaction (it
-- never commits), and it refuses a mail it cannot send with an error that rolls back nothing of
-- the caller's but the call itself:
--   - a template that stdowner.mail_templates does not know (ORA-20001);
--   - tag and value lists of different lengths (ORA-20002);
--   - no recipient, person-id and address lists of different lengths, or a recipient with neither
--     a person id nor an address (ORA-20003).
-- An empty address beside a person id is a mail to that person's own address, as the real package
-- looks it up. The sender key, the priority and the trailing arguments are recorded as given.

-- A package is a schema of its name. The owner role may not create schemas, nor use the helper
-- that declares collection types, so the loader's own role makes both: the package's tag and value
-- lists, and the schema's list of texts the recipients travel in.
RESET ROLE;
CREATE SCHEMA IF NOT EXISTS pkg_mailovani2 AUTHORIZATION stdowner;
GRANT USAGE ON SCHEMA pkg_mailovani2 TO lumo_users;
SELECT compat.plsql_collection_type('pkg_mailovani2', 't_tagy', 'varchar');
SELECT compat.plsql_collection_type('pkg_mailovani2', 't_tagy_hodnoty', 'varchar');
SELECT compat.plsql_collection_type('stdowner', 't_string_exp', 'varchar');
SET ROLE stdowner;

-- Checks one mail and records it (the shared part of both procedures).
CREATE PROCEDURE pkg_mailovani2.zaznamenej_mail(
  p_kind varchar, p_sender numeric, p_sender_email varchar, p_oident varchar[], p_mail varchar[],
  p_sident varchar[], p_uwebid varchar[], p_uident varchar[], p_faculty numeric,
  p_application varchar, p_template varchar, p_tags varchar[], p_values varchar[],
  p_priority numeric, p_subject_prefix varchar, p_login varchar, p_ucit varchar[])
LANGUAGE plpgsql
SET search_path = compat, oracle, pg_catalog, stdowner, public
AS $$
DECLARE
  n integer := COALESCE(cardinality(p_oident), 0);
BEGIN
  IF NOT EXISTS (SELECT 1 FROM stdowner.mail_templates t WHERE t.template = p_template) THEN
    RAISE EXCEPTION 'ORA-20001: pkg_mailovani2: šablona "%" neexistuje', p_template;
  END IF;
  IF COALESCE(cardinality(p_tags), 0) <> COALESCE(cardinality(p_values), 0) THEN
    RAISE EXCEPTION 'ORA-20002: pkg_mailovani2: % značek, ale % hodnot',
      COALESCE(cardinality(p_tags), 0), COALESCE(cardinality(p_values), 0);
  END IF;
  IF n = 0 THEN
    RAISE EXCEPTION 'ORA-20003: pkg_mailovani2: e-mail nemá žádného příjemce';
  END IF;
  IF COALESCE(cardinality(p_mail), 0) <> n THEN
    RAISE EXCEPTION 'ORA-20003: pkg_mailovani2: % čísel osob, ale % adres',
      n, COALESCE(cardinality(p_mail), 0);
  END IF;
  FOR i IN 1 .. n LOOP
    IF p_oident[i] IS NULL AND p_mail[i] IS NULL THEN
      RAISE EXCEPTION 'ORA-20003: pkg_mailovani2: příjemce % nemá číslo osoby ani adresu', i;
    END IF;
  END LOOP;
  INSERT INTO stdowner.mail_sent (
    kind, template, application, faculty, sender, sender_email, recipient_oident, recipient_mail,
    recipient_sident, recipient_uident, recipient_uwebid, recipient_ucit, tags, tag_values,
    priority, subject_prefix, login)
  VALUES (
    p_kind, p_template, p_application, p_faculty, p_sender, p_sender_email, p_oident, p_mail,
    COALESCE(p_sident, '{}'), COALESCE(p_uident, '{}'), COALESCE(p_uwebid, '{}'),
    COALESCE(p_ucit, '{}'), COALESCE(p_tags, '{}'), COALESCE(p_values, '{}'), p_priority,
    p_subject_prefix, p_login);
END
$$;

-- A mail of template P_SABLONA to the recipients: element i of the person-id, address, study-id,
-- web-user and user-id lists is recipient i (the last three may be empty); P_PRIJEMCI_UCIT lists
-- teacher codes. P_TAGY and P_TAGY_HODNOTY are the tags and their values. P_X14, P_X16, P_X19 and
-- P_TYP are taken as the worker passes them (NULL, NULL, NULL, 'prijemce').
CREATE PROCEDURE pkg_mailovani2.odesliMailSablonuPrijemcum(
  p_od_koho numeric, p_od_email varchar, p_prijemci_oident stdowner."t_string_exp$",
  p_prijemci_mail stdowner."t_string_exp$", p_prijemci_sident stdowner."t_string_exp$",
  p_prijemci_uwebid stdowner."t_string_exp$", p_prijemci_uident stdowner."t_string_exp$",
  p_fakulta numeric, p_aplikace varchar, p_sablona varchar, p_tagy pkg_mailovani2."t_tagy$",
  p_tagy_hodnoty pkg_mailovani2."t_tagy_hodnoty$", p_priorita numeric, p_x14 varchar,
  p_predmet_prefix varchar, p_x16 varchar, p_login varchar,
  p_prijemci_ucit stdowner."t_string_exp$", p_x19 varchar, p_typ varchar)
LANGUAGE plpgsql
SET search_path = compat, oracle, pg_catalog, stdowner, public
AS $$
BEGIN
  CALL pkg_mailovani2.zaznamenej_mail(
    COALESCE(p_typ, 'prijemce'), p_od_koho, p_od_email, p_prijemci_oident, p_prijemci_mail,
    p_prijemci_sident, p_prijemci_uwebid, p_prijemci_uident, p_fakulta, p_aplikace, p_sablona,
    p_tagy, p_tagy_hodnoty, p_priorita, p_predmet_prefix, p_login, p_prijemci_ucit);
END
$$;

-- A copy of a mail of template P_SABLONA to one recipient (person id, address, study id); the
-- subject gets P_PREDMET_PREFIX ('KOPIE: ') in front.
CREATE PROCEDURE pkg_mailovani2.OdesliMailSablonuPrijemci(
  p_od_koho numeric, p_od_email varchar, p_oident varchar, p_mail varchar, p_sident varchar,
  p_uwebid varchar, p_uident varchar, p_fakulta numeric, p_aplikace varchar, p_sablona varchar,
  p_tagy pkg_mailovani2."t_tagy$", p_tagy_hodnoty pkg_mailovani2."t_tagy_hodnoty$",
  p_priorita numeric, p_x14 varchar, p_predmet_prefix varchar, p_x16 varchar, p_login varchar)
LANGUAGE plpgsql
SET search_path = compat, oracle, pg_catalog, stdowner, public
AS $$
BEGIN
  CALL pkg_mailovani2.zaznamenej_mail(
    'kopie', p_od_koho, p_od_email, ARRAY[p_oident]::varchar[], ARRAY[p_mail]::varchar[],
    ARRAY[p_sident]::varchar[], ARRAY[p_uwebid]::varchar[], ARRAY[p_uident]::varchar[],
    p_fakulta, p_aplikace, p_sablona, p_tagy, p_tagy_hodnoty, p_priorita, p_predmet_prefix,
    p_login, NULL);
END
$$;

-- The number of attempts an exam record of a kind allows, FCE_VRAT_POCTY_ZKPOKUSU (the record's
-- type ZTYP, the kind of study SDRUH, the subject's faculty and the subject's own number of
-- attempts VPOCZAPOCET).
--
-- This is the stand-in of the study database's own function, whose rules belong to the database.
-- It computes one plain rule: a subject that sets its own number (VPOCZAPOCET above 0) allows that
-- many; any other allows three (the first attempt and two repeats). The kind of study and the
-- faculty choose nothing here.
CREATE OR REPLACE FUNCTION stdowner.fce_vrat_pocty_zkpokusu(
  p_ztyp varchar, p_sdruh varchar, p_fakulta varchar, p_pocet numeric)
RETURNS integer
LANGUAGE sql IMMUTABLE AS
$$
  SELECT CASE WHEN p_pocet > 0 THEN p_pocet::integer ELSE 3 END;
$$;

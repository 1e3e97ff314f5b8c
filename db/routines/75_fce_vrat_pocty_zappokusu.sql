-- The number of credit attempts an exam record of a kind allows, FCE_VRAT_POCTY_ZAPPOKUSU (the
-- record's type character, the kind of study SDRUH, the subject's faculty and the subject's own
-- number of attempts VPOCZAPOCET), beside the exam attempts of FCE_VRAT_POCTY_ZKPOKUSU.
--
-- This is the stand-in of the study database's own function, whose rules belong to the database.
-- The credit attempts follow the same plain rule as the exam attempts of the stand-in
-- FCE_VRAT_POCTY_ZKPOKUSU (the subject's own number when above 0, else three), so the rule is
-- written once, there. A number below 1 admits a subject to re-enrolment whatever its attempts.
CREATE OR REPLACE FUNCTION stdowner.fce_vrat_pocty_zappokusu(
  p_ztyp varchar, p_sdruh varchar, p_fakulta varchar, p_pocet numeric)
RETURNS integer
LANGUAGE sql IMMUTABLE AS
$$
  SELECT stdowner.fce_vrat_pocty_zkpokusu(p_ztyp, p_sdruh, p_fakulta, p_pocet);
$$;

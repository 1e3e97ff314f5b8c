-- Oracle compares a character value with a number by converting the character value to a number,
-- and takes a character value where a function wants a number. Many code columns hold digits in
-- text columns ("ZSKR", "ZNSEM") that the program compares with bare numbers or uses as positions,
-- so the same conversions are given here. A text that is no number fails as in Oracle (ORA-01722
-- there, "invalid input syntax for type numeric" here). Integers reach these operators through
-- their implicit cast to numeric; text-to-text and number-to-number comparisons keep PostgreSQL's
-- own operators, which match exactly and so always win.

CREATE FUNCTION compat.text_eq_numeric(a text, b numeric) RETURNS boolean
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT pg_catalog.numeric_eq(a::pg_catalog.numeric, b) $$;
CREATE FUNCTION compat.numeric_eq_text(a numeric, b text) RETURNS boolean
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT pg_catalog.numeric_eq(a, b::pg_catalog.numeric) $$;
CREATE FUNCTION compat.text_ne_numeric(a text, b numeric) RETURNS boolean
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT pg_catalog.numeric_ne(a::pg_catalog.numeric, b) $$;
CREATE FUNCTION compat.numeric_ne_text(a numeric, b text) RETURNS boolean
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT pg_catalog.numeric_ne(a, b::pg_catalog.numeric) $$;
CREATE FUNCTION compat.text_lt_numeric(a text, b numeric) RETURNS boolean
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT pg_catalog.numeric_lt(a::pg_catalog.numeric, b) $$;
CREATE FUNCTION compat.numeric_lt_text(a numeric, b text) RETURNS boolean
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT pg_catalog.numeric_lt(a, b::pg_catalog.numeric) $$;
CREATE FUNCTION compat.text_le_numeric(a text, b numeric) RETURNS boolean
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT pg_catalog.numeric_le(a::pg_catalog.numeric, b) $$;
CREATE FUNCTION compat.numeric_le_text(a numeric, b text) RETURNS boolean
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT pg_catalog.numeric_le(a, b::pg_catalog.numeric) $$;
CREATE FUNCTION compat.text_gt_numeric(a text, b numeric) RETURNS boolean
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT pg_catalog.numeric_gt(a::pg_catalog.numeric, b) $$;
CREATE FUNCTION compat.numeric_gt_text(a numeric, b text) RETURNS boolean
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT pg_catalog.numeric_gt(a, b::pg_catalog.numeric) $$;
CREATE FUNCTION compat.text_ge_numeric(a text, b numeric) RETURNS boolean
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT pg_catalog.numeric_ge(a::pg_catalog.numeric, b) $$;
CREATE FUNCTION compat.numeric_ge_text(a numeric, b text) RETURNS boolean
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT pg_catalog.numeric_ge(a, b::pg_catalog.numeric) $$;

CREATE OPERATOR compat.= (LEFTARG = text, RIGHTARG = numeric, FUNCTION = compat.text_eq_numeric,
  COMMUTATOR = OPERATOR(compat.=), NEGATOR = OPERATOR(compat.<>));
CREATE OPERATOR compat.= (LEFTARG = numeric, RIGHTARG = text, FUNCTION = compat.numeric_eq_text,
  COMMUTATOR = OPERATOR(compat.=), NEGATOR = OPERATOR(compat.<>));
CREATE OPERATOR compat.<> (LEFTARG = text, RIGHTARG = numeric, FUNCTION = compat.text_ne_numeric,
  COMMUTATOR = OPERATOR(compat.<>), NEGATOR = OPERATOR(compat.=));
CREATE OPERATOR compat.<> (LEFTARG = numeric, RIGHTARG = text, FUNCTION = compat.numeric_ne_text,
  COMMUTATOR = OPERATOR(compat.<>), NEGATOR = OPERATOR(compat.=));
CREATE OPERATOR compat.< (LEFTARG = text, RIGHTARG = numeric, FUNCTION = compat.text_lt_numeric,
  COMMUTATOR = OPERATOR(compat.>), NEGATOR = OPERATOR(compat.>=));
CREATE OPERATOR compat.< (LEFTARG = numeric, RIGHTARG = text, FUNCTION = compat.numeric_lt_text,
  COMMUTATOR = OPERATOR(compat.>), NEGATOR = OPERATOR(compat.>=));
CREATE OPERATOR compat.<= (LEFTARG = text, RIGHTARG = numeric, FUNCTION = compat.text_le_numeric,
  COMMUTATOR = OPERATOR(compat.>=), NEGATOR = OPERATOR(compat.>));
CREATE OPERATOR compat.<= (LEFTARG = numeric, RIGHTARG = text, FUNCTION = compat.numeric_le_text,
  COMMUTATOR = OPERATOR(compat.>=), NEGATOR = OPERATOR(compat.>));
CREATE OPERATOR compat.> (LEFTARG = text, RIGHTARG = numeric, FUNCTION = compat.text_gt_numeric,
  COMMUTATOR = OPERATOR(compat.<), NEGATOR = OPERATOR(compat.<=));
CREATE OPERATOR compat.> (LEFTARG = numeric, RIGHTARG = text, FUNCTION = compat.numeric_gt_text,
  COMMUTATOR = OPERATOR(compat.<), NEGATOR = OPERATOR(compat.<=));
CREATE OPERATOR compat.>= (LEFTARG = text, RIGHTARG = numeric, FUNCTION = compat.text_ge_numeric,
  COMMUTATOR = OPERATOR(compat.<=), NEGATOR = OPERATOR(compat.<));
CREATE OPERATOR compat.>= (LEFTARG = numeric, RIGHTARG = text, FUNCTION = compat.numeric_ge_text,
  COMMUTATOR = OPERATOR(compat.<=), NEGATOR = OPERATOR(compat.<));

-- SUBSTR with a position (and length) held in a text column: SubStr(ZTYP, ZNSEM, 1).
CREATE FUNCTION compat.substr(str text, pos text, len numeric) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT oracle.substr(str, pos::pg_catalog.numeric, len) $$;
CREATE FUNCTION compat.substr(str text, pos text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT oracle.substr(str, pos::pg_catalog.numeric) $$;

GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA compat TO lumo_users;

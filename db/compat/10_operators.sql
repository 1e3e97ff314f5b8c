-- Operators that give Oracle's answers. They live in schema compat, which stands before pg_catalog on
-- every session's search_path, so an operator here wins over pg_catalog's one of the same signature.
-- Their bodies call pg_catalog functions by name: an operator would otherwise find itself again.

-- Concatenation ignores a NULL operand, as Oracle's does ('' is NULL there); NULL || NULL is NULL.
CREATE FUNCTION compat.concat_text(a text, b text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT CASE WHEN a IS NULL THEN b WHEN b IS NULL THEN a ELSE pg_catalog.textcat(a, b) END $$;
CREATE OPERATOR compat.|| (LEFTARG = text, RIGHTARG = text, FUNCTION = compat.concat_text);

-- A value as Oracle writes it into text: a number without the trailing zeros of its scale
-- (2 * 1.5 is "3"), anything else in its PostgreSQL text form.
CREATE FUNCTION compat.as_text(v anynonarray) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE AS
$$ SELECT CASE WHEN pg_catalog.pg_typeof(v) = 'numeric'::pg_catalog.regtype
               THEN pg_catalog.trim_scale(v::text::numeric)::text ELSE v::text END $$;

CREATE FUNCTION compat.concat_text_any(a text, b anynonarray) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE AS
$$ SELECT compat.concat_text(a, compat.as_text(b)) $$;
CREATE OPERATOR compat.|| (LEFTARG = text, RIGHTARG = anynonarray, FUNCTION = compat.concat_text_any);

CREATE FUNCTION compat.concat_any_text(a anynonarray, b text) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE AS
$$ SELECT compat.concat_text(compat.as_text(a), b) $$;
CREATE OPERATOR compat.|| (LEFTARG = anynonarray, RIGHTARG = text, FUNCTION = compat.concat_any_text);

-- Day arithmetic on date-times: date + n and date - n move by n days (fractions are parts of a day),
-- date - date is the difference in days. Integer and numeric forms both exist: with only one of
-- them, "timestamp - 1" would be ambiguous against the other built-in candidates.
CREATE FUNCTION compat.ts_plus_days(t timestamp, d numeric) RETURNS timestamp
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT pg_catalog.timestamp_pl_interval(t, pg_catalog.make_interval(secs => (d * 86400)::double precision)) $$;
CREATE FUNCTION compat.days_plus_ts(d numeric, t timestamp) RETURNS timestamp
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT compat.ts_plus_days(t, d) $$;
CREATE FUNCTION compat.ts_minus_days(t timestamp, d numeric) RETURNS timestamp
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT compat.ts_plus_days(t, -d) $$;
CREATE FUNCTION compat.ts_plus_idays(t timestamp, d integer) RETURNS timestamp
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT compat.ts_plus_days(t, d::numeric) $$;
CREATE FUNCTION compat.idays_plus_ts(d integer, t timestamp) RETURNS timestamp
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT compat.ts_plus_days(t, d::numeric) $$;
CREATE FUNCTION compat.ts_minus_idays(t timestamp, d integer) RETURNS timestamp
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT compat.ts_plus_days(t, (-d)::numeric) $$;
CREATE FUNCTION compat.ts_diff_days(a timestamp, b timestamp) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT pg_catalog.trim_scale(pg_catalog.extract('epoch', pg_catalog.timestamp_mi(a, b)) / 86400) $$;

CREATE OPERATOR compat.+ (LEFTARG = timestamp, RIGHTARG = numeric, FUNCTION = compat.ts_plus_days);
CREATE OPERATOR compat.+ (LEFTARG = numeric, RIGHTARG = timestamp, FUNCTION = compat.days_plus_ts);
CREATE OPERATOR compat.- (LEFTARG = timestamp, RIGHTARG = numeric, FUNCTION = compat.ts_minus_days);
CREATE OPERATOR compat.+ (LEFTARG = timestamp, RIGHTARG = integer, FUNCTION = compat.ts_plus_idays);
CREATE OPERATOR compat.+ (LEFTARG = integer, RIGHTARG = timestamp, FUNCTION = compat.idays_plus_ts);
CREATE OPERATOR compat.- (LEFTARG = timestamp, RIGHTARG = integer, FUNCTION = compat.ts_minus_idays);
CREATE OPERATOR compat.- (LEFTARG = timestamp, RIGHTARG = timestamp, FUNCTION = compat.ts_diff_days);

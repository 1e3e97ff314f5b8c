-- What translated PL/SQL blocks call: the collection methods that PostgreSQL arrays lack, and the
-- helper that declares a package's collection type the way the block translator expects it.
-- Collections are dense one-based arrays; a NULL (uninitialised) collection counts as empty.

-- x.EXTEND(n): n NULL elements appended.
CREATE FUNCTION compat.plsql_extend(a anycompatiblearray, n integer) RETURNS anycompatiblearray
LANGUAGE plpgsql IMMUTABLE AS
$$
DECLARE
  r a%TYPE := COALESCE(a, '{}');
BEGIN
  IF n IS NULL OR n <= 0 THEN
    RETURN r;
  END IF;
  -- Assigning past the end pads with NULLs; an empty array must first get its element 1, or the
  -- array would start at index n.
  IF pg_catalog.cardinality(r) = 0 THEN
    r := pg_catalog.array_append(r, NULL);
    n := n - 1;
  END IF;
  IF n > 0 THEN
    r[pg_catalog.array_upper(r, 1) + n] := NULL;
  END IF;
  RETURN r;
END
$$;

-- x.EXTEND(n, i): n copies of element i appended.
CREATE FUNCTION compat.plsql_extend(a anycompatiblearray, n integer, i integer) RETURNS anycompatiblearray
LANGUAGE plpgsql IMMUTABLE AS
$$
BEGIN
  IF i IS NULL OR i < 1 OR i > COALESCE(pg_catalog.cardinality(a), 0) THEN
    RAISE EXCEPTION 'ORA-06533: Subscript beyond count';
  END IF;
  IF n IS NULL OR n <= 0 THEN
    RETURN a;
  END IF;
  RETURN pg_catalog.array_cat(a, pg_catalog.array_fill(a[i], ARRAY[n]));
END
$$;

-- x.TRIM(n): the last n elements removed.
CREATE FUNCTION compat.plsql_trim(a anycompatiblearray, n integer) RETURNS anycompatiblearray
LANGUAGE plpgsql IMMUTABLE AS
$$
DECLARE
  c integer := COALESCE(pg_catalog.cardinality(a), 0);
BEGIN
  IF n IS NULL OR n < 0 OR n > c THEN
    RAISE EXCEPTION 'ORA-06533: Subscript beyond count';
  END IF;
  IF n = c THEN
    RETURN a[1:0];
  END IF;
  RETURN a[1:c - n];
END
$$;

-- x.EXISTS(i)
CREATE FUNCTION compat.plsql_exists(a anycompatiblearray, i integer) RETURNS boolean
LANGUAGE sql IMMUTABLE AS
$$ SELECT COALESCE(i BETWEEN pg_catalog.array_lower(a, 1) AND pg_catalog.array_upper(a, 1), false) $$;

-- Declares the collection type "name" of the package (schema) type_schema with elements of type
-- element: the domain "name$" over element[] and the constructor function name(...) returning it.
-- The constructor takes its elements in any type that converts to element, as Oracle's does:
-- name() is empty, name('12') of a number collection holds 12.
CREATE FUNCTION compat.plsql_collection_type(type_schema name, type_name name, element regtype) RETURNS void
LANGUAGE plpgsql AS
$$
DECLARE
  domain_name text := pg_catalog.format('%I.%I', type_schema, type_name || '$');
  ctor_name text := pg_catalog.format('%I.%I', type_schema, type_name);
BEGIN
  EXECUTE pg_catalog.format('CREATE DOMAIN %s AS %s[]', domain_name, element);
  EXECUTE pg_catalog.format(
    'CREATE FUNCTION %s(VARIADIC elements anycompatiblearray) RETURNS %s LANGUAGE sql IMMUTABLE '
    'AS $ctor$ SELECT elements::%s[]::%s $ctor$', ctor_name, domain_name, element, domain_name);
  EXECUTE pg_catalog.format(
    'CREATE FUNCTION %s() RETURNS %s LANGUAGE sql IMMUTABLE AS $ctor$ SELECT ''{}''::%s $ctor$',
    ctor_name, domain_name, domain_name);
END
$$;

GRANT EXECUTE ON FUNCTION compat.plsql_extend(anycompatiblearray, integer),
  compat.plsql_extend(anycompatiblearray, integer, integer), compat.plsql_trim(anycompatiblearray, integer),
  compat.plsql_exists(anycompatiblearray, integer) TO lumo_users;

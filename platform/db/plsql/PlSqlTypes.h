#pragma once
// How the program's PL/SQL meets PostgreSQL: the conventions the block translator (PlSqlBlock.h)
// relies on, which the study database's stand-in packages follow.
//
// Packages and routines
// - A package is a schema of the same name; its procedures and functions are PostgreSQL
//   procedures and functions of that schema (pkg_mailovani2.odesliMailSablonuPrijemcum is
//   pkg_mailovani2.odeslimailsablonuprijemcum). Standalone routines and types live in stdowner.
// - owner.package.member drops the owner, since every package lives in the one database:
//   stdowner.pckg_types.proc_varray is pckg_types.proc_varray. owner.routine stays as written.
// - A call statement becomes CALL, with positional and named ("=>") arguments as written. A PL/SQL
//   procedure must therefore be a PostgreSQL PROCEDURE (OUT and IN OUT parameters included); the
//   one exception is the supplied package dbms_output, which orafce provides as functions and
//   which the translator calls as such.
// - PostgreSQL picks a routine by its argument types and converts less than Oracle does, so the
//   stand-ins declare NUMBER parameters numeric (integer and decimal literals both fit),
//   PLS_INTEGER parameters integer, VARCHAR2 parameters varchar or text and DATE parameters
//   timestamp.
//
// Collection types
// - A collection type T of a package or of the schema (TABLE OF E, VARRAY(n) OF E, an index-by
//   table of E) is a domain named "T$" over E[] in the package's schema, together with a
//   constructor function T(...) returning it: T() is the empty collection, T(a, b) holds a and b,
//   whose arguments may be of any type that converts to E (Oracle converts '12' to a number).
//   The domain cannot be called T itself: PostgreSQL reads T('x') as a cast of 'x' to the type T.
//   compat.plsql_collection_type(schema, 'T', 'E') creates both.
// - A routine parameter of such a type is declared "T$" or E[]; each accepts the other.
// - A block variable of type T is declared "T$". Collections index from 1 and are dense arrays:
//   x(i) is x[i], x.COUNT the number of elements (0 for an uninitialised one), x.EXTEND(n) appends
//   n NULLs, x(x.COUNT + 1) := v appends v, x.FIRST / x.LAST the bounds, x.DELETE empties it.
// - Collection types declared inside the block (TYPE t IS TABLE OF E ...) are E[]; t(a, b) is the
//   array constructor ARRAY[a, b]::E[].
//
// Scalars declared in a block: VARCHAR2(n) varchar(n), CHAR(n) char(n), NUMBER(p,s) numeric(p,s),
// PLS_INTEGER / BINARY_INTEGER / INTEGER integer, FLOAT / BINARY_DOUBLE double precision, DATE
// timestamp(0), TIMESTAMP timestamp, CLOB text, BLOB / RAW bytea, BOOLEAN boolean.
//
// Binds become parameters of the translated code, typed by their DataType: String and Clob text,
// Integer integer, Float numeric, Date timestamp, Blob bytea, Boolean boolean, Unknown text; a
// PL/SQL table bind is an array of that type.

#include "platform/db/OraTypes.h"
#include "platform/db/plsql/PlSqlLexer.h"

#include <QString>

#include <optional>
#include <vector>

namespace ora::plsql {

// The PostgreSQL type of a bind.
QString bindType(DataType type, bool isTable);

// The PostgreSQL type of a built-in PL/SQL scalar type written in tokens [begin, end), or nullopt
// when the tokens name no built-in scalar type. Throws EDatabaseError for built-in types the
// translator does not run (cursor variables, intervals).
std::optional<QString> scalarType(const std::vector<Token>& tokens, int begin, int end);

// The PostgreSQL name of the package or schema type written as dotted names (one to three parts,
// normalised): the owner of a three-part name is dropped and the last part gets its "$".
QString userTypeName(const QStringList& parts);

}  // namespace ora::plsql

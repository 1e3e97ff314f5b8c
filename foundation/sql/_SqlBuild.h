#pragma once
// Builders of SQL-dialect text: literals from values, and the recurring conditions (the identifier
// condition of a student table, the validity range of a subject, the subject condition with its
// group letter, the accent-insensitive search condition). Every builder returns dialect text; the
// caller passes the finished statement through PrepareSql before it runs.
//
// A literal made from a value is written so that PrepareSql leaves the value as it is: it is
// shielded (ShieldLiteralText) against macro expansion, the ZAVINAC replacement and line splitting,
// and its double quotes are doubled. Whatever a value holds, it stays one literal.

#include "foundation/catalog/_FlistTB.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace lumo {

// Without Undo: every "@" becomes AtWord (when AtWord is not empty), then every QuoteChar is
// doubled. With Undo the reverse: every AtWord becomes "@", every doubled QuoteChar one.
QString EscapeText(const QString& text, const QString& atWord, QChar quoteChar, bool undo);

// The value as a dialect literal, also when it is empty: double quotes around it, its double quotes
// doubled, shielded.
QString DialectLiteral(const QString& value);
// The value as a literal between Quote characters (a double or a single quote), so that PrepareSql
// yields exactly the value: the quote characters that the dialect reads inside such a literal are
// doubled (inside double quotes the double quote; inside single quotes both quotes), and the rest is
// shielded. With AtWord, every "@" of the value is written as AtWord, unshielded: for texts that keep
// "@" for markers of their own and turn the word back into "@" once the markers are resolved
// (PrepareSql turns "ZAVINAC" into "@" as well).
QString QuotedLiteral(const QString& value, QChar quote, const QString& atWord = {});
// The same without the enclosing quotes: for a value put inside a literal that a text already opens.
QString QuotedLiteralBody(const QString& value, QChar quote, const QString& atWord = {});

// "NULL" for an empty value (or the one-character text of code 0); with Quote the value as a
// dialect literal; without Quote the value unchanged (the caller vouches that it is a number or an
// expression of its own).
QString SqlValue(const QString& value, bool quote = true);
// " is NULL" for an empty value; with Quote " = " and the literal; without Quote " = " + value.
QString SqlEqualsValue(const QString& value, bool quote = true);

// TO_DATE("dd.mm.yyyy hh:nn:ss","DD.MM.YYYY HH24:MI:SS"); "Null" for the zero date or no date.
QString SqlDateTime(const QDateTime& value);
// "dd.mm.yyyy" as a dialect literal; "Null" for the zero date or no date.
QString SqlDate(const QDate& value);
QString SqlDate(const QDateTime& value);
// The bare text dd.mm.yyyy; "Null" for the zero date or no date.
QString SqlDateOnly(const QDate& value);
QString SqlDateOnly(const QDateTime& value);
// "Null" for an empty text; otherwise the date before a blank at position 9 or later, written by
// SqlDate, or that part as a literal when it is not a date.
QString SqlDateFromText(const QString& text);
// " || "
QString ConcatOperator();

// Appends "where " and the identifier condition of the table (for HIST the study row, HTAB S, and
// the person row, HTAB O). An identifier that is not an integer is written as a literal, so that no
// id can add SQL of its own. A table without an identifier column is reported as "Chyba WHEREQ" and
// gets a condition that matches no row.
void StudentWhere(tCo table, QStringList& sql, const QString& id, const QString& personId = {});
// The identifier column of a student-related table ("HIDENT" for HIST); empty when it has none.
QString StudentIdColumn(tCo table);

// Prefix + " " + From + " <= " + year + " and " + To + " >= " + year, the year as a literal; for
// year 0 Prefix + " " + From + " is not Null".
QString ValidityRange(const QString& prefix, const QString& fromColumn, const QString& toColumn,
                      int year);
// The condition on POVINN rows: the code (as a literal), the group part of the group letter (C, M,
// P, Q, S; any other letter none) and the validity range of the year.
QString SubjectWhere(const QString& code, int year, QChar groupLetter);
// Appends one search condition to Sql: " where " first, then Joiner; Joiner becomes " and ".
// MatchKind "1" starts with, "2" contains, "R" equals (the value as a literal), "I" one of the list
// that the caller wrote as Value. Without Exact the comparison ignores case and accents.
void AddSearchCondition(const QString& column, const QString& value, QString& joiner, QString& sql,
                        QChar matchKind, bool exact);
// Trimmed; unless Exact also upper-cased and without diacritics.
QString NormalizeSearchText(const QString& value, bool exact);
// The column as a search compares it: bare with Exact, otherwise upper-cased without accents (at
// installation 67900 by translating the accented letters, elsewhere by the ASCII conversion).
QString SearchColumnExpression(const QString& column, bool exact);
// The value of a search as a bound LIKE pattern: NormalizeSearchText(Value, Exact) with every "\",
// "%" and "_" escaped by "\", followed by "%" (MatchKind "1", starts with) or also preceded by "%"
// (MatchKind "2", contains). The statement compares it with " LIKE :name escape "\"", so a value
// matches only itself, whatever it holds.
QString LikePattern(const QString& value, QChar matchKind, bool exact);
// The escape clause that goes with LikePattern, as dialect text.
inline constexpr char16_t kLikeEscape[] = u" escape \"\\\"";

// The accented letters and, at the same positions, their plain letters: the search at installation
// 67900 translates one into the other.
inline constexpr char16_t kAccentedLetters[] =
    u"ŠŚŤŽŹŁĄŞŻĽŔÁÂĂÄĹĆÇČÉĘËĚÍÎĎĐŃŇÓÔŐÖŘŮÚŰÜÝŢšśťžźłąşżľŕáâăäĺćçčéęëěíîďđńňóôőöřůúűüýţ";
inline constexpr char16_t kPlainLetters[] =
    u"SSTZZLASZLRAAAALCCCEEEEIIDDNNOOOORUUUUYTsstzzlaszlraaaalccceeeeiiddnnooooruuuuyt";

}  // namespace lumo

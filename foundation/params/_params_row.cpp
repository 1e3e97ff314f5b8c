/*
 * Turns one parameter row, a map from column to value, into a faculty's record, and also builds
 * the default record and a few field texts. ConvertParamsRow expands the field table into one
 * readParam call per entry, and the entry's rule selects at compile time how the cell is read.
 * Absent columns and values that do not fit go to a problem list shared through RowReader, and the
 * conversion carries on. Fields that need several columns, context or already loaded values follow
 * after the table pass. The same table, expanded with other macros, yields the default record and
 * the field list.
 */
#include "foundation/params/_params_row.h"

#include "foundation/util/_StrUtil.h"
#include "platform/db/OraTypes.h"
#include "platform/db/OraValue.h"

#include <QDir>

#include <limits>
#include <optional>
#include <type_traits>

using namespace Qt::StringLiterals;

namespace lumo {

namespace {

struct NoArg {};
struct DayNumber {
    int days;
};
struct FillAll {
    qint64 value;
};

bool isTextual(const QVariant& v)
{
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QChar
           || v.typeId() == QMetaType::QByteArray;
}

// An empty text counts as NULL, as it does in Oracle. Blanks are not trimmed here, so a text of
// one blank is a value.
bool isNullValue(const QVariant& v)
{
    return v.isNull() || (isTextual(v) && v.toString().isEmpty());
}

QString textOf(const QVariant& v) { return ora::VariantToString(v, ora::DataType::Unknown); }

// Must be asked before narrowing to a field's type, since the cast itself would wrap silently: 300
// does not fit quint8 and would become 44.
template <typename T>
bool fits(qint64 n)
{
    return n >= static_cast<qint64>(std::numeric_limits<T>::min())
           && n <= static_cast<qint64>(std::numeric_limits<T>::max());
}

// Reads the cells of one row and lists what does not fit.
class RowReader {
public:
    // Keeps references only, so the row and the problem list must outlive the reader.
    RowReader(const ParamsRow& row, QList<ParamsProblem>& problems) : row_(row), problems_(problems)
    {}

    // The value of the column; nullopt when the row lacks it (listed unless the column is
    // optional).
    std::optional<QVariant> cell(const char* field, const QString& column, bool optional)
    {
        // Absence is tested apart from NULL: a NULL column is present and comes back as a null
        // variant, while only an absent one can be listed as missing.
        if (!row_.Has(column)) {
            if (!optional)
                problems_.append({QString::fromLatin1(field), column, QString(), true});
            return std::nullopt;
        }
        return row_.Value(column);
    }

    void bad(const char* field, const QString& column, const QVariant& value)
    {
        // Only records the problem; the caller has already given the field its default and must
        // return without assigning the value.
        problems_.append({QString::fromLatin1(field), column, textOf(value), false});
    }

private:
    const ParamsRow& row_;
    QList<ParamsProblem>& problems_;
};

// The integer value of a cell, as the column's integer reading gives it; nullopt when it is none.
std::optional<qint64> integerOf(const QVariant& v)
{
    // The conversion reports an unreadable value by an exception; turning it into nullopt lets one
    // bad cell be listed without ending the whole row. Callers sort out NULL first, so that it is
    // not reported as bad.
    try {
        return ora::VariantToLargeInt(v);
    } catch (const ora::EDatabaseError&) {
        return std::nullopt;
    }
}

// The rules that fill a bool. They share one branch of readParam, which starts from false; a new
// flag rule has to be added here and given its own comparison there.
template <ParamRule R>
constexpr bool isFlagRule =
    R == ParamRule::FlagA || R == ParamRule::OptFlagA || R == ParamRule::FlagT
    || R == ParamRule::Flag1 || R == ParamRule::FlagInt1 || R == ParamRule::FlagPositive
    || R == ParamRule::FlagBool || R == ParamRule::Is || R == ParamRule::NotEmpty
    || R == ParamRule::IsNull;

// One field by its rule. The rule and the field's type are checked when the table is compiled.
template <ParamRule R, typename T, typename A>
void readParam(RowReader& in, T& out, const char* field, const QString& column, const A& arg)
{
    // Nothing is read for these rules, so the field keeps what it had; the static check refuses a
    // table entry that gives them an argument.
    if constexpr (R == ParamRule::Special || R == ParamRule::SideQuery || R == ParamRule::Fixed) {
        static_assert(std::is_same_v<A, NoArg>);
        (void)in, (void)out, (void)field, (void)column, (void)arg;
    } else if constexpr (R == ParamRule::Number) {
        static_assert(std::is_integral_v<T> && std::is_integral_v<A>);
        // The argument may come from another field of a wider type, so it is checked as well; one
        // that does not fit this field is replaced by 0.
        const qint64 fallback = fits<T>(arg) ? static_cast<qint64>(arg) : 0;
        out = static_cast<T>(fallback);
        const auto v = in.cell(field, column, false);
        if (!v)
            return;
        bool ok = false;
        // For a quint8 field with argument 5, " 12 " gives 12, "abc" and "12.5" give 5 without a
        // problem, and "300" gives 5 with a problem listed.
        const qint64 n = textOf(*v).trimmed().toLongLong(&ok, 10);
        if (!ok)
            return;  // not an integer (NULL included): the fallback
        if (!fits<T>(n)) {
            in.bad(field, column, *v);
            return;
        }
        out = static_cast<T>(n);
    } else if constexpr (R == ParamRule::Integer || R == ParamRule::OptInteger) {
        static_assert(std::is_same_v<T, qint32> && std::is_same_v<A, NoArg>);
        out = 0;
        const auto v = in.cell(field, column, R == ParamRule::OptInteger);
        // NULL leaves here as 0 without a problem; only a value that is present but unreadable or
        // too large for 32 bits is listed.
        if (!v || isNullValue(*v))
            return;
        const std::optional<qint64> n = integerOf(*v);
        if (!n || !fits<T>(*n)) {
            in.bad(field, column, *v);
            return;
        }
        out = static_cast<T>(*n);
    } else if constexpr (isFlagRule<R>) {
        static_assert(std::is_same_v<T, bool>);
        static_assert(std::is_same_v<A, NoArg> == (R != ParamRule::Is));
        // Set before the cell is read, so that each early return below, and a failed conversion,
        // leaves the flag off.
        out = false;
        const auto v = in.cell(field, column, R == ParamRule::OptFlagA);
        if (!v)
            return;
        if constexpr (R == ParamRule::FlagA || R == ParamRule::OptFlagA) {
            // The comparison is exact: "a" or "A " does not switch the flag on.
            out = textOf(*v) == u"A"_s;
        } else if constexpr (R == ParamRule::FlagT) {
            out = textOf(*v) == u"T"_s;
        } else if constexpr (R == ParamRule::Flag1) {
            out = textOf(*v) == u"1"_s;
        } else if constexpr (R == ParamRule::Is) {
            out = textOf(*v) == QStringView(arg);
        } else if constexpr (R == ParamRule::NotEmpty) {
            out = !textOf(*v).isEmpty();
        } else if constexpr (R == ParamRule::IsNull) {
            out = isNullValue(*v);
        } else if constexpr (R == ParamRule::FlagInt1 || R == ParamRule::FlagPositive) {
            // NULL is an ordinary "off" and must not reach the conversion below, whose failure
            // would be listed as a problem.
            if (isNullValue(*v))
                return;
            const std::optional<qint64> n = integerOf(*v);
            if (!n) {
                in.bad(field, column, *v);
                return;
            }
            // The value 2 is true for FlagPositive and false for FlagInt1.
            out = R == ParamRule::FlagInt1 ? *n == 1 : *n > 0;
        } else {
            try {
                // If the conversion throws, the assignment does not take place and the false set
                // above stands.
                out = ora::VariantToBoolean(*v);
            } catch (const ora::EDatabaseError&) {
                in.bad(field, column, *v);
            }
        }
    } else if constexpr (R == ParamRule::Date) {
        static_assert(std::is_same_v<T, QDateTime> && std::is_same_v<A, NoArg>);
        out = ZeroDateTime();
        const auto v = in.cell(field, column, false);
        if (!v)
            return;
        // A value can fail in two ways, by an exception or by an invalid date-time; both are
        // listed and leave the zero date-time.
        try {
            const QDateTime dt = ora::VariantToDateTime(*v);
            if (dt.isValid())
                out = dt;
            else
                in.bad(field, column, *v);
        } catch (const ora::EDatabaseError&) {
            in.bad(field, column, *v);
        }
    } else if constexpr (R == ParamRule::DateText) {
        static_assert(std::is_same_v<T, QString> && std::is_same_v<A, NoArg>);
        out.clear();
        // Read through the Date rule into a local, so problems are listed under this text field's
        // name. The zero date-time means "no date" and leaves the text empty.
        QDateTime date;
        readParam<ParamRule::Date>(in, date, field, column, NoArg{});
        if (!IsZeroDateTime(date))
            out = date.toString(u"dd.MM.yyyy"_s);
    } else if constexpr (R == ParamRule::Char) {
        static_assert(std::is_same_v<T, QChar>);
        QChar empty;
        // Without an argument the default is QChar(), character 0; with one it is the first
        // character of the literal.
        if constexpr (!std::is_same_v<A, NoArg>)
            empty = QChar(arg[0]);
        out = empty;
        const auto v = in.cell(field, column, false);
        if (!v)
            return;
        const QString text = textOf(*v);
        if (!text.isEmpty())
            out = text.at(0);
    } else if constexpr (R == ParamRule::Text || R == ParamRule::Upper) {
        static_assert(std::is_same_v<T, QString> && std::is_same_v<A, NoArg>);
        out.clear();
        const auto v = in.cell(field, column, false);
        if (!v)
            return;
        out = R == ParamRule::Upper ? textOf(*v).toUpper() : textOf(*v);
    } else if constexpr (R == ParamRule::Real) {
        static_assert(std::is_same_v<T, double> && std::is_same_v<A, NoArg>);
        out = 0;
        const auto v = in.cell(field, column, false);
        if (!v || isNullValue(*v))
            return;
        // Numbers are taken directly, and only texts pass through the program's number format.
        // Under this rule a text that is no number gives 0 and is not listed, unlike under
        // RealIfSet.
        const ora::DataType type = ora::DataTypeOfVariant(*v);
        if (type == ora::DataType::Integer || type == ora::DataType::Float)
            out = v->toDouble();
        else if (isTextual(*v))
            out = TextToFloat(v->toString());  // the program's decimal separator; 0 when none
    } else if constexpr (R == ParamRule::RealIfSet) {
        static_assert(std::is_same_v<T, double> && std::is_same_v<A, NoArg>);
        // This rule does not reset the field first, unlike the others that read a cell. The caller
        // must pass one that already holds the value wanted for NULL or for a failed conversion.
        const auto v = in.cell(field, column, false);
        if (!v || isNullValue(*v))
            return;
        try {
            out = ora::VariantToFloat(*v);
        } catch (const ora::EDatabaseError&) {
            in.bad(field, column, *v);
        }
    } else {
        // Number was handled above, so the condition is false here and a rule without a branch
        // stops the build instead of leaving its field unread.
        static_assert(R == ParamRule::Number, "a rule without a reading");
    }
}

template <typename T>
void assignStandIn(T&, NoArg)
{}

template <typename T, typename V>
void assignStandIn(T& field, const V& value)
{
    if constexpr (std::is_same_v<V, DayNumber>) {
        static_assert(std::is_same_v<T, QDateTime>);
        field = ZeroDateTime().addDays(value.days);
    } else if constexpr (std::is_same_v<V, FillAll>) {
        // The element type is taken from the array's first element, so the value is narrowed to
        // exactly what fill expects.
        field.fill(static_cast<std::remove_cvref_t<decltype(field[T::kFirst])>>(value.value));
    } else if constexpr (std::is_same_v<T, QString>) {
        field = QString::fromUtf16(value);
    } else if constexpr (std::is_same_v<T, QChar>) {
        field = QChar(value);
    } else {
        static_assert(std::is_arithmetic_v<T> && std::is_arithmetic_v<V>);
        field = static_cast<T>(value);
    }
}

// Builds the name of a numbered column without leading zeros: "PAUZK", 3 and "NAZ" give PAUZK3NAZ.
QString numbered(const char* prefix, int i, const char* suffix = "")
{
    return QString::fromLatin1(prefix) + QString::number(i) + QString::fromLatin1(suffix);
}

// Calling an unset std::function would throw, so an unset lookup answers with an empty text, just
// like an unknown code.
QString lookup(const std::function<QString(const QString&)>& fn, const QString& code)
{
    return fn ? fn(code) : QString();
}

}  // namespace

// --- ParamsRow
// -------------------------------------------------------------------------------------

ParamsRow::ParamsRow(std::initializer_list<std::pair<QString, QVariant>> values)
{
    for (const auto& [column, value] : values)
        Set(column, value);
}

void ParamsRow::Set(const QString& column, const QVariant& value)
{
    // Has and Value fold the name in the same way, so all three must change together. Setting a
    // column again replaces its value.
    values_.insert(column.toUpper(), value);
}

bool ParamsRow::Has(const QString& column) const { return values_.contains(column.toUpper()); }

QVariant ParamsRow::Value(const QString& column) const { return values_.value(column.toUpper()); }

QString ParamsRow::Text(const QString& column) const { return textOf(Value(column)); }

QString ParamsProblem::Message(const QString& facultyCode) const
{
    if (missingColumn)
        return u"Nepodařilo se načíst Parametry: fakulta "_s + facultyCode + u", chybí sloupec "_s
               + column;
    return u"Parametry fakulty "_s + facultyCode + u": hodnota \""_s + value + u"\" sloupce "_s
           + column + u" se nevejde do "_s + field + u", platí výchozí hodnota"_s;
}

bool ParamsRowResult::HasMissingColumns() const
{
    // Values that merely did not fit do not count, since the record is still usable with their
    // defaults.
    for (const ParamsProblem& problem : problems) {
        if (problem.missingColumn)
            return true;
    }
    return false;
}

// --- the conversion ------------------------------------------------------------------------------

ParamsRowResult ConvertParamsRow(const ParamsRow& row, const ParamsRowContext& context)
{
    ParamsRowResult result;
    TParamsF& p = result.params;
    // The reader writes straight into the result's list, so problems of the table pass and of the
    // special cases end up together in reading order.
    RowReader in(row, result.problems);

// Helpers for the argument column of the field table. SAME and NEXT read another field of this
// record at the moment of the call, so that field must stand earlier in the table; if it holds 7,
// NEXT gives 8. The casts give integer arguments one type, qint64.
#define K(n) static_cast<qint64>(n)
#define SAME(f) static_cast<qint64>(p.f)
#define NEXT(f) (static_cast<qint64>(p.f) + 1)
#define TXT(s) s
#define NO                                                                                         \
    NoArg {}
#define LUMO_PARAM(type, field, column, rule, argument, standIn)                                   \
    readParam<ParamRule::rule>(in, p.field, #field, QStringLiteral(column), argument);
#include "foundation/params/_params_fields.h"
#undef LUMO_PARAM
#undef NO
#undef TXT
#undef NEXT
#undef SAME
#undef K

    // the years a student had to fulfil: the current year's first semester and the whole year
    p.pmSplnilSkr1 = p.pmAktSkr;
    p.pmSplnilSem1 = 1;
    p.pmSplnilSkr2 = p.pmAktSkr;
    p.pmSplnilSem2 = 0;

    qint32 credits = 0;
    // Read into a wider local first, because the range check has to see the value before it is
    // narrowed to quint8.
    readParam<ParamRule::Integer>(in, credits, "pmPocetZapocet", u"PAPOCETZAPOCET"_s, NoArg{});
    const int cap = context.creditCountCap5 ? 5 : 3;
    // A number outside 1 to the cap becomes 1 and is not cut to the cap: with cap 3, a 4 gives 1;
    // with cap 5 it stays 4. NULL reads as 0 and so gives 1 too.
    p.pmPocetZapocet = static_cast<quint8>(credits < 1 || credits > cap ? 1 : credits);

    const QDate today = context.today.isValid() ? context.today : QDate::currentDate();
    // One value for both deadlines, at midnight. It replaces the zero date-time, which would
    // otherwise read as a deadline long past.
    const QDateTime farAhead(today.addDays(700), QTime(0, 0));
    readParam<ParamRule::Date>(in, p.uchD90, "uchD90", u"PAUCHD90"_s, NoArg{});
    if (IsZeroDateTime(p.uchD90))
        p.uchD90 = farAhead;
    readParam<ParamRule::Date>(in, p.uchDPodklady, "uchDPodklady", u"PAUCHDPODKLADY"_s, NoArg{});
    if (IsZeroDateTime(p.uchDPodklady))
        p.uchDPodklady = farAhead;

    // The arrays are indexed from 1, in step with the numbers in the column names.
    for (int i = 1; i <= 8; ++i) {
        readParam<ParamRule::Text>(in, p.uchNZk[i], "uchNZk", numbered("PAUCHNZK", i), NoArg{});
        readParam<ParamRule::Text>(in, p.uchUZkNaz[i], "uchUZkNaz", numbered("PAUZK", i, "NAZ"),
                                   NoArg{});
    }
    for (int i = 1; i <= 20; ++i) {
        // These columns have two digits, unlike the other numbered ones: PARID01 to PARID20.
        const QString column = u"PARID"_s + QString::number(i).rightJustified(2, u'0');
        readParam<ParamRule::Integer>(in, p.pmRid[i], "pmRid", column, NoArg{});
    }
    for (int i = 1; i <= 10; ++i)
        readParam<ParamRule::Text>(in, p.pmStudSl[i], "pmStudSl", numbered("PASTIP", i), NoArg{});

    // The digit grades have fixed coefficients that no column changes: 1 to 4 count as their own
    // value, 5 to 9 as 0.
    for (char16_t c = u'1'; c <= u'4'; ++c)
        p.pmZkPrepocetStip[QChar(c)] = c - u'0';
    for (char16_t c = u'5'; c <= u'9'; ++c)
        p.pmZkPrepocetStip[QChar(c)] = 0;
    for (char16_t c = u'A'; c <= u'F'; ++c) {
        const QString letter(QChar{c});
        double& coefficient = p.pmZkPrepocetStip[QChar(c)];
        readParam<ParamRule::RealIfSet>(in, coefficient, "pmZkPrepocetStip",
                                        u"PAPROSTIP"_s + letter, NoArg{});
        // NULL, an unreadable value and a stored 0 all end up here as 0, so the code list decides
        // in each case. Its answer is text and is read in the program's number format.
        if (coefficient == 0)
            coefficient = TextToFloat(lookup(context.gradeCoefficient, letter));
        QString& name = p.pmZkPrepocetNazev[QChar(c)];
        readParam<ParamRule::Text>(in, name, "pmZkPrepocetNazev", u"PA"_s + letter + u"NAZEV"_s,
                                   NoArg{});
        // The faculty's own name goes first; the code list fills in only where the column is
        // empty.
        if (name.isEmpty())
            name = lookup(context.gradeName, letter);
        QString& english = p.pmZkPrepocetANazev[QChar(c)];
        readParam<ParamRule::Text>(in, english, "pmZkPrepocetANazev",
                                   u"PA"_s + letter + u"ANAZEV"_s, NoArg{});
        if (english.isEmpty())
            english = lookup(context.gradeNameEnglish, letter);
    }

    // "0" is the configuration's "no year"; a year is kept as it is
    readParam<ParamRule::Text>(in, p.pmRokZapocetNP, "pmRokZapocetNP", u"ROKZAPOCETNP"_s, NoArg{});
    // Only the exact text "0" is replaced; a NULL column leaves the field empty.
    if (p.pmRokZapocetNP == u"0"_s)
        p.pmRokZapocetNP = u"9999"_s;

    readParam<ParamRule::Text>(in, p.pmExtGenerator, "pmExtGenerator", u"PAEXTGENERATOR"_s,
                               NoArg{});
    // QDir::filePath joins a relative path to the program's folder and returns an absolute one
    // unchanged.
    if (!p.pmExtGenerator.isEmpty() && !context.programDir.isEmpty())
        p.pmExtGenerator = QDir(context.programDir).filePath(p.pmExtGenerator);

    return result;
}

quint16 EnrolmentYearFromRow(const ParamsRow& row)
{
    // The order of the columns is their priority. An absent, empty or non-numeric column, or a
    // number outside 0 to 65535, passes the question to the next one.
    for (const QString& column : {u"PAPAVSKR"_s, u"PANOVEZKSKR"_s, u"PAAKTSKR"_s}) {
        bool ok = false;
        const qint64 year = row.Text(column).trimmed().toLongLong(&ok, 10);
        if (ok && fits<quint16>(year))
            return static_cast<quint16>(year);
    }
    return 2000;
}

TParamsF DefaultParamsRecord()
{
    TParamsF r;
#define NO                                                                                         \
    NoArg {}
#define DAY(n)                                                                                     \
    DayNumber { n }
#define ALL(v)                                                                                     \
    FillAll { v }
#define LUMO_PARAM(type, field, column, rule, argument, standIn) assignStandIn(r.field, standIn);
#include "foundation/params/_params_fields.h"
#undef LUMO_PARAM
#undef ALL
#undef DAY
#undef NO
    return r;
}

// --- side queries
// ----------------------------------------------------------------------------------

QString AttachmentTypesText(const QStringList& values)
{
    QStringList quoted;
    // Empty values are skipped before joining, so no empty pair of quotes appears: pdf, an empty
    // text and doc give "pdf","doc".
    for (const QString& value : values) {
        if (!value.isEmpty())
            quoted.append(u'"' + value + u'"');
    }
    return quoted.join(u',');
}

QString SecondSupervisorsText(const QStringList& levels)
{
    // Without this return an empty list would give "**" instead of an empty text. Levels 1 and 10
    // give *1*10*, so each level stands between two stars.
    if (levels.isEmpty())
        return {};
    return u'*' + levels.join(u'*') + u'*';
}

void ApplyIdentityRegisterSync(TParamsF& params, const ParamsRow& registerRow)
{
    // An absent or NULL column reads as an empty text and so switches its flag off; all four flags
    // are overwritten on every call.
    const auto on = [&](const char* column) {
        return registerRow.Text(QString::fromLatin1(column)) == u"1"_s;
    };
    params.pmSyncOsob = on("SYNCHRONIZOVAT_OSOBNI_UDAJE");
    params.pmSyncMail = on("PREPSAT_EMAIL");
    params.pmSyncUcit = on("SYNCHRONIZOVAT_UCITNUM");
    params.pmSyncExter = on("SYNCHRONIZOVAT_PRIZNAK_EXTERNI");
}

// --- the field table
// ---------------------------------------------------------------------------------

const std::vector<ParamFieldInfo>& ParamFieldTable()
{
    // Built once, on the first call, and then shared; the entries point to string literals, which
    // last as long as the program.
    static const std::vector<ParamFieldInfo> table = {
#define LUMO_PARAM(type, field, column, rule, argument, standIn) {#field, column, ParamRule::rule},
#include "foundation/params/_params_fields.h"
#undef LUMO_PARAM
    };
    return table;
}

QStringList SpecialParamColumns()
{
    // Has to name the same columns, in the same order, as the special cases in ConvertParamsRow
    // read them; a column added there must be added here too.
    QStringList columns{u"PAPOCETZAPOCET"_s, u"PAUCHD90"_s, u"PAUCHDPODKLADY"_s};
    for (int i = 1; i <= 8; ++i)
        columns << numbered("PAUCHNZK", i) << numbered("PAUZK", i, "NAZ");
    for (int i = 1; i <= 20; ++i)
        columns << u"PARID"_s + QString::number(i).rightJustified(2, u'0');
    for (int i = 1; i <= 10; ++i)
        columns << numbered("PASTIP", i);
    for (char16_t c = u'A'; c <= u'F'; ++c) {
        const QString letter(QChar{c});
        columns << u"PAPROSTIP"_s + letter << u"PA"_s + letter + u"NAZEV"_s
                << u"PA"_s + letter + u"ANAZEV"_s;
    }
    columns << u"ROKZAPOCETNP"_s << u"PAEXTGENERATOR"_s;
    return columns;
}

}  // namespace lumo

/*
 * Decodes a period and an average kind, writes the SQL text that selects the exam records, and
 * sums the rows into a whole number, 100 times the average grade. AverageFormOf turns the kind
 * into a form that AverageStatement uses to filter rows and AverageSum uses to weigh and count
 * them, so both must get the same form, faculty and site. AverageSum keeps the running sums: add
 * is called once per row, then result divides and rounds. For the database's own average only a
 * condition text and a year of study are prepared here, and no row is summed.
 */
#include "engine/averages/Averages.h"

#include "engine/core/EngineText.h"

#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/session/_Conn.h"
#include "foundation/sql/_SqlBuild.h"
#include "foundation/util/_PROC_text.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace lumo::engine {

using namespace Qt::StringLiterals;

namespace {

// Faculties whose averages use the whole scale "1" to "4" and "A" to "F" under every kind.
const QString kWideScaleFaculties = QStringLiteral("*11150*11160*11230*11260*11310*11410*");

// This and the next condition split the records by Ztyp. A record whose Ztyp is NULL meets neither
// of them, because SQL treats a comparison with NULL as not true.
const QString kNoStateExamParts = QStringLiteral(R"(and not(Ztyp in ("1","D","I","M")))");
const QString kStateExamPartsOnly = QStringLiteral(R"(and (Ztyp in ("1","D","I","M")))");

// One failed attempt counts as the grade 4.00, on the same hundredfold scale that GradeValue
// returns.
constexpr qint64 kFailedAttempt = 400;

bool IsWideScaleFaculty(const QString& faculty) { return InStarList(faculty, kWideScaleFaculties); }

// Empty text gives the null character, which lies below "0": GradeCountsInAverage then refuses it
// as a grade and EarlierAttempts reads it as no earlier attempt.
QChar FirstChar(const QString& text) { return text.isEmpty() ? QChar() : text.at(0); }

// The attempts before the one the row records: the attempt digit minus 1, 0 for anything else.
qint64 EarlierAttempts(QChar attemptChar)
{
    if (attemptChar < u'0' || attemptChar > u'9')
        return 0;
    // "3" gives 2 and "1" gives 0; the lower bound keeps "0" from giving -1.
    return std::max<qint64>(0, attemptChar.unicode() - u'0' - 1);
}

// For these kinds an exam enters the sums multiplied by its weight; for the others each exam
// counts once, whatever its credits.
bool IsWeightedKind(quint16 kind) { return kind == 14 || kind == 143 || kind == 144; }

}  // namespace

// --- the period ---------------------------------------------------------------------------------------

AveragePeriod AveragePeriodOf(quint16 period)
{
    AveragePeriod p;
    if (period == 0)
        return p;
    if (period <= 20) {
        p.kind = AveragePeriod::Kind::YearOfStudy;
        p.year = period;
        return p;
    }
    // 111 becomes "11", year 1 and semester 1; 212 becomes "112", year 11 and semester 2.
    // Splitting off only the last digit is what lets the year have two digits.
    if (period >= 111 && period <= 212) {
        const QString digits = QString::number(period - 100);
        p.kind = AveragePeriod::Kind::YearAndSemester;
        p.year = digits.left(digits.size() - 1).toInt();
        p.semester = digits.right(1).toInt();
        return p;
    }
    const QString digits = QString::number(period);
    p.kind = AveragePeriod::Kind::AcademicYear;
    p.year = digits.left(4).toInt();
    // 20231 gives the year 2023 and semester 1; 2023 leaves the semester unset, so no semester
    // condition is written.
    if (digits.size() > 4)
        p.semester = digits.mid(4, 1).toInt();
    return p;
}

// --- where the average is computed --------------------------------------------------------------------

AverageSite AverageSite::Current()
{
    AverageSite site;
    site.installationCode = InstallationCode;
    site.currentFaculty = CurrentFaculty;
    // Without a parameter record the year stays 0, so the rule of AverageFormOf that asks for 2018
    // cannot hold.
    if (const TParamsF* p = FacultyParams(CurrentFaculty))
        site.currentFacultyYear = p->pmAktSkr;
    site.today = QDate::currentDate();
    return site;
}

AverageForm AverageFormOf(quint16 kind, const AverageSite& site)
{
    AverageForm form;
    if (kind >= 2000) {
        const QString digits = QString::number(kind);
        form.composed = true;
        form.includeRecognised = kind < 3000;
        form.d2 = digits.at(1);
        form.d3 = digits.at(2);
        form.d4 = digits.at(3);
        // A third digit other than 0 selects the unweighted kind 42. Otherwise the fourth digit
        // decides between the weighted kinds: 2010 gives 42, 2002 gives 144, 2000 and 2001 give
        // 143.
        form.workingKind = form.d3 != u'0' ? 42 : (form.d4 != u'2' ? 143 : 144);
        return form;
    }
    // The fixed kinds are a leftover that only these places still compute.
    form.allowed = (site.installationCode == u"94000" && (kind == 41 || kind == 142))
                   || site.installationCode == u"22000"
                   || (site.currentFaculty == u"11130" && site.currentFacultyYear == 2018);
    // Makes AverageStatement keep only records with ZSplCelk "S". A letter cannot be mistaken for
    // a digit of a composed kind.
    if (site.installationCode == u"94000")
        form.d2 = u'c';
    // A fixed kind is its own working kind, so AddAverageKindConditions and AddGradeToAverage
    // switch on it directly.
    form.workingKind = kind;
    return form;
}

// --- the database's average ---------------------------------------------------------------------------

namespace {

// A date and time as the program writes it: the date, and the time unless it is midnight.
QString ProgramDateTime(const QDateTime& value)
{
    const QString dateFormat =
        ShortDateFormat.isEmpty() ? QStringLiteral("dd.MM.yyyy") : ShortDateFormat;
    const QString timeFormat =
        LongTimeFormat.isEmpty() ? QStringLiteral("hh:mm:ss") : LongTimeFormat;
    QString text = value.date().toString(dateFormat);
    if (value.time() != QTime(0, 0))
        text += u' ' + value.time().toString(timeFormat);
    return text;
}

}  // namespace

bool HasAverageCutOff(const QDateTime& cutOff)
{
    // An invalid value and day 0 of the program's date count (30 December 1899) both mean that no
    // cut-off was given.
    return cutOff.isValid() && cutOff > QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

QString DatabaseAverageCondition(quint16 period, const QString& extraCondition,
                                 const QDateTime& cutOff)
{
    QString condition;
    // The parentheses keep an "or" inside the caller's condition from binding with the terms that
    // follow.
    if (!extraCondition.isEmpty())
        condition = u" ("_s + extraCondition + u") "_s;
    // Puts " and " only between terms, so the text never starts with it and stays empty when there
    // is nothing to restrict. Period 20231 alone gives " ZSkr=2023 and ZSem=1".
    const auto join = [&condition](const QString& term) {
        condition += condition.isEmpty() ? term : u" and "_s + term;
    };
    const AveragePeriod p = AveragePeriodOf(period);
    switch (p.kind) {
    case AveragePeriod::Kind::WholeStudy:
    case AveragePeriod::Kind::YearOfStudy:
        break;  // the year of study goes as an argument of its own
    case AveragePeriod::Kind::YearAndSemester:
        join(u" (ZRoc="_s + QString::number(p.year) + u" and ZSem="_s
             + QString::number(p.semester.value_or(0)) + u')');
        break;
    case AveragePeriod::Kind::AcademicYear: {
        QString term = u" ZSkr="_s + QString::number(p.year);
        if (p.semester)
            term += u" and ZSem="_s + QString::number(*p.semester);
        join(term);
        break;
    }
    }
    if (HasAverageCutOff(cutOff))
        join(u" zdatum <= '"_s + ProgramDateTime(cutOff) + u'\'');
    return condition;
}

// Covers the same codes as YearOfStudy in AveragePeriodOf. For these DatabaseAverageCondition
// writes no term, so the year would be lost if it were not passed here.
int DatabaseAverageYearOfStudy(quint16 period) { return period <= 20 ? period : 0; }

// --- the client side's statement ----------------------------------------------------------------------

QString GradeValueCondition(double value, const TParamsF& faculty)
{
    QStringList chars;
    for (char16_t c = u'1'; c <= u'F'; ++c)
        if (faculty.pmZkPrepocetStip[QChar(c)] == value)
            chars << u'"' + QString(QChar(c)) + u'"';
    if (chars.isEmpty())
        return {};
    return u"(ZVysl in ("_s + chars.join(u',') + u"))"_s;
}

void AddAverageKindConditions(const TParamsF& faculty, quint16 kind, QStringList& sql,
                              const QDate& today)
{
    // Each term starts with "and", so the statement must already have its where. A kind without a
    // case of its own gets just the exclusion of Ztyp "H" at the end.
    switch (kind) {
    case 2:
    case 3:
    case 5:
    case 14:
    case 42:
    case 142:
    case 143:
    case 144:
    case 145:
        sql << kNoStateExamParts;
        break;
    case 7:
        sql << QStringLiteral(R"(and not(Ztyp="F"))");
        break;
    case 13:
        // The NULL test is needed because ZsignR<>"2" is not true for NULL and would drop the
        // records without a ZsignR.
        sql << kNoStateExamParts << QStringLiteral(R"(and ((ZsignR<>"2") or (ZsignR is NULL)))");
        break;
    case 101:
        sql << kStateExamPartsOnly;
        break;
    case 102: {
        // Counts back from the first day of the current month, so the limit does not move within a
        // month. On 17 May 2024 with pmMesiceSZ 2 the limit is 1 March 2024, and only records with
        // ZDZAPIS before it remain.
        const QDate monthStart =
            QDate(today.year(), today.month(), 1).addMonths(-faculty.pmMesiceSZ);
        sql << kStateExamPartsOnly << u"and ZDZAPIS < "_s + SqlDate(monthStart);
        break;
    }
    case 103:
        sql << kStateExamPartsOnly
            << u"and ("_s + GradeValueCondition(3, faculty) + uR"( or (ZVT > "1")))"_s;
        break;
    case 104:
        sql << kStateExamPartsOnly << QStringLiteral(R"(and (ZSplSem="U"))");
        break;
    default:
        break;
    }
    sql << QStringLiteral(R"(and not(Ztyp="H"))");
}

QStringList AverageStatement(const AverageQuery& query, const AverageForm& form,
                             const TParamsF& faculty, const AverageSite& site)
{
    const QString sident = QString::number(query.sident);
    QStringList sql{
        QStringLiteral("Select Zvysl,ZTyp,ZPokus,ZBody,ZNSem,ZPovinn,Zvyslb,ZSplSem from")};
    // The inner select is named zkous and passes on the columns used below, so the same conditions
    // fit either source. A condition on a further column needs that column added here. The outer
    // join (+) keeps exams that have no row in zpokusy.
    if (query.attemptRows) {
        // One row per single attempt with the attempt's own result; an exam without attempts gives
        // one row with the result "-".
        sql << QStringLiteral("(")
            << QStringLiteral(
                   R"(SELECT z.ZIDENT, z.ZSPLSEM, z.ZDATUM, Decode(zp.xVysl, null, "-", zp.xvysl) zvysl,)")
            << QStringLiteral("z.ZTyp, z.ZPokus, z.ZBody, z.ZNSem, z.ZPovinn, z.ZVyslB,")
            // every column a condition of the callers may name: the scholarship average of 11240
            // restricts the rows by ZSIGN and ZTYP and may ask for a year of study
            << QStringLiteral(
                   "z.ZSIGN, z.ZSIGNR, z.ZROC, z.ZSKR, z.ZSEM, z.ZSPLCELK, z.ZDZAPIS, z.ZVT, z.ZZAPSPLSEM")
            << u"FROM zpokusy zp, zkous z WHERE z.zident = "_s + sident
            << QStringLiteral(
                   "AND z.zident=zp.zident(+) AND z.zpovinn = zp.zpovinn(+) AND Z.ZSKR = ZP.ZSKR(+) "
                   "AND z.zsem = zp.zsem(+)")
            << QStringLiteral(") zkous");
    } else {
        sql << QStringLiteral("ZKOUS");
    }
    // Has to come before every condition, since all the following lines begin with "and".
    StudentWhere(tbZKOUS, sql, sident);
    if (!query.extraCondition.isEmpty())
        sql << u"and ("_s + query.extraCondition + u')';
    if (HasAverageCutOff(query.cutOff))
        sql << u"and zdatum <= "_s + SqlDateTime(query.cutOff);

    const AveragePeriod p = AveragePeriodOf(query.period);
    switch (p.kind) {
    case AveragePeriod::Kind::WholeStudy:
        break;
    case AveragePeriod::Kind::YearOfStudy:
        sql << u"and Zroc="_s + QString::number(p.year);
        break;
    case AveragePeriod::Kind::YearAndSemester:
        sql << u"and ZRoc="_s + QString::number(p.year)
            << u"and ZSem="_s + QString::number(p.semester.value_or(0));
        break;
    case AveragePeriod::Kind::AcademicYear:
        // 11240 bounds the academic year of its scholarship average by dates in the extra
        // condition instead.
        if (form.composed && query.faculty == u"11240")
            break;
        sql << u"and ZSkr="_s + QString::number(p.year);
        if (p.semester)
            sql << u"and ZSem="_s + QString::number(*p.semester);
        break;
    }

    // Drops the records with ZSPLSEM "U". The parenthesis opened here stays open until the last
    // line of the block, so that the alternative for 11410 is an "or" inside it and not a way
    // around the other conditions.
    if (!form.includeRecognised) {
        sql << QStringLiteral(R"(and (zsplsem <> "U")");
        // Lets subjects whose code starts with X back in, unless their pstat is "203" in the
        // povinn record valid for the exam's academic year.
        if (form.composed && site.currentFaculty == u"11410")
            sql << QStringLiteral(
                R"(or (zpovinn like "X%" and (select pstat from povinn where povinn=zpovinn )"
                R"(and zskr between vplatiod and vplatido) <> "203"))");
        sql << QStringLiteral(")");
    }

    // The digit d2 chooses which records may enter. For a composed kind of 3000 or more the block
    // above has already taken out "U", so digit 0 then leaves "S" and any X subjects that 11410
    // readmits.
    if (form.d2 == u'c')
        sql << QStringLiteral(R"(and (ZSplCelk="S"))");
    else if (form.d2 == u'0')
        sql << QStringLiteral(R"(and ((ZSplSem="S")or(ZSplSem="U")))");
    else if (form.d2 == u'3' && query.faculty == u"11320")
        sql << QStringLiteral(
            R"(AND (substr(ZTyp, ZNSem, 1) NOT IN ("*","X") OR zzapsplsem = "S"))");
    if (form.d4 == u'1')
        sql << QStringLiteral(R"(and (ZTyp<>"F"))");

    // The results listed here must agree with GradeCountsInAverage, which tests each row again.
    // Digit 2 also admits unfinished results such as "-", "N" and "Z", because AverageSum turns
    // those into a failed grade. The expression substr(ZTyp, ZNSem, 1) takes the character of ZTyp
    // at the position ZNSem.
    if (form.composed || IsWideScaleFaculty(query.faculty)) {
        if (form.d2 == u'2')
            sql << QStringLiteral(
                R"(and (Zvysl in ("1","2","3","4","A","B","C","D","E","F") or )"
                R"((Zvysl in ("-", "Z", "N", "K") and (substr(ZTyp, ZNSem, 1) IN )"
                R"(("K","S","B","*","X","#","F"))) ))");
        else if (form.composed)
            sql << QStringLiteral(R"(and (Zvysl in ("1","2","3","4","A","B","C","D","E","F") and )"
                                  R"((substr(ZTyp, ZNSem, 1) IN ("K","S","B","*","X","#","F"))))");
        else
            sql << QStringLiteral(R"(and (Zvysl in ("1","2","3","4","A","B","C","D","E","F") or)"
                                  R"((ZTyp like "L%" and ZVYSL="P" and ZNSem="1") or)"
                                  R"((ZTyp like "_L" and ZVYSL="P" and ZNSem="2")))");
    } else {
        // The narrower scale: "4" and "F" are left out already in the statement, so a failed final
        // result never reaches the sums.
        sql << QStringLiteral(R"(and (Zvysl in ("1","2","3","A","B","C","D","E") or)"
                              R"((ZTyp like "L%" and ZVYSL="P" and ZNSem="1") or)"
                              R"((ZTyp like "_L" and ZVYSL="P" and ZNSem="2")))");
    }

    AddAverageKindConditions(faculty, form.workingKind, sql, site.today);
    return sql;
}

// --- summing the rows ---------------------------------------------------------------------------------

bool GradeCountsInAverage(QChar resultChar, const QString& faculty, bool composed)
{
    // The composed test matters for digit 2, where AverageSum replaces an unfinished result with
    // "4": on the narrower scale that exam would be thrown away instead of counting as failed.
    if (composed || IsWideScaleFaculty(faculty))
        return (resultChar >= u'1' && resultChar <= u'4')
               || (resultChar >= u'A' && resultChar <= u'F');
    return (resultChar >= u'1' && resultChar <= u'3') || (resultChar >= u'A' && resultChar <= u'E');
}

int GradeValue(QChar resultChar, const TParamsF& faculty)
{
    // Keeps the table lookup within "1" to "F"; the null character of an empty result also ends
    // here.
    if (resultChar < u'1' || resultChar > u'F')
        return 0;
    const double value = faculty.pmZkPrepocetStip[resultChar];
    if (value <= 0)
        return 0;
    // A table value such as 2.3 is not exact in binary; its hundredfold must still be 230.
    return static_cast<int>(std::floor(value * 100 + 1e-7));
}

void AddGradeToAverage(quint16 kind, QChar resultChar, QChar attemptChar, qint64 weight,
                       const TParamsF& faculty, qint64& gradeSum, qint64& total, bool attemptRows)
{
    qint64 grade = GradeValue(resultChar, faculty);
    // An exam without a grade value adds neither to the sum nor to the weight, so it does not pull
    // the average towards 0.
    if (grade <= 0)
        return;
    const qint64 earlier = EarlierAttempts(attemptChar);
    if (IsWeightedKind(kind)) {
        // Kind 144 averages the attempts within the exam and then counts its weight once. A grade
        // of 200 on attempt "3" becomes (2 * 400 + 200) / 3 = 333, the fraction cut off.
        if (kind == 144)
            grade = (earlier * kFailedAttempt + grade) / (earlier + 1);
        gradeSum += grade * weight;
        total += weight;
        // Single-attempt rows bring their failed attempts themselves.
        if (kind == 143 && !attemptRows && earlier > 0) {
            // Kind 143 gives each failed attempt the full weight of the exam. Grade 200 on attempt
            // "3" with weight 5 adds 1000 + 4000 to the sum and 5 + 10 to the total.
            gradeSum += weight * earlier * kFailedAttempt;
            total += weight * earlier;
        }
        return;
    }
    gradeSum += grade;
    total += 1;
    // Each failed attempt counts as one more exam: grade 150 on attempt "2" adds 150 + 400 and 2,
    // an average of 275. Attempt rows skip this because the failed attempts arrive as rows of
    // their own.
    if ((kind == 5 || kind == 41 || kind == 42) && !attemptRows && earlier > 0) {
        gradeSum += earlier * kFailedAttempt;
        total += earlier;
    }
}

int RoundHalfAway(double value)
{
    return static_cast<int>(value >= 0 ? std::floor(value + 0.5) : std::floor(value - 0.5));
}

int RoundHalfEven(double value)
{
    const double whole = std::floor(value);
    // The rest lies between 0 and 1 for negative values too, because floor goes downwards. 152.5
    // gives 152 and 153.5 gives 154.
    const double rest = value - whole;
    if (rest > 0.5)
        return static_cast<int>(whole) + 1;
    if (rest < 0.5)
        return static_cast<int>(whole);
    const int low = static_cast<int>(whole);
    return low % 2 == 0 ? low : low + 1;
}

// The parameter record is held by reference, and the weight lists in the options are only
// pointers. The caller must keep them alive as long as this object; everything else is copied.
AverageSum::AverageSum(const AverageForm& form, const QString& faculty, const TParamsF& params,
                       const AverageSite& site, const AverageOptions& options)
    : form_(form), faculty_(faculty), params_(params), site_(site), options_(options)
{}

std::optional<qint64> AverageSum::weightOf(const AverageRow& row, qint64 credits) const
{
    // The lists matter only for faculty 11220 and only when list A is given; everywhere else the
    // weight is the credits.
    if (faculty_ != u"11220" || !options_.listA)
        return credits;
    const QString code = row.zpovinn.trimmed();
    qint64 weight = credits;
    // A subject of list A is weighed by its type in the exam's semester: 5 for "F", 6 for the
    // types named below, and its credits for any other type.
    if (options_.listA->contains(code)) {
        bool isNumber = false;
        int position = row.znsem.trimmed().toInt(&isNumber);
        // Without a readable semester number the first character of ZTYP decides.
        if (!isNumber)
            position = 1;
        const QChar kind = ColumnChar(row.ztyp, position);
        if (kind == u'F')
            weight = 5;
        else if (QStringLiteral("#*1BDIKMSX").contains(kind))
            weight = 6;
    } else {
        if (!options_.listB && !options_.languagesB)
            return std::nullopt;  // only the subjects of the list count
        // languagesB runs parallel to listB, so the index found here also selects the language. A
        // subject in neither list weighs 2.
        const qsizetype inB = options_.listB ? options_.listB->indexOf(code) : -1;
        if (inB < 0) {
            weight = 2;
        } else {
            // The size check allows a language list shorter than list B; a missing entry counts
            // like an empty one and gives the weight 3.
            const QString language = options_.languagesB && inB < options_.languagesB->size()
                                         ? options_.languagesB->at(inB)
                                         : QString();
            weight = language.isEmpty() || language == u"CZE" ? 3 : 4;
        }
    }
    // Comes last because it overrides the lists: under a composed kind a subject whose code does
    // not start with "H" weighs 2, even if list A gave it 6.
    if (form_.composed && !code.startsWith(u'H'))
        weight = 2;
    return weight;
}

void AverageSum::add(const AverageRow& row)
{
    // The result and attempt are copied because the rules below replace them, and they must be
    // replaced before the grade is tested and added.
    QString result = row.zvysl;
    QString attempt = row.zpokus;
    bool isNumber = false;
    qint64 credits = row.zbody.trimmed().toLongLong(&isNumber);
    // With 0 credits as its weight an exam adds nothing under a weighted kind, but it still counts
    // as one exam under the others.
    if (!isNumber)
        credits = 0;

    if (form_.d2 == u'2' && !result.isEmpty() && QStringLiteral("-=NZ").contains(result.at(0))) {
        // An unfinished exam counts as failed.
        result = QStringLiteral("4");
        // Attempt 1 makes the exam count as a single failure, without further failed attempts
        // added for the original attempt number.
        attempt = QStringLiteral("1");
    }
    // With no earlier attempts AddGradeToAverage adds no failures and kind 144 leaves the grade
    // unchanged, so only the recorded result counts.
    if (form_.d2 == u'3')
        attempt = QStringLiteral("1");
    // Leaves out the failed attempts of an exam with ZSPLSEM "S". Attempt rows carry them as
    // separate rows, which are skipped; otherwise they exist only in the attempt number, which is
    // set back to 1.
    if (form_.composed && form_.d2 == u'4' && row.zsplsem == u"S") {
        if (options_.attemptRows) {
            const QChar c = FirstChar(result);
            if (c == u'4' || c == u'F')
                return;
        } else {
            attempt = QStringLiteral("1");
        }
    }

    const std::optional<qint64> weight = weightOf(row, credits);
    if (!weight)
        return;

    QChar grade = FirstChar(result);
    if (!GradeCountsInAverage(grade, faculty_, form_.composed))
        return;

    // Looks for exams worth exactly 2.0 on the first attempt and keeps the largest credits among
    // them, since result drops no more than one. The range test protects the table lookup.
    if (options_.dropOneTwo && attempt.startsWith(u'1') && grade >= u'1' && grade <= u'F'
        && params_.pmZkPrepocetStip[grade] == 2.0) {
        oneTwoSeen_ = true;
        oneTwoCredits_ = std::max(oneTwoCredits_, credits);
    }

    // This faculty's B and D are not grades of the scale.
    if (form_.composed && site_.currentFaculty == u"11270") {
        // "X" and "Y" lie above "F", so GradeValue returns 0 and the exam is not added.
        if (grade == u'B')
            grade = u'X';
        else if (grade == u'D')
            grade = u'Y';
    }

    try {
        AddGradeToAverage(form_.workingKind, grade, FirstChar(attempt), *weight, params_, gradeSum_,
                          total_, options_.attemptRows);
    } catch (const std::exception&) {
        if (options_.reportErrors)
            ShowMessageBox(QStringLiteral("Chyba je tady: dělení nulou (pokusy=0)"));
    }
}

int AverageSum::result() const
{
    // Prevents a division by zero when no row counted or all weights were 0.
    if (total_ <= 0)
        return 0;
    qint64 sum = gradeSum_;
    qint64 total = total_;
    // Taking out a 2.00 lowers the average only if it is below 2.00, hence the test against 200.
    // With sum 1900, total 10 and 4 credits to drop, 190 becomes 1100 / 6, about 183.
    if (options_.dropOneTwo && oneTwoSeen_ && sum / total < 200) {
        sum -= 200 * oneTwoCredits_;
        total -= oneTwoCredits_;
    }
    if (total <= 0)
        return 0;  // the dropped exam was all there was
    double average = static_cast<double>(sum) / static_cast<double>(total);
    // Scaled before rounding, so this faculty gets one more decimal place: 153.4 becomes 1534
    // instead of 153.
    if (form_.composed && site_.currentFaculty == u"11260")
        average *= 10;
    if (options_.truncate)
        return static_cast<int>(std::trunc(average));
    // The two roundings differ only at an exact half: 152.5 gives 153 here and 152 at the other
    // installations.
    if (site_.installationCode == u"11000")
        return RoundHalfAway(average);
    return RoundHalfEven(average);
}

// --- the honours average ------------------------------------------------------------------------------

quint16 HonoursAverageKind() { return InstallationCode == u"94000" ? 142 : kAverageOfDatabase; }

QString HonoursExtraCondition()
{
    // Nvl keeps the records whose ZSign is NULL; a bare ZSign <> 'C' would not be true for them
    // and would drop them.
    return InstallationCode == u"75900" ? QStringLiteral("Nvl(ZSign, 'A') <> 'C'") : QString();
}

QString AverageDecimalText(int hundredths)
{
    // Written by hand: the reports use the decimal comma whatever the machine's locale says.
    const qint64 value = hundredths;
    // Negated in 64 bits because the smallest int has no positive counterpart in 32 bits.
    const qint64 magnitude = value < 0 ? -value : value;
    QString text = value < 0 ? QStringLiteral("-") : QString();
    text += QString::number(magnitude / 100);
    const qint64 fraction = magnitude % 100;
    if (fraction != 0) {
        // Padding must come before the trailing zero is cut: 105 gives "05" and so "1,05", while
        // 150 gives "50" and so "1,5".
        QString digits = QString::number(fraction).rightJustified(2, u'0');
        if (digits.endsWith(u'0'))
            digits.chop(1);
        text += u',' + digits;
    }
    return text;
}

}  // namespace lumo::engine

/*
 * Writes two kinds of SELECT as lists of text lines and adds up the rows of the first kind; no
 * statement is run here. For the points, PointsModeOf splits the counting mode, PointsPeriodLines
 * turns the period into conditions, and PointsByYearStatement joins both with the selection rules,
 * after which PointsAccumulator takes the rows. For re-enrolment, BuildReEnrolmentQuery puts a
 * select list before the conditions of AddRepeatableSubjectConditions and appends the faculty
 * rules, reading the shared CurrentFaculty. Several conditions open a bracket in one line and
 * close it in a later one, so the order of the lines matters.
 */
#include "engine/points/PointsByYear.h"

#include "engine/averages/Averages.h"

#include "foundation/catalog/_FlistTB.h"
#include "foundation/params/_params.h"
#include "foundation/sql/_SqlBuild.h"
#include "foundation/util/_PROC_text.h"

namespace lumo::engine {

using namespace Qt::StringLiterals;

namespace {

constexpr quint16 kFacultyRuleOffset = 1000;

// Widens the semester condition of the faculty 11410: a subject whose code begins with "X" counts
// unless its register state is "203".
const QString kXSubjectRule = QStringLiteral(
    R"(or (zpovinn like "X%" and (select pstat from povinn where povinn=zpovinn and zskr between vplatiod and vplatido) <> "203"))");

// A year as a text literal, since the re-enrolment conditions compare year columns with text.
QString Year(int year) { return DialectLiteral(QString::number(year)); }

}  // namespace

// --- points by year ---------------------------------------------------------------------------------

PointsMode PointsModeOf(quint16 countMode)
{
    // For example, 1003 gives facultyRule with mode 3, while 3 gives mode 3 without it.
    PointsMode m;
    m.facultyRule = countMode > kFacultyRuleOffset;
    m.mode = m.facultyRule ? countMode - kFacultyRuleOffset : countMode;
    // 1000 itself is not above the offset, yet counts nothing either.
    if (countMode == kFacultyRuleOffset)
        m.mode = 0;
    return m;
}

QStringList PointsPeriodLines(quint16 period, const QString& userRowCondition,
                              const QStringList& currentFilter)
{
    QStringList lines;
    if (period == 0)
        return lines;
    if (period <= 20) {
        lines << u"   and Zroc="_s + QString::number(period);
    } else if (period >= 51 && period <= 70) {
        // Period 53 becomes Zroc<=3, the first three years of study.
        lines << u"   and Zroc<="_s + QString::number(period - 50);
    } else if (period == 99) {
        // Either part may be missing. Each writes its own "and", so an empty part leaves no
        // dangling operator behind.
        if (!userRowCondition.isEmpty())
            lines << u"   and "_s + userRowCondition;
        if (!currentFilter.isEmpty())
            lines << u"   and"_s << currentFilter;
    } else if (period >= 111 && period <= 212) {
        // The last digit is the semester and what precedes it the year: 111 gives 11, so year 1
        // and semester 1; 212 gives 112, so year 11 and semester 2.
        const QString digits = QString::number(period - 100);
        lines << u"   and ZRoc="_s + digits.left(digits.size() - 1)
              << u"   and ZSem="_s + digits.right(1);
    } else {
        // Every number the branches above did not take ends here as an academic year. Five digits
        // carry a semester at the end: 20231 gives ZSem = 1 and ZSkr = 2023, while 2023 gives the
        // year condition alone.
        int year = period;
        if (period > 9999) {
            const QString digits = QString::number(period);
            lines << u"   and ZSem = "_s + digits.mid(4, 1);
            year = digits.left(4).toInt();
        }
        lines << u"   and ZSkr = "_s + QString::number(year);
    }
    return lines;
}

QStringList PointsByYearStatement(const PointsStatementSpec& spec)
{
    const PointsMode mode = PointsModeOf(spec.countMode);
    if (mode.mode == 0)
        return {};
    // Both parts are needed: the offset in the counting mode and a study of faculty 11410. With an
    // empty studyFaculty the rule stays off.
    const bool xRule = mode.facultyRule && spec.studyFaculty == u"11410";
    const bool semesterMode = mode.mode == 1 || mode.mode == 2;

    // The join picks the version of the subject valid in the record's own academic year, which
    // keeps other versions of the same code from multiplying the record.
    QStringList sql{
        u"Select Zbody, Zdatum, ZSplsem"_s,
        u"  from "_s + TableName(tbZKOUS) + u", povinn"_s,
        u" where Zident = "_s + QString::number(spec.sident),
        u"   AND zpovinn = povinn AND zskr between vplatiod AND vplatido"_s,
    };
    sql << PointsPeriodLines(spec.period, spec.userRowCondition, spec.currentFilter);

    int selection = spec.selection;
    if (selection > kTypedSelection) {
        // The type character is taken by semester: the first one for ZNSem 1, the second one for
        // ZNSem 2, where "_" skips the first. A type "ZK" therefore passes in semester 2 and not
        // in semester 1.
        sql << u"   and ("_s
            << QStringLiteral(
                   R"(ZNSem="1" and(ZTyp like "*%" or ZTyp like "#%" or ZTyp like "K%" or ZTyp like "S%" or ZTyp like "F%"))")
            << u"or"_s
            << QStringLiteral(
                   R"(ZNSem="2" and(ZTyp like "_*" or ZTyp like "_#" or ZTyp like "_K" or ZTyp like "_S" or ZTyp like "_F"))")
            << u"       )"_s;
        // Taking the 100 off lets the tests below see the plain selection, so 101 goes on as 1 and
        // 102 as 2. It must happen before the cut-off test, or 102 would be given a cut-off.
        selection -= kTypedSelection;
    }

    // A record without ZDATUM is judged by ZDZAPIS instead.
    if (HasAverageCutOff(spec.cutOff) && selection != kRegisteredPoints)
        sql << u"   and Nvl(ZDATUM, ZDZAPIS) <= "_s + SqlDateTime(spec.cutOff);

    // The first line leaves a bracket open, the optional "or" of the "X" rule goes inside it and
    // the last line closes it. Without the bracket the "or" would bypass the conditions before it.
    const auto registeredLines = [&] {
        sql << QStringLiteral(R"(   and ((ZSplSem<>"U"))");
        if (xRule)
            sql << kXSubjectRule;
        sql << u"       )"_s;
    };
    // With total fulfilment, ZSplCelk decides and modes 1 and 2 also ask for the semester result;
    // the "X" rule can replace only the semester part. Registered points under modes 3 and 4 get
    // no result condition in either variant.
    if (spec.byTotalFulfilment) {
        if (selection == kFulfilledPoints) {
            sql << QStringLiteral(R"(   and (ZSplCelk="S"))");
            if (semesterMode) {
                sql << QStringLiteral(R"(and ((ZSplSem="S"))");
                if (xRule)
                    sql << kXSubjectRule;
                sql << u")"_s;
            }
        } else if (selection == kRegisteredPoints && semesterMode) {
            registeredLines();
        }
    } else {
        if (selection == kFulfilledPoints) {
            // Without total fulfilment the semester result stands alone, and these two modes
            // accept "U" beside "S". The "X" rule has no part here, even when it is on.
            if (mode.mode == 3 || mode.mode == 4) {
                sql << QStringLiteral(R"(   and ((ZSplSem="S")or(ZSplSem="U")))");
            } else {
                sql << QStringLiteral(R"(   and ((ZSplSem="S"))");
                if (xRule)
                    sql << kXSubjectRule;
                sql << u"       )"_s;
            }
        } else if (selection == kRegisteredPoints && semesterMode) {
            registeredLines();
        }
    }

    if (mode.mode == 2 || mode.mode == 3)
        sql << QStringLiteral(R"(   and not(Ztyp in ("1","D","I","M")))");
    if (!spec.extraCondition.isEmpty())
        sql << u"   and "_s + spec.extraCondition;
    // PointsAccumulator relies on this order to find the date on which the requirement was
    // reached.
    sql << u"order by zdatum"_s;
    return sql;
}

void PointsAccumulator::add(const QString& points, const QDateTime& date)
{
    // The whole trimmed text must be an integer: " 6 " adds 6, a blank adds nothing. The row still
    // takes part in the date test below.
    bool isNumber = false;
    const int value = points.trimmed().toInt(&isNumber);
    if (isNumber)
        sum_.points += value;
    // The first date is kept. With 10 required and rows of 4, 6 and 5 points it is the date of the
    // second row. With 0 required the first row sets it, whatever its points.
    if (sum_.points >= required_ && !sum_.reachedDate)
        sum_.reachedDate = date;
}

// --- the re-enrolment query -------------------------------------------------------------------------

void AddRepeatableSubjectConditions(int year, int nextYear, bool useCurrentYear, QStringList& list)
{
    const QString blanks(9, u' ');
    const QString next = Year(nextYear);
    // Decides which version of the subject supplies the faculty and the attempt limits: the one
    // valid in the given year, or in the year of each record.
    const QString version = useCurrentYear ? Year(year) : u"k.zskr"_s;
    const QString failures = QStringLiteral(R"(NOT IN ("-", "=", "4", "F", "K", "N"))");
    list.clear();
    // Year and semester are joined into one text, such as 20231, so that Max finds the latest
    // enrolment. The exam and credit groups each pass in one of three ways: the limit function
    // returns less than 1, the result is outside the failure list, or fewer attempts are used than
    // allowed. The nested Nvl takes the highest-numbered exam result present and falls back to
    // "-", which is in the list, so a record without results is decided by the other two ways. The
    // limit depends on the type character of the record's semester.
    const QStringList lines{
        u"WHERE s.sident = k.zident"_s,
        u"  AND k.zpovinn = p.povinn AND "_s + version + u" BETWEEN p.vplatiod AND p.vplatido"_s,
        u"  AND k.ZSKR2 <"_s + next,
        QStringLiteral(R"(  AND k.ZSplSem = "N" AND k.ZVysl <> "=")"),
        u"  AND (k.zskr || k.zsem = (SELECT Max(x.zskr || x.zsem)"_s,
        u"FROM zkous x"_s,
        u"WHERE x.zident = k.zident AND x.zpovinn = k.zpovinn AND x.znsem = k.znsem))"_s,
        // exam attempts left
        QStringLiteral(
            R"(  AND ( FCE_VRAT_POCTY_ZKPOKUSU(SUBSTR(K.ZTYP, DECODE(K.ZNSEM, "2", 2, 1), 1), S.SDRUH, P.PFAKULTA, P.VpocZapocet) < 1)"),
        u"OR"_s,
        QStringLiteral(
            R"(Nvl(k.zkvysl5, Nvl(k.zkvysl4, Nvl(k.zkvysl3, Nvl(k.zkvysl2, Nvl(k.zkvysl1, "-"))))) )")
            + failures,
        u"OR"_s,
        QStringLiteral(
            R"(Nvl(k.zvt, 0) < fce_vrat_pocty_zkpokusu(SubStr(k.ztyp, Decode(k.znsem, "2", 2, 1), 1), s.sdruh, p.pfakulta, p.VpocZapocet) ))"),
        // credit attempts left
        QStringLiteral(
            R"(  AND ( FCE_VRAT_POCTY_ZAPPOKUSU(SUBSTR(K.ZTYP, DECODE(K.ZNSEM, "2", 2, 1), 1), S.SDRUH, P.PFAKULTA, P.VpocZapocet) < 1)"),
        u"OR"_s,
        QStringLiteral(R"(Nvl(k.zzapvysl, "-") )") + failures,
        u"OR"_s,
        QStringLiteral(
            R"(Nvl(k.zzapvt, 0) < fce_vrat_pocty_zappokusu(SubStr(k.ztyp, Decode(k.znsem, "2", 2, 1), 1), s.sdruh, p.pfakulta, p.VpocZapocet) ))"),
    };
    for (const QString& line : lines)
        list << blanks + line;
}

void BuildReEnrolmentQuery(QStringList& lines, const TParamsF& params, const ReEnrolmentSpec& spec)
{
    const QString next = Year(spec.nextYear);
    const QString sident = QString::number(spec.sident);
    // The aliases s, k and p are fixed, because the conditions added below refer to them.
    lines << u"Select "_s + spec.columns << u"from STUDIUM s, ZKOUS k, POVINN p"_s;

    // A separate list is needed because AddRepeatableSubjectConditions clears the one it is given;
    // passing lines would lose the select list.
    QStringList conditions;
    AddRepeatableSubjectConditions(params.pmAktSkr, spec.nextYear, params.pmZkPosunDleAktVar,
                                   conditions);
    lines << conditions;

    // no pre-enrolment of the subject for a later year
    lines
        << u"AND (0 = (Select Count(*)"_s << u"from PZAPIS y"_s
        << QStringLiteral(
               R"(where y.PZSIDENT = k.ZIDENT and y.PZPOVINN = k.ZPOVINN and y.PZSKR > k.ZSKR2 and pzverse = "1")))");
    if (InStarList(CurrentFaculty, u"*11220*"_s))
        lines << u"AND k.ZSKR = k.ZSKR2"_s;

    // state-exam parts and the other record types listed qualify whatever the rest says
    lines << QStringLiteral(R"(AND ( (Ztyp in ("1","D","I","M","B")))") << u"OR "_s;

    if (CurrentFaculty == u"11210") {
        // The type character at the position ZNSEM must be one of those listed, unless the study
        // has SKREDITNI "N".
        const QString credit =
            QStringLiteral(R"( AND (s.SKREDITNI = "N" or SubStr(k.ZTYP, k.ZNSEM, 1) )")
            + QStringLiteral(R"(IN ("K","M","*","X","#","S"))") + u")"_s;
        const int y = params.pmAktSkr;
        // "and" binds tighter than "or": for 2023 the credit condition limits the records of 2022
        // and leaves those of 2023 free. For 2024 it limits both years, and for other years the
        // single current one.
        if (y == 2023) {
            lines << u"k.ZSKR = "_s + Year(2022) + credit << u"OR"_s << u"k.ZSKR = "_s + Year(2023);
        } else if (y == 2024) {
            lines << u"k.ZSKR in ("_s + Year(2023) + u", "_s + Year(2024) + u")"_s + credit;
        } else {
            lines << u"k.ZSKR = "_s + Year(y) + credit;
        }
        lines << u"OR"_s;
    }

    // Kinds B and M or N have separate switches, and a study without a plan does not go this way.
    // Any other kind, D included, is left to the branches below.
    const bool byPlan =
        spec.hasPlan
        && ((spec.kind == u"B" && params.pmZkPosunDlePlanuBc)
            || ((spec.kind == u"M" || spec.kind == u"N") && params.pmZkPosunDlePlanu));
    // The bracket opened before the record types is still open here. Each of the three branches
    // supplies the last alternative and closes it, so a new branch has to do the same.
    if (byPlan) {
        lines << u"k.ZPOVINN in (Select P_POVINN from table(pckg_stud_plan.stud_plan(s.SPLAN, "_s
                     + next + QStringLiteral(R"()) where B_TYP_BLOKU in ("A") )    ))");
    } else if (!(spec.kind == u"D" && params.pmZkPosunDlePHDISP)) {
        lines << (params.pmZkPosunIgnor
                      ? QStringLiteral(R"(s.SFAK = p.PFAKULTA and p.psmiviclet = "T" ))")
                      : QStringLiteral(R"(p.psmiviclet = "T" ))"));
    } else {
        // Subjects of a valid doctoral plan: type "1" directly, type "2" through PHD_PAR when its
        // ZMARX matches an exam record of the same student.
        lines << u"k.zpovinn IN (Select po.POVINN"_s << u"from PHD_PLAN pl, PHD_POV po"_s
              << QStringLiteral(R"(where pl.PLATNY = "T" and pl.PLANID = po.PLANID)")
              << QStringLiteral(R"(and po.TYP = "1" and pl.sident = )") + sident << u"UNION ALL"_s
              << u"Select po.POVINN"_s << u"from PHD_PLAN pl, PHD_POV po, PHD_PAR pa, ZKOUS z"_s
              << QStringLiteral(R"(where pl.PLATNY = "T" and pl.PLANID = po.PLANID)")
              << u"and po.POVID = pa.POVID"_s
              << QStringLiteral(R"(and po.TYP = "2" and pl.sident = )") + sident
              << u"and pl.SIDENT = z.ZIDENT and pa.ZMARX = z.ZMARX)    )"_s;
    }
    // Stands after the closed bracket, so it limits the record types let through above as well.
    lines << u"AND k.ZIDENT = "_s + sident;
}

}  // namespace lumo::engine

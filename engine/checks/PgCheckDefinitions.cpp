// The check definitions in the study database. Every value reaches the statements as a bound
// parameter; the texts are fixed.

#include "engine/checks/CheckDefinitions.h"
#include "engine/checks/CheckTerms.h"
#include "engine/core/EngineText.h"
#include "engine/core/PgStudyData.h"

#include "foundation/params/_params.h"
#include "platform/db/OraQuery.h"
#include "platform/db/OraSession.h"

using namespace Qt::StringLiterals;

namespace lumo::engine {

namespace {

// The line of the current row of a query that selects the columns TYP, POVINN, PLANKOD, HODN1 to
// HODN5, POZN and APOZN (a column it does not select stays empty).
CheckDefLine LineOfRow(const ora::TOraQuery& q)
{
    // Columns are found by name, so a query may select extra ones for sorting, such as PORADI and
    // CISLO, without disturbing the line.
    auto column = [&q](const char* name) {
        const ora::TOraField* f = q.FindField(QString::fromLatin1(name));
        return f ? f->AsString() : QString();
    };
    CheckDefLine d;
    d.typ = column("TYP");
    d.povinn = column("POVINN");
    d.planKod = column("PLANKOD");
    d.hodn1 = column("HODN1");
    d.hodn2 = column("HODN2");
    d.hodn3 = column("HODN3");
    d.hodn4 = column("HODN4");
    d.hodn5 = column("HODN5");
    d.pozn = column("POZN");
    d.apozn = column("APOZN");
    return d;
}

bool Open(ora::TOraQuery& q) { return RunStatement(q, true); }

// Appends a line per row; false when the statement failed.
bool AppendRows(ora::TOraQuery& q, QStringList& definitions)
{
    // The list is touched only after the statement has succeeded. A loader that runs several
    // statements still has to collect in a list of its own, because the rows of an earlier
    // statement stay when a later one fails.
    if (!Open(q))
        return false;
    for (q.First(); !q.Eof(); q.Next())
        definitions.append(LineOfRow(q).toLine());
    return true;
}

int YearOf(const QString& yearText) { return NumberOr(yearText, 0); }

// --- the new plan model ----------------------------------------------------------------------------

// The credits of a year of study and semester.
DefinitionsLoad NewModelYear(ora::TOraSession& session, const DefinitionRequest& r,
                             const CheckTerm& term, QStringList& definitions)
{
    // Several new plans can be linked to one plan, so the aggregates fold their credit rows into a
    // single "B" line: norms of 55 and 60 give HODN1 = 60, whereas HODN4 and HODN5 take the lowest
    // value. A credit row without a semester counts as semester 2, so the term "3" finds it and
    // "3Z" does not.
    ora::TOraQuery q(&session);
    q.SQL() = QStringList{
        QStringLiteral("select 'B' TYP, '' POVINN, '' PLANKOD, max(k.kreditynorm) HODN1,"),
        QStringLiteral("       max(k.kreditymin) HODN2, null HODN3,"),
        QStringLiteral("       min(k.procentovolitelnych) HODN4, min(k.kreditypodm) HODN5,"),
        QStringLiteral("       '' POZN, '' APOZN"),
        QStringLiteral("  from tv_plan2plany l join tv_kredity k on k.tv_plan_id = l.tv_plan_id"),
        QStringLiteral(" where l.plany_kod = :PLAN"),
        QStringLiteral("   and k.rocnik = :ROC and nvl(k.semestr, 2) = :SEM"),
    };
    q.ParamByName(QStringLiteral("PLAN")).SetAsString(r.plan);
    q.ParamByName(QStringLiteral("ROC")).SetAsInteger(term.year());
    // The term "3Z" binds ROC = 3 and SEM = 1; "3" binds ROC = 3 and SEM = 2.
    q.ParamByName(QStringLiteral("SEM")).SetAsInteger(term.semester == u'1' ? 1 : 2);
    if (!Open(q))
        return DefinitionsLoad::Failed;
    q.First();
    if (q.Eof() || FieldText(q, "TYP").isEmpty())
        return DefinitionsLoad::None;
    definitions.append(LineOfRow(q).toLine());
    return DefinitionsLoad::Found;
}

// The checks of the whole study ("ABS"): the state-exam subjects, or the state-exam groups.
DefinitionsLoad NewModelAbs(ora::TOraSession& session, const DefinitionRequest& r,
                            QStringList& definitions)
{
    // A single row in szskup for the plan switches the whole check from separate subjects to
    // groups; the two sources are not mixed.
    ora::TOraQuery count(&session);
    count.SetSQLText(QStringLiteral("SELECT count(*) N from szskup where plan = :PLAN"));
    count.ParamByName(QStringLiteral("PLAN")).SetAsString(r.plan);
    if (!Open(count))
        return DefinitionsLoad::Failed;
    count.First();
    const bool groups = count.FieldByName(QStringLiteral("N")).AsLargeInt() > 0;

    // Lines are gathered here first, so a failure in the second group statement does not leave
    // half a set in the caller's list.
    QStringList lines;
    ora::TOraQuery q(&session);
    if (!groups) {
        // The unions remove duplicates, so a subject named both by a state-exam row and by a
        // credit row gives one "N" line. Only the first branch tests that the subject is valid in
        // the year and, where fakultni is set, that its faculty is the plan's; the other three
        // take the subject as it is stored.
        q.SQL() = QStringList{
            QStringLiteral("select 'N' TYP, s.povinn POVINN from ("),
            QStringLiteral("  select sz.povinn"),
            QStringLiteral(
                "    from tv_szz sz join tv_plan2plany l on l.tv_plan_id = sz.tv_plan_id,"),
            QStringLiteral("         povinn po, plany pl"),
            QStringLiteral("   where l.plany_kod = :PLAN and po.povinn = sz.povinn"),
            QStringLiteral("     and :SKR between po.vplatiod and po.vplatido"),
            QStringLiteral("     and pl.kod = :PLAN"),
            QStringLiteral("     and (sz.fakultni is null or pl.fakulta = po.pfakulta)"),
            QStringLiteral("  union"),
            QStringLiteral("  select k.szz_povinn"),
            QStringLiteral(
                "    from tv_kredity k join tv_plan2plany l on l.tv_plan_id = k.tv_plan_id"),
            QStringLiteral("   where k.szz_povinn is not null and l.plany_kod = :PLAN"),
            QStringLiteral("  union"),
            QStringLiteral("  select povinn from tv_szz where plany_kod = :PLAN"),
            QStringLiteral("  union"),
            QStringLiteral("  select szz_povinn from tv_kredity"),
            QStringLiteral("   where plany_kod = :PLAN and szz_povinn is not null"),
            QStringLiteral(") s order by s.povinn"),
        };
        q.ParamByName(QStringLiteral("PLAN")).SetAsString(r.plan);
        q.ParamByName(QStringLiteral("SKR")).SetAsString(r.yearText);
        if (!AppendRows(q, lines))
            return DefinitionsLoad::Failed;
    } else {
        // Subjects marked as compulsory come first, each as an "N" line of its own; the groups
        // follow from a second statement.
        q.SQL() = QStringList{
            QStringLiteral("SELECT distinct 'N' TYP, s.povinn POVINN"),
            QStringLiteral("  FROM SZPSKUP s"),
            QStringLiteral(" WHERE s.jepovinna=1 and s.plan=:plany_kod"),
            QStringLiteral(" ORDER BY s.povinn"),
        };
        q.ParamByName(QStringLiteral("plany_kod")).SetAsString(r.plan);
        if (!AppendRows(q, lines))
            return DefinitionsLoad::Failed;
        ora::TOraQuery g(&session);
        // The leading "-" sets a group's id apart from a subject code: group 12 becomes the code
        // "-12".
        g.SQL() = QStringList{
            QStringLiteral("SELECT 'N' TYP, '-' || id POVINN"),
            QStringLiteral("  FROM SZSKUP"),
            QStringLiteral(" WHERE plan=:plany_kod"),
            QStringLiteral(" ORDER BY id"),
        };
        g.ParamByName(QStringLiteral("plany_kod")).SetAsString(r.plan);
        if (!AppendRows(g, lines))
            return DefinitionsLoad::Failed;
    }
    // Found is returned even when no row matched, so the caller must be ready for an unchanged
    // list.
    definitions.append(lines);
    return DefinitionsLoad::Found;
}

// The state-exam statements are written in the database's SQL with the binds KodPlanu (the plan),
// KodTerminu (the term) and skr (the academic year).

// A condition that `column` is a subject that the term checks.
QString CheckedAtTerm(const QString& column)
{
    // The piece starts with "and", so it has to follow an existing condition. It also brings the
    // binds KodPlanu, skr and KodTerminu into the statement, which BindStateExam must then fill.
    // The column is pasted in as text, so pass only fixed names, as the callers here do.
    return QStringLiteral("   and ") + column
           + QStringLiteral(" in (select k.povinn from table(pckg_stud_plan.tv_kontrolysz_pov("
                            ":KodPlanu, :skr)) k where k.termin = :KodTerminu)");
}

// The credit rows (kr) of the plan: those of the new plans linked to it and its own.
const QStringList kPlanCreditRows{
    QStringLiteral(" where (kr.tv_plan_id in (select l.tv_plan_id from tv_plan2plany l"),
    QStringLiteral("                          where l.plany_kod = :KodPlanu)"),
    QStringLiteral("        or kr.plany_kod = :KodPlanu)"),
};

// Binds the plan, the term and the year (also as text, skrtext) where the statement has them.
void BindStateExam(ora::TOraQuery& q, const DefinitionRequest& r)
{
    // The statements differ in the binds they hold, so each is looked up and skipped when absent;
    // the last-part query, for instance, has neither KodTerminu nor skr. The year is bound as a
    // number for the database function and as text for the range comparison in preq.
    if (ora::TOraParam* p = q.FindParam(QStringLiteral("KodPlanu")))
        p->SetAsString(r.plan);
    if (ora::TOraParam* p = q.FindParam(QStringLiteral("KodTerminu")))
        p->SetAsString(r.term);
    if (ora::TOraParam* p = q.FindParam(QStringLiteral("skr")))
        p->SetAsInteger(YearOf(r.yearText));
    if (ora::TOraParam* p = q.FindParam(QStringLiteral("skrtext")))
        p->SetAsString(r.yearText);
}

// The group lines of the plan groups ("P" or "PV") of state-exam parts: of the parts whose
// subjects the term checks, or of the plan's last part.
bool NewModelPartGroups(ora::TOraSession& session, const DefinitionRequest& r, bool lastPart,
                        QStringList& lines)
{
    // A part without a group of its own brings in all "P" and "PV" groups of the linked plan; a
    // part that names one brings only that group. Groups with opakovanejednou = 'T' become "P"
    // lines, others "N". The columns poradi and cislo are selected because a distinct query can
    // sort only by what it selects; LineOfRow ignores them.
    ora::TOraQuery q(&session);
    q.SQL() = QStringList{
        QStringLiteral("select distinct"),
        QStringLiteral("       case when g.opakovanejednou = 'T' then 'P' else 'N' end TYP,"),
        QStringLiteral("       cast(g.id as varchar(10)) POVINN, l.poradi, g.cislo"),
        QStringLiteral("  from tv_szz sz, tv_plan2plany l, tv_skupina g"),
        QStringLiteral(" where l.plany_kod = :KodPlanu"),
        QStringLiteral("   and (sz.tv_plan_id = l.tv_plan_id or sz.plany_kod = :KodPlanu)"),
        QStringLiteral("   and g.plan_id = l.tv_plan_id"),
        QStringLiteral("   and g.typ in ('P', 'PV')"),
        QStringLiteral("   and (sz.tv_skupina_id is null or g.id = sz.tv_skupina_id)"),
        lastPart ? QStringLiteral("   and sz.posledni = 'T'") : CheckedAtTerm(u"sz.povinn"_s),
        QStringLiteral(" order by l.poradi, g.cislo"),
    };
    BindStateExam(q, r);
    return AppendRows(q, lines);
}

// The credits that the state-exam parts of the study as a whole ask for: the standard length of
// the programme in semesters times the credits of a semester.
bool NewModelStudyCredits(ora::TOraSession& session, const DefinitionRequest& r, QStringList& lines)
{
    // The length is stored as two digits, years and then extra semesters: delka 31 gives 2 * 3 + 1
    // = 7 semesters, which at 30 credits a semester asks for 210. Studies of a kind other than B,
    // N or M give no row and so no line.
    ora::TOraQuery q(&session);
    q.SQL() = QStringList{
        QStringLiteral("select 'B' TYP,"),
        QStringLiteral(
            "       p.pakredityzasem * (2 * trunc(fp.delka / 10) + mod(fp.delka, 10)) HODN1"),
        QStringLiteral("  from fdoparam fp, params p, studium s"),
        QStringLiteral(" where fp.fid = s.sfid and s.sident = :SID"),
        QStringLiteral("   and s.sdruh in ('B', 'N', 'M')"),
    };
    // Nothing else ties params to the study, so with several faculties this condition picks the
    // row of the study's own faculty.
    if (MultiFaculty)
        q.SQL() << QStringLiteral("   and PATAG = s.SFAK");
    q.ParamByName(QStringLiteral("SID")).SetAsInteger(NumberOr(r.studyIdText, 0));
    if (!Open(q))
        return false;
    // The first row that has a value supplies the line and the loop ends, so at most one "B" line
    // is added. Finding none is no failure; the function still returns true.
    for (q.First(); !q.Eof(); q.Next()) {
        if (FieldText(q, "HODN1").isEmpty())
            continue;
        lines.append(LineOfRow(q).toLine());
        break;
    }
    return true;
}

// The state-exam terms ("SZ", "SZA", ...).
DefinitionsLoad NewModelStateExam(ora::TOraSession& session, const DefinitionRequest& r,
                                  QStringList& definitions)
{
    // Each step below adds to this local list and the caller's list is extended only at the end,
    // so a failure at any point leaves the caller's definitions as they were. The order of the
    // steps is the order of the lines: part groups, required subjects, credits, then the lines for
    // the study as a whole.
    QStringList lines;
    if (!NewModelPartGroups(session, r, false, lines))
        return DefinitionsLoad::Failed;

    ora::TOraQuery req(&session);
    // Adds the subjects that preq requires for those checked at this term. A requirement counts
    // when the year lies in its range and it is written for this plan or, with "*", for every
    // plan.
    req.SQL() = QStringList{
        QStringLiteral("select distinct 'N' TYP, q.reqpovinn POVINN"),
        QStringLiteral("  from preq q"),
        QStringLiteral(" where q.reqtyp = 'P' and (q.reqproco = 'P' or q.reqproco is null)"),
        QStringLiteral("   and :skrtext between q.reqod and q.reqdo"),
        QStringLiteral("   and (q.reqplan = '*' or q.reqplan = :KodPlanu)"),
        CheckedAtTerm(u"q.povinn"_s),
        QStringLiteral(" order by q.reqpovinn"),
    };
    BindStateExam(req, r);
    if (!AppendRows(req, lines))
        return DefinitionsLoad::Failed;

    ora::TOraQuery credits(&session);
    credits.SQL() = QStringList{QStringLiteral("select 'B' TYP, max(kr.kreditynorm) HODN1"),
                                QStringLiteral("  from tv_kredity kr")}
                    + kPlanCreditRows + QStringList{CheckedAtTerm(u"kr.szz_povinn"_s)};
    BindStateExam(credits, r);
    if (!Open(credits))
        return DefinitionsLoad::Failed;
    credits.First();
    // max() without grouping returns a row even when no credit row matches, with an empty value.
    // Testing the value and not just the row keeps out a "B" line that asks for nothing.
    if (!credits.Eof() && !FieldText(credits, "HODN1").isEmpty())
        lines.append(LineOfRow(credits).toLine());

    // Only the bare term "SZ" covers the study as a whole; "SZA" and the like stop at the lines
    // above. The study id is needed because the credits are worked out from the study's programme,
    // and without it the last-part groups and the language credits are left out too.
    if (r.term == u"SZ" && !r.studyIdText.isEmpty()) {
        // The second call runs only when the first succeeded, and either failure ends the load.
        if (!NewModelStudyCredits(session, r, lines)
            || !NewModelPartGroups(session, r, true, lines))
            return DefinitionsLoad::Failed;
        ora::TOraQuery language(&session);
        // In a "J" line HODN1 holds the language code and the credits move to HODN2, unlike the
        // "B" lines, where HODN1 holds the credits. The code is the credit row's id after "=", so
        // row 7 gives "=7". The shared condition is wrapped in its own parentheses, so the
        // language test applies to both of its alternatives.
        language.SQL() =
            QStringList{
                QStringLiteral("select 'J' TYP, '=' || kr.id POVINN, kr.jazyk_kod HODN1,"),
                QStringLiteral("       kr.kreditynorm HODN2,"),
                QStringLiteral("       'Kredity z předmětů v cizím jazyce' POZN,"),
                QStringLiteral("       'Credits for subjects in a foreign language' APOZN"),
                QStringLiteral("  from tv_kredity kr"),
            }
            + kPlanCreditRows
            + QStringList{QStringLiteral("   and kr.jazyk_kod is not null"),
                          QStringLiteral(" order by kr.id")};
        BindStateExam(language, r);
        if (!AppendRows(language, lines))
            return DefinitionsLoad::Failed;
    }
    definitions.append(lines);
    return DefinitionsLoad::Found;
}

// --- the classic model -------------------------------------------------------------------------------

DefinitionsLoad Classic(ora::TOraSession& session, const DefinitionRequest& r,
                        const CheckTerm& term, QStringList& definitions)
{
    // The relief checks a year against the one before it, and year 1 has none, so a fixed line
    // asking for 1 credit stands in and the database is not read. The year text is "1" for both
    // "1" and "1Z", so both semesters take this path.
    if (r.relief && term.yearText == u"1") {
        CheckDefLine first;
        first.typ = QStringLiteral("B");
        first.hodn1 = QStringLiteral("1");
        first.pozn = QStringLiteral("0. ročník");
        definitions.append(first.toLine());
        return DefinitionsLoad::Found;
    }

    ora::TOraQuery q(&session);
    q.SQL() = QStringList{
        QStringLiteral("Select TYP, POVINN, PLANKOD, HODN1, HODN2, HODN3, HODN4, HODN5, "
                       "KONTROLY.POZN, KONTROLY.APOZN"),
        QStringLiteral("  from PLKONTR, KONTROLY"),
        QStringLiteral(" where LKOD = :LKOD"),
        QStringLiteral("   and KID = ID"),
    };
    // Loading every check leaves out the term condition and the diploma conditions alike, so only
    // the plan code limits the rows.
    const bool allChecks = r.term == kAllChecksTerm;
    QString checkedTerm = term.term;
    if (!allChecks) {
        // With the relief "3Z" loads the checks stored under "2Z" and "3" those under "2". Terms
        // without a year number, such as "ABS", have year 0 and are loaded unchanged.
        if (r.relief && term.year() >= 2)
            checkedTerm = term.oneYearBack();
        // The bracket opened in either first piece is closed by the last one, so keep the pieces
        // together. Rows that point to another plan are taken whatever their term, even in a
        // credits-only load. The "VZDY" rows join the term's own rows except in a credits-only
        // load, which takes just the term's "B" rows.
        q.SQL() << (term.pointsOnly ? QStringLiteral("   and (TERMIN = :TERMIN and TYP = 'B'")
                                    : QStringLiteral("   and (TERMIN = :TERMIN or TERMIN = 'VZDY'"))
                << QStringLiteral("    or PLANKOD is not null)");
        // Rows without a DIPLOMNI mark pass in every case. 'D' rows are added when the diploma
        // field is the one under which the plan was found, 'N' rows when it is a different one,
        // and neither when the study has no diploma field. When the plan was found under no field,
        // this filter is not applied.
        if (!r.oborSims.isEmpty()) {
            if (r.diplomaField.isEmpty())
                q.SQL() << QStringLiteral("   and DIPLOMNI is null");
            else if (r.diplomaField == r.oborSims)
                q.SQL() << QStringLiteral("   and (DIPLOMNI = 'D' or DIPLOMNI is null)");
            else
                q.SQL() << QStringLiteral("   and (DIPLOMNI = 'N' or DIPLOMNI is null)");
        }
    }
    // Sorting by kind and then by code keeps the lines of one kind together and their order steady
    // from run to run.
    q.SQL() << QStringLiteral(" order by TYP, POVINN");
    q.ParamByName(QStringLiteral("LKOD")).SetAsString(r.plan);
    // The statement holds the TERMIN bind only when the term condition was added above, so it is
    // set under the same test.
    if (!allChecks)
        q.ParamByName(QStringLiteral("TERMIN")).SetAsString(checkedTerm);
    if (!Open(q))
        return DefinitionsLoad::Failed;
    // None means that the query gave no rows. Rows skipped in the loop below do not count here, so
    // a plan whose every row points to a plan in the list returns Found with nothing appended.
    if (q.IsEmpty())
        return DefinitionsLoad::None;
    for (q.First(); !q.Eof(); q.Next()) {
        const CheckDefLine line = LineOfRow(q);
        if (r.planList && !line.planKod.isEmpty() && ContainsOrdinal(*r.planList, line.planKod))
            continue;  // the driver evaluates that plan itself
        definitions.append(line.toLine());
    }
    return DefinitionsLoad::Found;
}

}  // namespace

DefinitionsLoad LoadCheckDefinitions(ora::TOraSession& session, const DefinitionRequest& request,
                                     QStringList& definitions)
{
    // The model decides first, because the classic loader takes a term of any form while the new
    // model knows three: a year, a state-exam term and "ABS". Another term gives None without a
    // query. The new-model loaders do not look at pointsOnly, so "4BODY" loads the same credit
    // line as "4".
    const CheckTerm term = CheckTerm::Parse(request.term);
    if (!request.newModel)
        return Classic(session, request, term, definitions);
    if (term.hasYear())
        return NewModelYear(session, request, term, definitions);
    if (IsStateExamTerm(term.term))
        return NewModelStateExam(session, request, definitions);
    if (term.term == u"ABS")
        return NewModelAbs(session, request, definitions);
    return DefinitionsLoad::None;
}

std::optional<bool> PgCheckDefinitionSource::isNewModelPlan(const QString& plan)
{
    // There are three answers: no value when the statement failed, false when the plan is unknown
    // or its Tarvo is null, and true otherwise. Callers must keep a failed read apart from false,
    // or a new-model plan would be loaded through the classic tables.
    ora::TOraQuery q(&session_);
    q.SetSQLText(QStringLiteral("SELECT Tarvo FROM plany WHERE kod = :KOD"));
    q.ParamByName(QStringLiteral("KOD")).SetAsString(plan);
    if (!Open(q))
        return std::nullopt;
    q.First();
    return !q.Eof() && !q.FieldByName(QStringLiteral("TARVO")).IsNull();
}

DefinitionsLoad PgCheckDefinitionSource::load(const DefinitionRequest& request,
                                              QStringList& definitions)
{
    return LoadCheckDefinitions(session_, request, definitions);
}

}  // namespace lumo::engine

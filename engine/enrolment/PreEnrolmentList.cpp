/*
 * Builds the list of subjects a student still has to enrol in a year. One statement is put
 * together in steps, with clauses that depend on the user's right and the faculty. Its rows then
 * become subject lines and, if asked for, SQL condition lines. What the caller's list already
 * holds decides which rows count as duplicates.
 */
#include "engine/enrolment/PreEnrolmentList.h"

#include "engine/core/EngineText.h"

#include "foundation/session/_DirectSql.h"
#include "foundation/signin/_Prava.h"
#include "foundation/sql/_SqlBuild.h"
#include "foundation/util/_StrUtil.h"
#include "platform/db/OraQuery.h"

namespace lumo::engine {

using namespace Qt::StringLiterals;

QString PreEnrolmentSubjectLine(const QString& code, const QString& semester)
{
    QString line = PadRight(code, 15) + semester;
    // Without a semester the padding goes too: "AB" and an empty semester give just "AB".
    while (line.endsWith(u' '))
        line.chop(1);
    return line;
}

QString PreEnrolmentConditionLine(const QString& code, qsizetype index)
{
    return (index == 0 ? QString() : u"       OR "_s) + u"POVINN="_s + DialectLiteral(code);
}

QDateTime ListPreEnrolmentSubjects(ora::TOraQuery& query, QStringList& subjects,
                                   QStringList* conditions, int year, const QString& faculty,
                                   int studyId)
{
    query.Close();
    query.SQL() = QStringList{
        u"select k.PZPOVINN, k.PZSEMZAC, k.PZDT"_s,
        u"  from PZAPISKONTR k, POVINN p"_s,
        u" where k.PZSIDENT = :SIDENT and k.PZSTAV = 'X' and k.PZSKR = :SKR"_s,
        u"   and k.PZPOVINN = p.POVINN and p.VPLATIOD <= :SKR and p.VPLATIDO >= :SKR"_s,
    };
    if (UserRights.akRef2) {
        // The parameter exists only with this clause, so it is bound in the same branch.
        query.SQL() << u"   and p.PFAKULTA = :FAK"_s;
        query.ParamByName(u"FAK"_s).SetAsString(faculty);
    }
    // For a NULL PZKDO the NOT LIKE would be unknown and drop the row; Nvl makes it 'X', so such
    // rows stay listed.
    if (faculty == u"75900")
        query.SQL() << u"   and Nvl(k.PZKDO, 'X') not like 'ZADOST%'"_s;
    query.SQL() << u"   and not exists (select 1 from ZKOUS z"_s
                << u"                    where z.ZIDENT = k.PZSIDENT and z.ZPOVINN = k.PZPOVINN"_s
                << u"                      and z.ZSEM = k.PZSEMZAC and z.ZSKR = :SKR"_s
                << u"                      and z.ZNSEM = '1')"_s << u" order by k.PZPOVINN"_s;
    query.ParamByName(u"SIDENT"_s).SetAsInteger(studyId);
    query.ParamByName(u"SKR"_s).SetAsString(QString::number(year));
    RunDirect(query, false);

    QDateTime latest = ZeroDateTime();
    for (query.First(); !query.Eof(); query.Next()) {
        // The date is taken before the duplicate test, so a skipped row can still give the latest
        // date.
        if (!query.FieldByName(u"PZDT"_s).IsNull()) {
            const QDateTime written = query.FieldByName(u"PZDT"_s).AsDateTime();
            if (IsZeroDateTime(latest) || written > latest)
                latest = written;
        }
        const QString code = query.FieldByName(u"PZPOVINN"_s).AsString().trimmed();
        const QString line =
            PreEnrolmentSubjectLine(code, query.FieldByName(u"PZSEMZAC"_s).AsString().trimmed());
        // A subject already in the caller's list gets no condition line either.
        if (ContainsOrdinal(subjects, line))
            continue;
        subjects.append(line);
        if (conditions)
            conditions->append(PreEnrolmentConditionLine(code, conditions->size()));
    }
    query.Close();
    return latest;
}

}  // namespace lumo::engine

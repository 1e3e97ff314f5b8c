/*
 * Opens the subject list on the program's session and serves the picker's lookups, its delete and
 * its small-group listing. openList turns a bound statement into an open query; rows it delivers
 * pass through calcFields, which derives the names shown, and a changed row passes through
 * beforePost, which refuses it or stamps it. Methods that read the list, such as currentValue and
 * locate, depend on that open query and give an empty or false result while it is closed.
 */
#include "forms/subjects/_gpredm_db.h"

#include "forms/subjects/_epredmcizi_db.h"

#include "engine/core/PgStudyData.h"
#include "engine/groups/GroupLimit.h"
#include "engine/groups/SmallGroupListWindow.h"

#include "foundation/catalog/_FlistTB.h"
#include "foundation/catalog/_Num.h"
#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/params/_params_load.h"
#include "foundation/routines/_PROC_db.h"
#include "foundation/session/_Conn.h"
#include "foundation/session/_DirectSql.h"
#include "foundation/session/_RunQuery.h"
#include "foundation/session/_SessionGlobals.h"

#include "platform/db/OraSession.h"

using namespace Qt::StringLiterals;

namespace lumo {

TPredmetyGridDb::TPredmetyGridDb() : query_(ProgramSession()), lookup_(ProgramSession())
{
    // The calculated fields are declared before the first openList, because calcFields finds them
    // by these names.
    query_.AddCalculatedField(u"CNAZEV"_s, ora::DataType::String, 120);
    query_.AddCalculatedField(u"CVTYP1"_s, ora::DataType::String, 100);
    query_.AddCalculatedField(u"CVTYP2"_s, ora::DataType::String, 100);
    query_.AddCalculatedField(u"CVSEMZAC"_s, ora::DataType::String, 100);
    query_.OnCalcFields = [this](ora::TOraQuery& q) { calcFields(q); };
    query_.BeforePost = [this](ora::TOraQuery& q) { beforePost(q); };
    source_.SetDataSet(&query_);
}

// The source lets go of query_ first, so it no longer refers to the query while the members are
// destroyed.
TPredmetyGridDb::~TPredmetyGridDb() { source_.SetDataSet(nullptr); }

void TPredmetyGridDb::calcFields(ora::TOraQuery& q)
{
    const QString vtyp = q.FieldByName(u"VTYP"_s).AsString();
    // The language is read at each calculation: "ENG" takes the name from PANAZEV, any other value
    // takes it from PNAZEV.
    const QString name = DisplayLanguage == u"ENG"_s ? u"PANAZEV"_s : u"PNAZEV"_s;
    q.FieldByName(u"CNAZEV"_s).SetAsString(q.FieldByName(name).AsString());
    q.FieldByName(u"CVTYP1"_s).SetAsString(CodeTextOfCharAt(vtyp, u"ZTYP"_s, 1, false));
    q.FieldByName(u"CVTYP2"_s).SetAsString(CodeTextOfCharAt(vtyp, u"ZTYP"_s, 2, false));
    const QString start = q.FieldByName(u"VSEMZAC"_s).AsString();
    q.FieldByName(u"CVSEMZAC"_s)
        .SetAsString(start.isEmpty() ? QString() : CodeText(u"ZSEM"_s, start));
}

void TPredmetyGridDb::beforePost(ora::TOraQuery& q)
{
    // A row changed in the detail panel passes the subject editor's rules before it is written.
    if (DetailRefusal) {
        // The throw leaves before the lines below run, so a refused row keeps its previous PKDO
        // and PDT. The rules also see the values as typed, because TrimFields comes last.
        const QString refusal = DetailRefusal();
        if (!refusal.isEmpty())
            throw ora::EDatabaseError(refusal);
    }
    q.FieldByName(u"PKDO"_s).SetAsString(LoginUser);
    q.FieldByName(u"PDT"_s).SetAsDateTime(ServerNow());
    TrimFields(q);
}

bool TPredmetyGridDb::openList(const TBoundStatement& statement)
{
    query_.SetSession(ProgramSession());
    lookup_.SetSession(ProgramSession());
    query_.Close();
    QStringList sql = statement.sql;
    // The table's current filter and sort order (none for this program), and the preparation.
    ApplyTableFilter(sql, tbPOVINN);
    // The text is assigned before the loop, because ParamByName can find only parameters that the
    // current SQL names.
    query_.SQL() = sql;
    for (const auto& [name, value] : statement.params)
        query_.ParamByName(name).SetAsString(value);
    return RunQuery(query_);
}

int TPredmetyGridDb::rowCount() const { return query_.Active() ? query_.RecordCount() : 0; }

QString TPredmetyGridDb::currentValue(const QString& field) const
{
    // A closed query, an empty list and an unknown field all give an empty string, so the caller
    // cannot tell them from a field that is empty.
    if (!query_.Active() || query_.IsEmpty())
        return {};
    const ora::TOraField* f = query_.FindField(field);
    return f ? f->AsString() : QString();
}

bool TPredmetyGridDb::locate(const QString& code)
{
    if (!query_.Active() || code.isEmpty())
        return false;
    return query_.Locate(u"POVINN"_s, code);
}

void TPredmetyGridDb::first()
{
    if (query_.Active())
        query_.First();
}

void TPredmetyGridDb::setWritable(bool writable) { query_.SetReadOnly(!writable); }

Lookup TPredmetyGridDb::subjectExists(const QString& code, QChar groupKind, int year)
{
    return SubjectExists(&lookup_, code, true, groupKind, year);
}

QString TPredmetyGridDb::subjectName(const QString& code, const QString& language, int year)
{
    return SubjectName(&lookup_, code, language, year);
}

std::optional<int> TPredmetyGridDb::examCount(const QString& code)
{
    return SubjectExamCount(lookup_, code);
}

bool TPredmetyGridDb::deleteSubject(const QString& code, QString& error)
{
    ::TOraQuery q(ProgramSession());
    SetDialectSql(q, {u"Delete from "_s + TableName(tbPOVINN), u"where POVINN=:POVINN"_s});
    q.ParamByName(u"POVINN"_s).SetAsString(code);
    try {
        q.Execute();
        // Success means that the statement raised no exception: a code that matches no row also
        // returns true, and error is then left untouched. The open list is not requeried here.
        return true;
    } catch (const std::exception& e) {
        error = ErrorMessageOf(e);
        return false;
    }
}

void TPredmetyGridDb::chooseSmallGroup(const QString& code, int year)
{
    engine::PgGroupSource source(RequireProgramSession());
    engine::GroupEngine groups(source, [](const QString& text) { ShowMessageBox(text); });
    groups.ChooseSmallGroup({code}, QString::number(year), std::nullopt, {}, -1,
                            engine::ProgramSmallGroupWindow(), {}, AppKind);
}

}  // namespace lumo

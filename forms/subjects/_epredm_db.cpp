/*
 * Holds the subject row in a query and turns the editors' calls into operations on it. After open
 * succeeds, insert or edit makes the row writable, setValue and setTime fill it, and postAndReadId
 * or cancel ends the change. Changes made here in code are passed on to the data source so that
 * the bound controls follow them. The subject lookups run on a second query, which leaves the
 * row's position and state alone.
 */
#include "forms/subjects/_epredm_db.h"

#include "foundation/catalog/_Num.h"
#include "foundation/params/_params.h"
#include "foundation/params/_params_load.h"
#include "foundation/routines/_PROC_db.h"
#include "foundation/session/_Conn.h"
#include "foundation/session/_RunQuery.h"
#include "foundation/sql/_SqlBuild.h"

#include "platform/db/OraSession.h"

using namespace Qt::StringLiterals;

namespace lumo {

TSubjectRecordDb::TSubjectRecordDb() : query_(ProgramSession()), lookup_(ProgramSession())
{
    source_.SetDataSet(&query_);
}

TSubjectRecordDb::~TSubjectRecordDb() { source_.SetDataSet(nullptr); }

bool TSubjectRecordDb::open(const QStringList& sql)
{
    // The session is read again at each open, so a record built before a change of session runs on
    // the current one.
    query_.SetSession(ProgramSession());
    lookup_.SetSession(ProgramSession());
    if (!SetDialectSql(query_, sql))
        return false;
    const bool opened = RunQuery(query_);
    // The source is told even when the run failed, so the controls don't go on showing the former
    // row.
    source_.DataSetChanged();
    return opened;
}

void TSubjectRecordDb::close()
{
    query_.Close();
    source_.DataSetChanged();
}

// A closed query counts as empty, so this can be asked at any time.
bool TSubjectRecordDb::isEmpty() const { return !query_.Active() || query_.IsEmpty(); }

bool TSubjectRecordDb::editing() const { return query_.State() == ora::DataSetState::Edit; }

bool TSubjectRecordDb::inserting() const { return query_.State() == ora::DataSetState::Insert; }

void TSubjectRecordDb::insert()
{
    query_.Insert();
    source_.CheckState();
}

void TSubjectRecordDb::edit()
{
    query_.Edit();
    source_.CheckState();
}

void TSubjectRecordDb::cancel()
{
    query_.Cancel();
    source_.CheckState();
    source_.RecordChanged();
}

QString TSubjectRecordDb::value(const QString& field) const
{
    // A closed query and an unknown field both give an empty string, the same as an empty value.
    const ora::TOraField* f = query_.Active() ? query_.FindField(field) : nullptr;
    return f ? f->AsString() : QString();
}

void TSubjectRecordDb::setValue(const QString& field, const QString& value)
{
    ora::TOraField& f = query_.FieldByName(field);
    f.SetValue(value);
    source_.RecordChanged(&f);
}

void TSubjectRecordDb::setTime(const QString& field, const QDateTime& value)
{
    ora::TOraField& f = query_.FieldByName(field);
    f.SetAsDateTime(value);
    source_.RecordChanged(&f);
}

void TSubjectRecordDb::trimFields()
{
    TrimFields(query_);
    source_.RecordChanged();
}

int TSubjectRecordDb::postAndReadId(const QString& code)
{
    // The where clause finds the row again by its code to read VID. Save in the foreign editor
    // takes a negative result as a failed write.
    const int id = PostAndReadId(query_, TableName(tbPOVINN), u"VID"_s,
                                 u"where POVINN="_s + DialectLiteral(code), false);
    source_.CheckState();
    source_.RecordChanged();
    return id;
}

QDateTime TSubjectRecordDb::serverNow()
{
    // A failed read of the time becomes an invalid QDateTime, so callers get no exception derived
    // from std::exception.
    try {
        return ServerNow();
    } catch (const std::exception&) {
        return {};
    }
}

Lookup TSubjectRecordDb::subjectExists(const QString& code, QChar groupKind, int year)
{
    return SubjectExists(&lookup_, code, true, groupKind, year);
}

QString TSubjectRecordDb::subjectName(const QString& code, int year)
{
    return SubjectName(&lookup_, code.trimmed(), DisplayLanguage, year);
}

bool TSubjectRecordDb::codeExists(const QString& list, const QString& code)
{
    return CodeExists(list, code, {}, {}, {}, true, false, true);
}

}  // namespace lumo

/*
 * Runs the statements behind the new record and holds its row in QNE, with DSNE linking that row
 * to the edits. The calls build on one another: open supplies the columns, insertRow starts the
 * row, saveRow or cancelRow ends it, and close releases the query. The number statements use
 * short-lived queries of their own on the same session, so they leave the pending row alone.
 */
#include "forms/codelist/_numNovaPol_db.h"

#include "foundation/routines/_PROC_db.h"
#include "foundation/session/_Conn.h"
#include "foundation/session/_RunQuery.h"

using namespace Qt::StringLiterals;

namespace lumo {

TNumNovaPolDb::TNumNovaPolDb(ora::TOraSession* session)
    : QNE(session ? session : ProgramSession()), session_(session ? session : ProgramSession())
{
    DSNE.SetDataSet(&QNE);
}

TNumNovaPolDb::~TNumNovaPolDb() { DSNE.SetDataSet(nullptr); }

bool TNumNovaPolDb::open(const QString& list, const QString& faculty, bool facultyInKey)
{
    QNE.Close();
    const QStringList sql = EmptyRowSql(list, facultyInKey);
    if (sql.isEmpty() || !SetDialectSql(QNE, sql))
        return false;
    // The row set is meant to come back empty; what insertRow needs from it is the columns.
    QNE.ParamByName(u"KOD"_s).SetAsString(u"-1"_s);
    if (facultyInKey)
        QNE.ParamByName(u"FAKULTA"_s).SetAsString(faculty);
    QNE.SetUpdatingTable(list);
    QNE.SetKeyFields(facultyInKey ? u"KOD;FAKULTA"_s : u"KOD"_s);
    DSNE.KeyFields = QNE.KeyFields();
    return RunQuery(QNE, false, true, QString::fromUtf16(kCodeRecordDetailTitle));
}

void TNumNovaPolDb::insertRow(const QString& faculty)
{
    DSNE.Insert();
    if (!faculty.isEmpty()) {
        // A list without a FAKULTA column is passed over silently.
        if (ora::TOraField* f = QNE.FindField(u"FAKULTA"_s))
            f->SetAsString(faculty);
    }
    // The faculty was written straight to the field, past the data source, so the data source is
    // told of the change.
    DSNE.RecordChanged();
}

std::optional<qint64> TNumNovaPolDb::nextNumber()
{
    ::TOraQuery q(session_);
    q.SetSQLText(u"Select SELKLIC_GEN.Nextval GEN_ID from DUAL"_s);
    // Opened rather than executed: the number is the statement's one row.
    if (!RunQuery(q, false, true, QString::fromUtf16(kSelklicSequenceTitle)) || q.IsEmpty())
        return std::nullopt;
    return q.FieldByName(u"GEN_ID"_s).AsLargeInt();
}

std::optional<bool> TNumNovaPolDb::numberUsed(qint64 number)
{
    ::TOraQuery q(session_);
    q.SetSQLText(u"Select count(*) POCET from SELKLIC where KOD = :KOD"_s);
    // KOD is compared as text, so 42 is looked up as "42", the same form in which DrawFreeCode
    // returns the code.
    q.ParamByName(u"KOD"_s).SetAsString(QString::number(number));
    if (!RunQuery(q, false, true, QString::fromUtf16(kSelklicUniqueTitle)) || q.IsEmpty())
        return std::nullopt;
    return q.FieldByName(u"POCET"_s).AsLargeInt() != 0;
}

void TNumNovaPolDb::saveRow(const QString& code)
{
    QNE.FieldByName(u"KOD"_s).SetAsString(code);
    // Trimming has to come before Post to reach the stored row. An error from Post passes through
    // to bOKClick, which reports it and cancels.
    TrimFields(QNE);
    DSNE.RecordChanged();
    DSNE.Post();
}

void TNumNovaPolDb::cancelRow()
{
    // Makes a second call harmless: after "&Návrat" both BCancelClick and Finish come here.
    if (DSNE.Editing())
        DSNE.Cancel();
}

void TNumNovaPolDb::close() { QNE.Close(); }

}  // namespace lumo

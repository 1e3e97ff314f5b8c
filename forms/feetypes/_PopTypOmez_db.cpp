/*
 * Runs the query of one fee type's restriction rows and carries the window's row edits through the
 * data source bound to it. open selects the rows and must come first; insertRow or editRow then
 * starts an edit that saveRow posts or cancelRow drops. State changes of the source and successful
 * selections are passed on through two callbacks, which may stay unset.
 */
#include "forms/feetypes/_PopTypOmez_db.h"

#include "foundation/routines/_PROC_db.h"
#include "foundation/session/_Conn.h"
#include "foundation/session/_RunQuery.h"

using namespace Qt::StringLiterals;

namespace lumo {

TPopTypOmezDb::TPopTypOmezDb(ora::TOraSession* session)
    : QPopTypOmez(session ? session : ProgramSession())
{
    QPopTypOmez.SQL() = PopTypOmezSql();
    QPopTypOmez.SetUpdatingTable(QString::fromUtf16(kPopTypOmezTable));
    QPopTypOmez.SetKeyFields(u"ID"_s);
    // The rows are changed through the buttons only: typing never starts an edit.
    DSPopTypOmez.AutoEdit = false;
    DSPopTypOmez.KeyFields = u"ID"_s;
    DSPopTypOmez.SetDataSet(&QPopTypOmez);
    DSPopTypOmez.OnStateChange = [this](ui::TDataSource&) {
        if (OnStateChange)
            OnStateChange();
    };
}

TPopTypOmezDb::~TPopTypOmezDb() { DSPopTypOmez.SetDataSet(nullptr); }

bool TPopTypOmezDb::open(const QString& code)
{
    QPopTypOmez.Close();
    QPopTypOmez.ParamByName(u"KOD"_s).SetAsString(code);
    if (!RunQuery(QPopTypOmez))
        return false;
    prepareFields();
    return true;
}

void TPopTypOmezDb::close() { QPopTypOmez.Close(); }

void TPopTypOmezDb::setReadOnly(bool readOnly) { QPopTypOmez.SetReadOnly(readOnly); }

bool TPopTypOmezDb::editing() const { return DSPopTypOmez.Editing(); }

bool TPopTypOmezDb::hasCurrentRow() const
{
    return DSPopTypOmez.Active() && !QPopTypOmez.IsEmpty() && DSPopTypOmez.CurrentRow() >= 0;
}

void TPopTypOmezDb::insertRow(const QString& code)
{
    DSPopTypOmez.Append();
    QPopTypOmez.FieldByName(u"ID"_s).SetAsInteger(0);
    QPopTypOmez.FieldByName(u"KOD"_s).SetAsString(code);
    QPopTypOmez.FieldByName(u"PROGRAM"_s).SetAsString(QString::fromUtf16(kRestrictionAny));
    // The fields were written on the query itself, so the source is told of the change for its
    // controls to follow.
    DSPopTypOmez.RecordChanged();
}

void TPopTypOmezDb::editRow() { DSPopTypOmez.Edit(); }

void TPopTypOmezDb::cancelRow() { DSPopTypOmez.Cancel(); }

void TPopTypOmezDb::deleteRow() { DSPopTypOmez.Delete(); }

qint64 TPopTypOmezDb::saveRow()
{
    // Trimming comes first, so that the null test below sees the fields as they are about to be
    // posted.
    TrimFields(QPopTypOmez);
    for (const QString& name : kRestrictionDefaultFields) {
        ora::TOraField& f = QPopTypOmez.FieldByName(name);
        if (f.IsNull())
            f.SetValue(RestrictionValueToStore(f.Value()));
    }
    DSPopTypOmez.RecordChanged();
    DSPopTypOmez.Post();
    return QPopTypOmez.FieldByName(u"ID"_s).AsLargeInt();
}

bool TPopTypOmezDb::reopenAt(qint64 id)
{
    // No code is passed in: the query runs again with the KOD that open last set.
    QPopTypOmez.Close();
    if (!RunQuery(QPopTypOmez))
        return false;
    prepareFields();
    // An id that is no longer among the rows, such as that of a deleted one, leaves the cursor on
    // the last row.
    if (!QPopTypOmez.Locate(u"ID"_s, QVariant::fromValue(id)))
        QPopTypOmez.Last();
    return true;
}

void TPopTypOmezDb::prepareFields()
{
    if (ora::TOraField* id = QPopTypOmez.FindField(u"ID"_s))
        id->SetVisible(false);
    if (ora::TOraField* kod = QPopTypOmez.FindField(u"KOD"_s))
        kod->SetDisplayLabel(u"Kod"_s);
    if (AfterOpen)
        AfterOpen();
}

}  // namespace lumo

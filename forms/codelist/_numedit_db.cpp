/*
 * Runs the record editor's reads and writes over one query, QNumEdit, which reaches bound controls
 * through the data source DSNumEdit. Opening builds the select for one row and sets the table and
 * key a later post goes by; reading, setting and copying values then work on that query's fields.
 * A row has to be put into insert or edit state before it is changed and saved. The accreditation
 * count has a query of its own, so the edited row stays where it is, while the check of a new code
 * still reads the edited row's fields.
 */
#include "forms/codelist/_numedit_db.h"

#include "foundation/catalog/_Num.h"
#include "foundation/codelist/_NumPicker.h"
#include "foundation/messages/_Message.h"
#include "foundation/routines/_PROC_db.h"
#include "foundation/session/_Conn.h"
#include "foundation/session/_RunQuery.h"

using namespace Qt::StringLiterals;

namespace lumo {

TNumEditDb::TNumEditDb(ora::TOraSession* session)
    : QNumEdit(session ? session : ProgramSession()), session_(session ? session : ProgramSession())
{
    // Without AutoEdit, typing in a bound control does not start an edit; insertRow or editRow has
    // to do it.
    DSNumEdit.AutoEdit = false;
    DSNumEdit.SetDataSet(&QNumEdit);
}

// Detaches the data source first, so that it does not refer to the query while the members are
// destroyed.
TNumEditDb::~TNumEditDb() { DSNumEdit.SetDataSet(nullptr); }

bool TNumEditDb::open(const QString& list, const QString& code, const QString& faculty,
                      bool facultyInKey)
{
    QNumEdit.Close();
    facultyInKey_ = facultyInKey;
    // A table name cannot be an SQL parameter, so it is joined into the text and comes from
    // CodeListTable, not from the caller's list directly; code and faculty go in as parameters.
    const QString table = CodeListTable(list);
    if (table.isEmpty()) {
        ShowMessageBox(QString::fromUtf16(kCodeRecordDetailTitle) + u": "_s + list);
        return false;
    }
    QStringList sql{u"Select * from "_s + table, u" where KOD = :KOD"_s};
    if (facultyInKey)
        sql << u"   and FAKULTA = :FAKULTA"_s;
    if (!SetDialectSql(QNumEdit, sql))
        return false;
    QNumEdit.ParamByName(u"KOD"_s).SetAsString(code);
    if (facultyInKey)
        QNumEdit.ParamByName(u"FAKULTA"_s).SetAsString(faculty);
    // The key must match the where clause: when FAKULTA is part of it, KOD alone could address
    // another faculty's row as well.
    QNumEdit.SetUpdatingTable(table);
    QNumEdit.SetKeyFields(facultyInKey ? u"KOD;FAKULTA"_s : u"KOD"_s);
    DSNumEdit.KeyFields = QNumEdit.KeyFields();
    return RunQuery(QNumEdit, false, true, QString::fromUtf16(kCodeRecordDetailTitle));
}

QStringList TNumEditDb::columns() const
{
    QStringList names;
    if (!QNumEdit.Active())
        return names;
    auto& q = const_cast<TOraQuery&>(QNumEdit);
    // Upper case lets the names match the upper-case column names of the slot rules.
    for (int i = 0; i < q.FieldCount(); ++i)
        names << q.Fields(i).FieldName().toUpper();
    return names;
}

QString TNumEditDb::value(const QString& column) const
{
    ora::TOraField* f = QNumEdit.FindField(column);
    return f ? f->AsString() : QString();
}

void TNumEditDb::setValue(const QString& column, const QString& value)
{
    ora::TOraField* f = QNumEdit.FindField(column);
    if (!f)
        return;
    // Empty text becomes NULL. A date needs its full form with the time, such as "05.03.2024
    // 14:07:00"; "05.03.2024" alone would parse to an invalid date.
    if (value.isEmpty())
        f->Clear();
    else if (f->GetDataType() == ora::DataType::Date)
        f->SetAsDateTime(QDateTime::fromString(value, u"dd.MM.yyyy hh:mm:ss"_s));
    else
        f->SetAsString(value);
    DSNumEdit.RecordChanged(f);
}

int TNumEditDb::displayWidth(const QString& column)
{
    int precision = 0;
    int scale = 0;
    return QNumEdit.FindField(column) ? FieldDisplayWidth(QNumEdit, column, precision, scale) : 0;
}

void TNumEditDb::insertRow()
{
    DSNumEdit.Insert();
    DSNumEdit.RecordChanged();
}

void TNumEditDb::editRow()
{
    if (!QNumEdit.IsEmpty())
        DSNumEdit.Edit();
}

void TNumEditDb::cancelRow()
{
    if (DSNumEdit.Editing())
        DSNumEdit.Cancel();
}

void TNumEditDb::saveRow()
{
    TrimFields(QNumEdit);
    DSNumEdit.RecordChanged();
    DSNumEdit.Post();
}

void TNumEditDb::close() { QNumEdit.Close(); }

void TNumEditDb::copyFrom(ora::TOraQuery& source, const QStringList& columns)
{
    // Columns missing on either side are skipped. Values are handed over as they are, not as text,
    // so dates need no format here.
    for (const QString& column : columns) {
        ora::TOraField* from = source.FindField(column);
        ora::TOraField* to = QNumEdit.FindField(column);
        if (from && to)
            to->SetValue(from->Value());
    }
    DSNumEdit.RecordChanged();
}

std::optional<int> TNumEditDb::accreditationCount(const QString& nobor1, const QString& nobor2,
                                                  const QString& stupr, const QString& jazyk,
                                                  const QString& faculty)
{
    ::TOraQuery q(session_);
    // No value means that the check could not be made, which differs from a count of 0. KOD_FAK is
    // set under the same condition that puts it into the statement.
    try {
        if (!SetDialectSql(q, AccreditationCountSql(!faculty.isEmpty())))
            return std::nullopt;
        q.ParamByName(u"NOBOR1"_s).SetAsString(nobor1);
        q.ParamByName(u"NOBOR2"_s).SetAsString(nobor2);
        q.ParamByName(u"STUPR"_s).SetAsString(stupr);
        q.ParamByName(u"JAZYK"_s).SetAsString(jazyk);
        if (!faculty.isEmpty())
            q.ParamByName(u"KOD_FAK"_s).SetAsString(faculty);
        if (!RunQuery(q, false, true) || q.IsEmpty())
            return std::nullopt;
        return q.FieldByName(u"POCET"_s).AsInteger();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool TNumEditDb::codeExists(const QString& list, const QString& code, const QString& extraCondition)
{
    return CodeExists(list, code, {}, extraCondition, {}, true);
}

bool TNumEditDb::checkNewCode(QString& code, const QString& faculty, const QString& list)
{
    // Opened from the picker, the picker's list decides the key's size and the faculty's part.
    if (ActivePickerCodeContext.list == list)
        return KontrolaNumKodu(code, faculty);
    // Outside the picker the open row supplies the facts: the size of KOD (0 without that field),
    // whether a FAKULTA column exists, and the key choice kept by open.
    ora::TOraField* kod = QNumEdit.FindField(u"KOD"_s);
    return KontrolaNumKodu(code, faculty, list, kod ? kod->Size() : 0,
                           QNumEdit.FindField(u"FAKULTA"_s) != nullptr, facultyInKey_);
}

qint64 TNumEditDb::nextForeignSchoolCode()
{
    return NextSequence(nullptr, u"STDOWNER.ZAHRSKOLA_GEN"_s);
}

QString TNumEditDb::codeText(const QString& list, const QString& code)
{
    return CodeText(list, code);
}

QString TNumEditDb::codeTextEnglish(const QString& list, const QString& code)
{
    return CodeTextEnglish(list, code);
}

bool TNumEditDb::knownCodeList(const QString& list) { return IsKnownCodeList(list); }

}  // namespace lumo

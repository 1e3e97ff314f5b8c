/*
 * Reads the rows of a list's data source for the record jump and moves the source to a row on
 * request. A search peeks at rows by number in the order its caller gives and stops at the first
 * match; going there is a separate moveTo call, so a miss leaves the current row alone.
 */
#include "forms/navigation/_skok_data.h"

#include "platform/db/OraField.h"
#include "platform/db/OraQuery.h"
#include "platform/ui/DataSource.h"

namespace lumo {

namespace {

QString fieldText(const ora::TOraQuery& q, const QString& field)
{
    const ora::TOraField* f = field.isEmpty() ? nullptr : q.FindField(field);
    return f ? f->AsString() : QString();
}

}  // namespace

bool TSourceSkokData::hasField(const QString& field) const
{
    const ora::TOraQuery* q = source_.DataSet();
    return q && !field.isEmpty() && q->FindField(field);
}

QString TSourceSkokData::value(const QString& field) const
{
    const ora::TOraQuery* q = source_.DataSet();
    // No data set, a closed one and no current row all give the same empty text as a blank field.
    if (!q || !source_.Active() || source_.CurrentRow() < 0)
        return {};
    return fieldText(*q, field);
}

qint64 TSourceSkokData::fieldTag(const QString& field) const
{
    const ora::TOraQuery* q = source_.DataSet();
    const ora::TOraField* f = q && !field.isEmpty() ? q->FindField(field) : nullptr;
    return f ? f->Tag() : 0;
}

int TSourceSkokData::rowCount() const { return source_.RowCount(); }

int TSourceSkokData::currentRow() const { return source_.CurrentRow(); }

int TSourceSkokData::findRow(const std::vector<int>& rows, const QString& surnameField,
                             const QStringList& sortFields, const QString& idField,
                             const std::function<bool(const TSkokRow&)>& match)
{
    ora::TOraQuery* q = source_.DataSet();
    if (!q || !source_.Active())
        return -1;
    if (source_.Editing() && !source_.TryPost())
        return -1;
    // The order decides the result: with matches in rows 2 and 5, {0, 1, 2, ...} gives 2 and {6,
    // 5, 4, ...} gives 5.
    for (const int row : rows) {
        bool hit = false;
        // The row is copied and matched inside the callback, while it is being peeked at; only hit
        // is carried out.
        source_.PeekRow(row, [&] {
            TSkokRow r;
            r.surname = fieldText(*q, surnameField);
            for (const QString& f : sortFields)
                r.sortValues << fieldText(*q, f);
            r.id = fieldText(*q, idField);
            hit = match(r);
        });
        if (hit)
            return row;
    }
    return -1;
}

void TSourceSkokData::moveTo(int row) { source_.MoveTo(row); }

}  // namespace lumo

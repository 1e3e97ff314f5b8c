#pragma once
// A field of an open query: one column of the result (or a calculated field), read and written in
// the current record.

#include "platform/db/OraTypes.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace ora {

class TOraQuery;

class TOraField {
public:
    // The name as Oracle reports it: upper case unless the statement quoted a mixed-case alias.
    const QString& FieldName() const { return name_; }
    DataType GetDataType() const { return type_; }
    int Size() const { return size_; }
    int Precision() const { return precision_; }
    int Scale() const { return scale_; }
    bool Calculated() const { return calculated_; }

    // The value in the current record (NULL when the query is closed or empty).
    QVariant Value() const;
    bool IsNull() const;
    QString AsString() const;  // "" for NULL; dates as dd.mm.yyyy[ hh:nn:ss]
    qint64 AsLargeInt() const;
    int AsInteger() const;  // throws EDatabaseError when the value does not fit 32 bits
    double AsFloat() const;
    QDateTime AsDateTime() const;  // date 0 for NULL
    bool AsBoolean() const;
    // The value before the current edit (the stored value in browse state).
    QVariant OldValue() const;

    // Writing needs the query in edit or insert state (a calculated field: inside OnCalcFields).
    // Values are converted to the field's data type; "" and date 0 store NULL.
    void SetValue(const QVariant& v);
    void SetAsString(const QString& v) { SetValue(v); }
    void SetAsInteger(qint64 v) { SetValue(QVariant::fromValue(v)); }
    void SetAsFloat(double v) { SetValue(v); }
    void SetAsDateTime(const QDateTime& v) { SetValue(v); }
    void SetAsBoolean(bool v) { SetValue(v); }
    void Clear() { SetValue(QVariant()); }

    // Presentation properties, kept as set.
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool r) { readOnly_ = r; }
    int DisplayWidth() const { return displayWidth_; }
    void SetDisplayWidth(int w) { displayWidth_ = w; }
    const QString& DisplayLabel() const { return displayLabel_; }
    void SetDisplayLabel(const QString& l) { displayLabel_ = l; }
    bool Visible() const { return visible_; }
    void SetVisible(bool v) { visible_ = v; }
    qint64 Tag() const { return tag_; }
    void SetTag(qint64 t) { tag_ = t; }
    // Position among the query's fields; setting it moves the field.
    int Index() const;
    void SetIndex(int i);

    TOraQuery& DataSet() const { return *query_; }

private:
    friend class TOraQuery;
    TOraField(TOraQuery* query, int slot, bool calculated, const QString& name, DataType type,
              int size, int precision, int scale);

    TOraQuery* query_;
    int slot_;  // index into the record's values (or its calculated values)
    bool calculated_;
    QString name_;
    DataType type_;
    int size_;
    int precision_;
    int scale_;
    bool readOnly_ = false;
    int displayWidth_;
    QString displayLabel_;
    bool visible_ = true;
    qint64 tag_ = 0;
    // Where the column comes from (0: an expression or another table); filled by the query.
    unsigned tableOid_ = 0;
    int tableColumn_ = 0;
    unsigned typeOid_ = 0;
};

}  // namespace ora

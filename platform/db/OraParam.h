#pragma once
// Parameters of queries and stored procedures: a name, a data type, a size, a direction and a value,
// or one value per row for array execution and PL/SQL tables.

#include "platform/db/OraTypes.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace ora {

class TOraParam {
public:
    TOraParam(const QString& name, DataType type = DataType::Unknown,
              ParamDirection direction = ParamDirection::Input);

    const QString& Name() const { return name_; }
    DataType GetDataType() const { return type_; }
    void SetDataType(DataType t) { type_ = t; }
    ParamDirection ParamType() const { return direction_; }
    void SetParamType(ParamDirection d) { direction_ = d; }
    // Declared size (strings, LOBs); only reported, values are never cut.
    int Size() const { return size_; }
    void SetSize(int s) { size_ = s; }

    // The scalar value. A NULL variant is NULL; an empty text and date 0 bind as NULL.
    const QVariant& Value() const { return value_; }
    // Sets the value; an Unknown data type takes the value's type.
    void SetValue(const QVariant& v);
    bool IsNull() const;
    void Clear();

    QString AsString() const;
    qint64 AsLargeInt() const;
    int AsInteger() const;  // throws EDatabaseError when the value does not fit 32 bits
    double AsFloat() const;
    QDateTime AsDateTime() const;
    bool AsBoolean() const;

    // The typed setters also set the data type (a CLOB parameter stays CLOB under SetAsString).
    void SetAsString(const QString& v);
    void SetAsInteger(qint64 v);
    void SetAsFloat(double v);
    void SetAsDateTime(const QDateTime& v);
    void SetAsBoolean(bool v);

    // A PL/SQL table (index-by array): its items are the value.
    bool IsTable() const { return table_; }
    void SetTable(bool t) { table_ = t; }
    // Items, index from 0: the rows of an array execution or the elements of a PL/SQL table.
    int Length() const { return static_cast<int>(items_.size()); }
    void SetLength(int n);
    QVariant ItemValue(int i) const;
    void SetItemValue(int i, const QVariant& v);  // grows the item list when i is past its end
    QString ItemAsString(int i) const;
    void SetItemAsString(int i, const QString& v) { SetItemValue(i, v); }
    const std::vector<QVariant>& Items() const { return items_; }
    void SetItems(std::vector<QVariant> items) { items_ = std::move(items); }

private:
    void adoptType(const QVariant& v);

    QString name_;
    DataType type_;
    ParamDirection direction_;
    int size_ = 0;
    QVariant value_;
    bool table_ = false;
    std::vector<QVariant> items_;
};

// The parameters of one statement, in order. Names compare case-insensitively; references to
// parameters stay valid until that parameter is removed.
class TOraParams {
public:
    int Count() const { return static_cast<int>(params_.size()); }
    TOraParam& operator[](int i) { return *params_.at(static_cast<size_t>(i)); }
    const TOraParam& operator[](int i) const { return *params_.at(static_cast<size_t>(i)); }
    TOraParam* FindParam(const QString& name);
    const TOraParam* FindParam(const QString& name) const;
    // Throws EDatabaseError "Parameter 'X' not found".
    TOraParam& ParamByName(const QString& name);
    // Adds a parameter (the existing one when the name is taken, with the type and direction set).
    TOraParam& CreateParam(DataType type, const QString& name, ParamDirection direction);
    void Remove(const QString& name);
    void Clear() { params_.clear(); }
    // Makes the list hold exactly these names in this order; parameters that stay keep their type,
    // direction and value.
    void SyncNames(const QStringList& names);

private:
    std::vector<std::unique_ptr<TOraParam>> params_;
};

}  // namespace ora

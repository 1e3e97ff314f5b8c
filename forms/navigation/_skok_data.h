#pragma once
// The rows of a list as the record jump reads them: the list's data source, whose rows are read
// without moving its current row (no event reaches the list's grid or controls while a jump
// searches), and moved only to the row a jump found.

#include "forms/navigation/_skok.h"

namespace ui {
class TDataSource;
}

namespace lumo {

class TSourceSkokData : public TSkokData {
public:
    explicit TSourceSkokData(ui::TDataSource& source) : source_(source) {}

    bool hasField(const QString& field) const override;
    QString value(const QString& field) const override;
    qint64 fieldTag(const QString& field) const override;
    int rowCount() const override;
    int currentRow() const override;
    // A row being edited is posted first, as leaving it does; when the post is refused (and
    // reported) nothing is searched.
    int findRow(const std::vector<int>& rows, const QString& surnameField,
                const QStringList& sortFields, const QString& idField,
                const std::function<bool(const TSkokRow&)>& match) override;
    void moveTo(int row) override;

private:
    ui::TDataSource& source_;
};

}  // namespace lumo

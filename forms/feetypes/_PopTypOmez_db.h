#pragma once
// The database part of the fee-type restriction editor: the query of the rows of one fee type on
// the program's session and the data source that the window's grid and controls show. Edits go
// through the data source, so that the controls follow them at once.

#include "forms/feetypes/_PopTypOmez.h"

#include "foundation/session/_OraQuery.h"

#include "platform/ui/DataSource.h"

#include <functional>

namespace lumo {

class TPopTypOmezDb : public TPopTypOmezData {
public:
    // The query runs on Session, the program's session when none is given.
    explicit TPopTypOmezDb(ora::TOraSession* session = nullptr);
    ~TPopTypOmezDb() override;

    // The query is declared before the data source, so that the source is unbound first.
    TOraQuery QPopTypOmez;
    ui::TDataSource DSPopTypOmez;

    // The source's state changed (the window follows it).
    std::function<void()> OnStateChange;
    // The rows were selected and their fields prepared (the grid lays its columns out again).
    std::function<void()> AfterOpen;

    // TPopTypOmezData
    bool open(const QString& code) override;
    void close() override;
    void setReadOnly(bool readOnly) override;
    bool editing() const override;
    bool hasCurrentRow() const override;
    void insertRow(const QString& code) override;
    void editRow() override;
    void cancelRow() override;
    void deleteRow() override;
    qint64 saveRow() override;
    bool reopenAt(qint64 id) override;

private:
    // The captions and the hidden key of the fields, after every opening.
    void prepareFields();
};

}  // namespace lumo

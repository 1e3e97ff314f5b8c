#pragma once
// The database part of the new SELKLIC record: the query QNE of the new row with its data source
// DSNE, which the window's edits show, and the statements of the number drawing.

#include "forms/codelist/_numNovaPol.h"

#include "foundation/session/_OraQuery.h"

#include "platform/ui/DataSource.h"

namespace lumo {

class TNumNovaPolDb : public TNumNovaPolData {
public:
    // The statements run on Session, the program's session when none is given.
    explicit TNumNovaPolDb(ora::TOraSession* session = nullptr);
    ~TNumNovaPolDb() override;

    TOraQuery QNE;
    ui::TDataSource DSNE;

    bool open(const QString& list, const QString& faculty, bool facultyInKey) override;
    void insertRow(const QString& faculty) override;
    std::optional<qint64> nextNumber() override;
    std::optional<bool> numberUsed(qint64 number) override;
    void saveRow(const QString& code) override;
    void cancelRow() override;
    void close() override;

private:
    ora::TOraSession* session_;
};

}  // namespace lumo

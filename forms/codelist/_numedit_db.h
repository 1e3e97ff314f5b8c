#pragma once
// The database part of the code-list record editor: the query of the one row on the program's
// session with the data source the window's controls show, and the database's answers to the
// checks of OK.

#include "forms/codelist/_numedit.h"

#include "foundation/session/_OraQuery.h"

#include "platform/ui/DataSource.h"

namespace lumo {

class TNumEditDb : public TNumEditData {
public:
    // The statements run on Session, the program's session when none is given.
    explicit TNumEditDb(ora::TOraSession* session = nullptr);
    ~TNumEditDb() override;

    TOraQuery QNumEdit;
    ui::TDataSource DSNumEdit;

    bool open(const QString& list, const QString& code, const QString& faculty,
              bool facultyInKey) override;
    QStringList columns() const override;
    QString value(const QString& column) const override;
    void setValue(const QString& column, const QString& value) override;
    int displayWidth(const QString& column) override;
    void insertRow() override;
    void editRow() override;
    void cancelRow() override;
    void saveRow() override;
    void close() override;
    void copyFrom(ora::TOraQuery& source, const QStringList& columns) override;

    std::optional<int> accreditationCount(const QString& nobor1, const QString& nobor2,
                                          const QString& stupr, const QString& jazyk,
                                          const QString& faculty) override;
    bool codeExists(const QString& list, const QString& code,
                    const QString& extraCondition) override;
    bool checkNewCode(QString& code, const QString& faculty, const QString& list) override;
    qint64 nextForeignSchoolCode() override;
    QString codeText(const QString& list, const QString& code) override;
    QString codeTextEnglish(const QString& list, const QString& code) override;
    bool knownCodeList(const QString& list) override;

private:
    ora::TOraSession* session_;
    bool facultyInKey_ = false;
};

}  // namespace lumo

#pragma once
// The subject editors' row on the program's session: the query QPredmE (the foreign editor's
// QPredmC) over POVINN with its data source, which the window's bound controls show, and the
// lookups of the editors' rules.

#include "forms/subjects/_epredm.h"

#include "foundation/session/_OraQuery.h"

#include "platform/ui/DataSource.h"

namespace lumo {

class TSubjectRecordDb : public virtual TSubjectRecord {
public:
    TSubjectRecordDb();
    ~TSubjectRecordDb() override;

    ::TOraQuery& Query() { return query_; }
    ui::TDataSource& Source() { return source_; }

    bool open(const QStringList& sql) override;
    void close() override;
    bool isEmpty() const override;
    bool editing() const override;
    bool inserting() const override;
    void insert() override;
    void edit() override;
    void cancel() override;
    QString value(const QString& field) const override;
    void setValue(const QString& field, const QString& value) override;
    void setTime(const QString& field, const QDateTime& value) override;
    void trimFields() override;
    int postAndReadId(const QString& code) override;
    QDateTime serverNow() override;
    Lookup subjectExists(const QString& code, QChar groupKind, int year) override;
    QString subjectName(const QString& code, int year) override;
    bool codeExists(const QString& list, const QString& code) override;

private:
    ::TOraQuery query_;
    ::TOraQuery lookup_;  // the lookups' own query, so that they never touch the row
    ui::TDataSource source_;
};

}  // namespace lumo

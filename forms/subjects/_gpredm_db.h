#pragma once
// The subject picker's database part on the program's session: the list's query Qpredm over
// POVINN with its calculated names and its data source (the grid and the detail panel show it),
// the lookups of the chosen list, the hidden delete and the small group's listing.

#include "forms/subjects/_gpredm.h"

#include "foundation/session/_OraQuery.h"

#include "platform/ui/DataSource.h"

#include <functional>

namespace lumo {

class TPredmetyGridDb : public TPredmetyGridDatabase {
public:
    TPredmetyGridDb();
    ~TPredmetyGridDb() override;

    ::TOraQuery& Qpredm() { return query_; }
    ui::TDataSource& Source() { return source_; }

    // The rules a row edited in the detail panel must pass before it is posted: the refusal's
    // message, or empty (the window gives the controller's DetailPostRefusal).
    std::function<QString()> DetailRefusal;

    bool openList(const TBoundStatement& statement) override;
    int rowCount() const override;
    QString currentValue(const QString& field) const override;
    bool locate(const QString& code) override;
    void first() override;
    void setWritable(bool writable) override;
    Lookup subjectExists(const QString& code, QChar groupKind, int year) override;
    QString subjectName(const QString& code, const QString& language, int year) override;
    std::optional<int> examCount(const QString& code) override;
    bool deleteSubject(const QString& code, QString& error) override;
    void chooseSmallGroup(const QString& code, int year) override;

private:
    void calcFields(ora::TOraQuery& q);
    void beforePost(ora::TOraQuery& q);

    ::TOraQuery query_;
    ::TOraQuery lookup_;  // the lookups' own query, so that they never move the list
    ui::TDataSource source_;
};

}  // namespace lumo

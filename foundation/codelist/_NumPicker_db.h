#pragma once
// The code-list picker's database work on the program's session: the grid's rows (QVyberNum), the
// column metadata of TABULKY, the favourite codes of NUMKODFAK, the remembered filter of
// FILTRCISELNIK, the attachment rows of request types and the database's date. Every value goes in
// as a bound parameter; table and field names are the ones the catalogue and the picker checked.

#include "foundation/codelist/_NumPicker.h"
#include "foundation/session/_OraQuery.h"

namespace lumo {

class TSessionNumPickerDatabase : public TNumPickerDatabase {
public:
    TSessionNumPickerDatabase();

    ora::TOraQuery& rows() override { return QVyberNum; }
    bool openRows(const TPickerStatement& statement, const QString& list) override;
    std::optional<QList<TColumnMetaRow>> columnMetadata(const QString& list) override;
    std::optional<bool> hasFavourites(const QString& list, const QString& faculty) override;
    std::optional<TRememberedFilter> loadRememberedFilter(const QString& list) override;
    qint64 saveRememberedFilter(const QString& list, const TRememberedFilter& filter) override;
    bool requestTypeHasAttachments(const QString& code) override;
    QDate today() override;
    std::optional<QList<TFieldDefinition>> fieldDefinitions(const QString& table) override;

    // The grid's rows. The program's query class, on the program's session at each use.
    ::TOraQuery QVyberNum;

private:
    void onSession(::TOraQuery& q);
};

// The key of the remembered filter's row: the user, the role's settings memo, the application
// identity and the list.
struct TRememberedFilterKey {
    QString foident;
    int fidxx = 0;
    QString aplikace;
    QString ciselnik;
};
TRememberedFilterKey RememberedFilterKeyOf(const QString& list);

}  // namespace lumo

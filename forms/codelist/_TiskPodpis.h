#pragma once
// The signatory picker "Výběr osoby pro podpis": the office holders of a faculty (dean, vice-deans
// and the like) valid on a date, of which the user picks one; the choice is left in
// ChosenSignatory. The record editor of FAK fills the dean and the vice-dean from it.
//
// The logic is TTiskPodpisController's; it talks to the window through TTiskPodpisView and to the
// database through TTiskPodpisData (TTiskPodpisDb below). TFTiskPodpis (_TiskPodpis_form.h) is the
// thin window. This header includes no widget header.

#include <QChar>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ora {
class TOraQuery;
}

namespace lumo {

inline constexpr char16_t kSignatoryCaptionAll[] = u"Výběr osoby pro podpis";
inline constexpr char16_t kSignatoryCaptionOffice[] = u"Seznam funkcionářů VŠ";
inline constexpr char16_t kSignatoryLoadTitle[] = u"Chyba při načítání hodnot";

// The chosen person.
struct TUdaje {
    QString Jmeno;   // the full name with titles
    QString Fce;     // the function in Czech
    QString FceA;    // in English
    QString FceKod;  // the function's code
    QString Oident;  // the person's id
    QString FOd;     // the office's validity from
    QString FDo;     // and to
    QString Pohl;    // "M" or "F"
    bool operator==(const TUdaje&) const = default;
};
// The office holder chosen last in the signatory picker; empty when none was.
inline TUdaje ChosenSignatory;

// One line of the list, as read (trimmed).
struct TSignatoryRow {
    QString jmeno, funkce, afunkce, oident, datumOd, datumDo, pohlavi, funkceKod;
    bool operator==(const TSignatoryRow&) const = default;
};

// The function codes (FUNKCE_KOD) a kind of list shows: "0" all, "1" the dean's, "2" the
// vice-deans', "3" the dean alone, "4" the first vice-dean; none for any other kind.
QList<int> SignatoryFunctionCodes(QChar kind);
// The window's caption: the caller's, else by the kind.
QString SignatoryCaption(const QString& caption, QChar kind);
// The line of the first person whose id the preselection ("*"-separated ids) names; -1 for none.
int PreselectedSignatoryRow(const QList<TSignatoryRow>& rows, const QString& preselect);
// The list is not shown: kind "1" with exactly one person.
bool SignatoryTakenAtOnce(QChar kind, qsizetype rowCount);
TUdaje SignatoryOfRow(const TSignatoryRow& row);
// The name under which the developer's copy of the statement is written.
QString SignatoryDumpName(const QString& faculty, QChar kind, const QString& dbLogin,
                          const QString& loginUser, const QString& server);

// The list's statement (dialect text) into the query, with the faculty, the date and the person as
// bound values: the office holders of the kind's functions at the faculty whose office covers the
// day of DatumTisku ("DD.MM.YYYY", today on the database's clock when empty), the last day of an
// office included; with OsobaPodpis only that person, otherwise in the order of function and
// surname. DatumDo does not restrict the list. False when DatumTisku is not a date.
bool sqlTiskPodpis(ora::TOraQuery& qPom, QChar jakFce, const QString& fakulta,
                   const QString& datumTisku, const QString& datumDo, const QString& osobaPodpis);

class TTiskPodpisView {
public:
    virtual ~TTiskPodpisView() = default;
    virtual void setCaption(const QString& caption) = 0;
    virtual void setFacultyName(const QString& name) = 0;
    // The date, and the end date (shown only when not empty).
    virtual void setDates(const QString& date, const QString& dateTo) = 0;
    virtual void setRows(const QList<TSignatoryRow>& rows) = 0;
    virtual void selectRow(int row) = 0;
    virtual int currentRow() const = 0;
    virtual void setOkEnabled(bool enabled) = 0;
    // Modal until closed; true when closed with "&OK". Where nobody could answer it, it names
    // itself in the log and gives false.
    virtual bool showModal() = 0;
};

class TTiskPodpisData {
public:
    virtual ~TTiskPodpisData() = default;
    // The faculty's name (empty for no faculty).
    virtual QString facultyName(const QString& faculty) = 0;
    // The rows; none when the statement failed (reported).
    virtual std::optional<QList<TSignatoryRow>>
    load(QChar kind, const QString& faculty, const QString& date, const QString& dateTo) = 0;
};

class TTiskPodpisController {
public:
    TTiskPodpisController(TTiskPodpisView& view, TTiskPodpisData& data) : view_(view), data_(data)
    {}

    // The whole pick; true when a person was chosen (ChosenSignatory). Today stands for a missing
    // date on the labels.
    bool PickSignatory(const QString& preselect, const QString& date, const QString& dateTo,
                       const QString& faculty, QChar kind, const QString& caption,
                       const QDate& today);
    // The parts of the pick: the window filled (the number of rows, -1 when the statement
    // failed), and the row taken when the window closed (OK) or at once.
    int Prepare(const QString& preselect, const QString& date, const QString& dateTo,
                const QString& faculty, QChar kind, const QString& caption, const QDate& today);
    bool Take(int row);
    // Fills the list; the number of rows, -1 when the statement failed.
    int LoadSignatories();

    const QList<TSignatoryRow>& Rows() const { return rows_; }

private:
    TTiskPodpisView& view_;
    TTiskPodpisData& data_;
    QString preselect_, date_, dateTo_, faculty_;
    QChar kind_;
    QList<TSignatoryRow> rows_;
};

// The database part: the statement on the program's session (or the one given).
class TTiskPodpisDb : public TTiskPodpisData {
public:
    QString facultyName(const QString& faculty) override;
    std::optional<QList<TSignatoryRow>> load(QChar kind, const QString& faculty,
                                             const QString& date, const QString& dateTo) override;
};

// Shows the picker (see TTiskPodpisController::PickSignatory).
bool PickSignatory(const QString& preselect, const QString& date, const QString& dateTo,
                   const QString& faculty, QChar kind, const QString& caption = {});

}  // namespace lumo

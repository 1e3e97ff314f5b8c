#pragma once
// The fee-type restriction editor "Omezení dle typu poplatku": the rows of POTYPX_OMEZ of one fee
// type (a code of the code list POTYPX), each restricting the fee to a kind, a form and a
// financing of study ("-" for any) and to students, applicants or both.
//
// The rows may be changed only by a role with the code-list right (akNum) while the institution
// as a whole is chosen (CurrentFaculty equal to InstallationCode); anybody else sees them only.
//
// The logic is TPopTypOmezController's. It talks to the window through TPopTypOmezView and to the
// rows through TPopTypOmezData, so that every flow runs without a window and without a database;
// TPopTypOmezDb (_PopTypOmez_db.h) is the database part and TFPopTypOmez (_PopTypOmez_form.h) the
// thin window. This header includes no widget header.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace lumo {

struct TPrava;

inline constexpr char16_t kPopTypOmezCaption[] = u"Omezení dle typu poplatku";
inline constexpr char16_t kPopTypOmezTable[] = u"POTYPX_OMEZ";
inline constexpr char16_t kPopTypOmezDeleteQuestion[] = u"Opravdu chcete smazat vybraný záznam";
inline constexpr char16_t kPopTypOmezSaveFailed[] = u"Nepodařilo se uložit nový záznam";

// "-": any kind, form or financing, and both students and applicants.
inline constexpr char16_t kRestrictionAny[] = u"-";

// The code lists of the three combos, in the order of the combos.
inline const QStringList kRestrictionCodeLists{QStringLiteral("DRUH"), QStringLiteral("FST"),
                                               QStringLiteral("FINANCE")};
// The fields that hold "-" when nothing was chosen.
inline const QStringList kRestrictionDefaultFields{QStringLiteral("DRUH"), QStringLiteral("FST"),
                                                   QStringLiteral("FINANCE"),
                                                   QStringLiteral("PROGRAM")};
// The radio group "Program": its items and the values they stand for.
inline const QStringList kProgramItems{QStringLiteral("Oba"), QStringLiteral("Student"),
                                       QStringLiteral("Uchazeč")};
inline const QStringList kProgramValues{QStringLiteral("-"), QStringLiteral("S"),
                                        QStringLiteral("U")};

// The rows of one fee type; the code is the parameter KOD.
QStringList PopTypOmezSql();

// Whether the rows may be added, changed and deleted: the institution as a whole is chosen and the
// role holds the code-list right.
bool FeeTypeRestrictionsEditable(const QString& currentFaculty, const QString& installationCode,
                                 const TPrava& rights);

// The value a restriction field is stored with: "-" for nothing chosen (null or empty), else the
// value.
QVariant RestrictionValueToStore(const QVariant& value);

// What a restriction combo offers: the names of the code list's rows that may be chosen (not
// invalid), standing for their codes, then an empty item standing for "-" (any). A list that is
// not kept in memory offers the empty item alone.
struct TRestrictionChoices {
    QStringList items;
    QStringList values;

    bool operator==(const TRestrictionChoices&) const = default;
};
TRestrictionChoices RestrictionChoices(const QString& list);

// How the window looks in a state.
struct TPopTypOmezLook {
    bool detailEnabled = false;  // the panel PDetail with the combos, "Program" and the memo
    bool okVisible = false;
    bool navratVisible = false;
    bool zmizVisible = true;
    bool addEnabled = false;
    bool editEnabled = false;
    bool deleteEnabled = false;
    bool gridEnabled = true;  // the grid takes no other row while one is edited

    bool operator==(const TPopTypOmezLook&) const = default;
};

// While a row is edited or inserted: the detail panel enabled, "&OK" and "&Návrat" shown, "&Zmiz"
// hidden, the row buttons and the grid disabled; otherwise the reverse, the row buttons enabled
// only when the rows may be changed.
TPopTypOmezLook PopTypOmezLook(bool editing, bool canModify);

class TPopTypOmezView {
public:
    virtual ~TPopTypOmezView() = default;

    virtual void setLook(const TPopTypOmezLook& look) = 0;
    // Binds the three combos to their code lists and hidden edits, and releases them again.
    virtual void bindCodeLists() = 0;
    virtual void releaseCodeLists() = 0;
    // The detail panel's first control takes the focus (a row is being edited).
    virtual void focusDetail() = 0;
    // The program's yes/no question (with its question mark) and message.
    virtual bool ask(const QString& text) = 0;
    virtual void message(const QString& text) = 0;
    // Shows the window modally until it is closed; where nobody could answer it, it names itself in
    // the log and returns at once.
    virtual void showModal() = 0;
    virtual void closeWindow() = 0;
};

// The rows of one fee type. Failures of open and reopen are reported by the part itself (the
// program's query execution); those of the row operations are thrown as std::exception.
class TPopTypOmezData {
public:
    virtual ~TPopTypOmezData() = default;

    // Selects the rows of the code; false when the statement failed.
    virtual bool open(const QString& code) = 0;
    virtual void close() = 0;
    // A read-only source takes no edit.
    virtual void setReadOnly(bool readOnly) = 0;
    virtual bool editing() const = 0;
    virtual bool hasCurrentRow() const = 0;
    // A new row: ID 0, KOD the code, PROGRAM "-" (the item "Oba").
    virtual void insertRow(const QString& code) = 0;
    virtual void editRow() = 0;
    virtual void cancelRow() = 0;
    // Deletes the current row in the database at once.
    virtual void deleteRow() = 0;
    // Trims the text fields, stores "-" in DRUH, FST, FINANCE and PROGRAM when they are null, posts
    // the row and returns its ID (given by the database for a new row). A failure leaves the row
    // edited with what was typed.
    virtual qint64 saveRow() = 0;
    // Selects the rows again and moves to the row with the ID, to the last row when it is not
    // there; false when the statement failed.
    virtual bool reopenAt(qint64 id) = 0;
};

class TPopTypOmezController {
public:
    TPopTypOmezController(TPopTypOmezView& view, TPopTypOmezData& data) : view_(view), data_(data)
    {}

    // Binds the combos, selects the rows of Code and applies the rule of who may change them.
    // False when the rows could not be selected (reported); the window is then not shown.
    bool Prepare(const QString& code, const QString& currentFaculty,
                 const QString& installationCode, const TPrava& rights);
    // Prepare with the session's faculty, installation and rights, then the window modally.
    void EditFeeTypeRestrictions(const QString& code);

    // "Přidat", "Opravit", "Smazat", "&OK", "&Návrat", "&Zmiz".
    void BPridatClick();
    void BOpravitClick();
    void BSmazatClick();
    void BOKClick();
    void BNavratClick();
    void BZmizClick();
    // The rows' state changed (edit began or ended, the rows were selected).
    void StateChanged();
    // The window closes: an edit that was not saved is dropped, the combos are released and the
    // rows closed.
    void Closing();

    bool CanModify() const { return canModify_; }
    const QString& Code() const { return code_; }

private:
    // Begins an edit or insert; a failure is reported.
    void startEdit(const std::function<void()>& begin);

    TPopTypOmezView& view_;
    TPopTypOmezData& data_;
    QString code_;
    bool canModify_ = false;
    bool bound_ = false;
};

// Shows the editor modally for the rows of one fee-type code.
void EditFeeTypeRestrictions(const QString& code);

}  // namespace lumo

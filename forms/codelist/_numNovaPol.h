#pragma once
// The new record of the code list SELKLIC, whose codes are numbers the user never types: the user
// gives the Czech and English names, and OK draws the next number of SELKLIC_GEN that no row of
// SELKLIC holds yet and stores the row under it. The code-list picker opens it for a new row of
// SELKLIC; every other list gets its new rows in the record editor (_numedit.h).
//
// The logic is TNumNovaPolController's; it talks to the window through TNumNovaPolView and to the
// row through TNumNovaPolData (TNumNovaPolDb in _numNovaPol_db.h). TFNumNovaPol
// (_numNovaPol_form.h) is the thin window. This header includes no widget header.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace lumo {

inline constexpr char16_t kCodeRecordCaption[] = u"Editace záznamu číselníku";
inline constexpr char16_t kCodeRecordDetailTitle[] =
    u"Chyba při dotazu na detail číselníkové položky";
inline constexpr char16_t kNameRequired[] = u"Název musí být vyplněn!";
inline constexpr char16_t kRecordNotSaved[] = u"Nepovedlo se uložit záznam: ";
inline constexpr char16_t kSelklicSequenceTitle[] =
    u"Chyba při získávání čísla z generátoru SELKLIC";
inline constexpr char16_t kSelklicUniqueTitle[] = u"Chyba při kontrole jedinečnosti kódu";
inline constexpr char16_t kSelklicExhausted[] =
    u"Nepodařilo se získat číslo pro kód nového záznamu z generátoru SELKLIC.\r\n"
    u"Je třeba zkontrolovat generátor SELKLIC_GEN. Obraťte se na vašeho administrátora.";
// The tag of the labels that take their caption from the column metadata.
inline constexpr int kMetadataLabelTag = 99999;
// How many numbers OK draws at most before it gives up.
inline constexpr int kSelklicDrawLimit = 1001;

// The caption and hint the column metadata give a column, looked up from the metadata row From on:
// none when the column has no row or the caption there is empty.
struct TMetaCaption {
    QString caption;
    QString hint;
};
std::optional<TMetaCaption> ColumnMetaCaption(const QString& column, const QStringList& parSloupce,
                                              const QStringList& parNazvy,
                                              const QStringList& parLabel, qsizetype from = 0);
// The column a tagged label names: its component name without the first letter, upper-cased
// ("LNazev" names NAZEV); empty when characters 6 to 8 of the name hold a number other than 1.
QString MetadataLabelColumn(const QString& labelName);

// The empty row's statement of a list (dialect text): no row has the code "-1"; with the faculty
// in the key also within the faculty. The code and the faculty are the parameters KOD and
// FAKULTA. Empty when the list may not stand in a statement.
QStringList EmptyRowSql(const QString& list, bool facultyInKey);

// Drawing a free number: Next gives the sequence's next number (none: the statement failed), Used
// whether a row holds it (none: the count failed). A failed count ends the drawing without a
// number, as a failed sequence does: an unchecked number is never taken as free.
enum class TDrawOutcome { Found, AllUsed, SequenceFailed, CountFailed };
struct TDrawnCode {
    TDrawOutcome outcome = TDrawOutcome::AllUsed;
    QString code;  // the free number, when Found
    int drawn = 0;
};
TDrawnCode DrawFreeCode(const std::function<std::optional<qint64>()>& next,
                        const std::function<std::optional<bool>(qint64)>& used,
                        int limit = kSelklicDrawLimit);

class TNumNovaPolView {
public:
    virtual ~TNumNovaPolView() = default;
    // The labels tagged for the metadata: their component names.
    virtual QStringList metadataLabels() const = 0;
    virtual void setLabel(const QString& labelName, const QString& caption,
                          const QString& hint) = 0;
    virtual QString nameText() const = 0;
    virtual void focusName() = 0;
    virtual void message(const QString& text) = 0;
    // Modal until closed; true when closed with OK. Where nobody could answer it, it names itself
    // in the log and gives false.
    virtual bool showModal() = 0;
};

class TNumNovaPolData {
public:
    virtual ~TNumNovaPolData() = default;
    // Reads the empty row; false when the statement failed (reported).
    virtual bool open(const QString& list, const QString& faculty, bool facultyInKey) = 0;
    // A new row, FAKULTA the faculty unless that is empty.
    virtual void insertRow(const QString& faculty) = 0;
    // SELKLIC_GEN's next number; none when the statement failed (reported).
    virtual std::optional<qint64> nextNumber() = 0;
    // Whether a row of SELKLIC holds the number; none when the count failed (reported).
    virtual std::optional<bool> numberUsed(qint64 number) = 0;
    // KOD the code, the text fields trimmed, the row posted; throws the database's error.
    virtual void saveRow(const QString& code) = 0;
    virtual void cancelRow() = 0;
    virtual void close() = 0;
};

class TNumNovaPolController {
public:
    TNumNovaPolController(TNumNovaPolView& view, TNumNovaPolData& data) : view_(view), data_(data)
    {}

    // The whole call: the new code after OK; "-1" after "&Návrat", closing the window or a save
    // that failed; empty when the empty row could not be read.
    QString NewCodeRecord(const QString& list, const QString& faculty, const QStringList& parLabel,
                          const QStringList& parSloupce, const QStringList& parNazvy,
                          bool facultyInKey);
    // The parts of the call: before the window is shown (false: it is not shown) and after.
    bool Prepare(const QString& list, const QString& faculty, const QStringList& parLabel,
                 const QStringList& parSloupce, const QStringList& parNazvy, bool facultyInKey);
    QString Finish(bool ok);

    // "&OK": checks the name, draws the number and saves the row; the window then asks
    // FormCloseQuery whether it may close.
    void bOKClick();
    void BCancelClick();
    // Whether the window may close; the flag is set again for the next attempt.
    bool FormCloseQuery();

    const QString& DrawnCode() const { return code_; }
    bool Saved() const { return saved_; }

private:
    TNumNovaPolView& view_;
    TNumNovaPolData& data_;
    QString list_, faculty_;
    bool facultyInKey_ = false;
    QString code_;
    bool saved_ = false;
    bool closeFlag_ = true;
};

// Shows the form for a new row of the list (see TNumNovaPolController::NewCodeRecord).
QString NewCodeRecord(const QString& list, const QString& faculty, const QStringList& parLabel,
                      const QStringList& parSloupce, const QStringList& parNazvy,
                      bool facultyInKey);

}  // namespace lumo

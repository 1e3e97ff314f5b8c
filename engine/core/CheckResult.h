#pragma once
// The one-character result of a check, its combination, and the bilingual report convention.

#include <QChar>
#include <QString>
#include <QStringList>

namespace lumo::engine {

// "S" fulfilled, "D" second level, "O" third level, "N" not fulfilled, "-" not evaluated,
// "+" all state-exam parts allowed.
class CheckResult {
public:
    constexpr CheckResult() = default;
    constexpr CheckResult(char16_t code) : code_(code) {}  // NOLINT: a result is its character
    explicit CheckResult(QChar code) : code_(code.unicode()) {}

    static constexpr char16_t Fulfilled = u'S';
    static constexpr char16_t SecondLevel = u'D';
    static constexpr char16_t ThirdLevel = u'O';
    static constexpr char16_t NotFulfilled = u'N';
    static constexpr char16_t NotEvaluated = u'-';
    static constexpr char16_t AllStateExamParts = u'+';

    constexpr char16_t code() const { return code_; }
    QChar toChar() const { return QChar(code_); }
    QString toString() const { return QString(QChar(code_)); }

    friend constexpr bool operator==(CheckResult a, CheckResult b) { return a.code_ == b.code_; }

private:
    char16_t code_ = u'-';
};

// The result that wins in the order "NODS-": the earlier code of the two, a tie keeping First; a
// Second of "-" keeps First; a First outside the order is always kept, a Second outside counts as
// "N". A chain starts from "-".
CheckResult CombineResult(CheckResult first, CheckResult second);

// Appends `text` to `list` when there is a list; an empty text appends an empty line.
void AddReportLine(QStringList* list, const QString& text);

// The report pair of a check: each line goes once into the Czech and once into the English list.
struct ReportPair {
    QStringList* czech = nullptr;
    QStringList* english = nullptr;

    void add(const QString& czechText, const QString& englishText) const
    {
        AddReportLine(czech, czechText);
        AddReportLine(english, englishText);
    }
};

}  // namespace lumo::engine

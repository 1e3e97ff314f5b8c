/*
 * Creates a code-list row whose code is drawn from a number sequence instead of being typed.
 * Prepare reads an empty row, starts an insert on it and captions the tagged labels; the window
 * then runs, and Finish turns the outcome into the returned code and closes the data. In between,
 * bOKClick draws the number and saves, leaving its verdict in closeFlag_ for FormCloseQuery and in
 * saved_ for Finish. The free functions ahead of the controller touch neither window nor database.
 */
#include "forms/codelist/_numNovaPol.h"

#include "foundation/catalog/_Num.h"
#include "foundation/session/_DirectSql.h"

using namespace Qt::StringLiterals;

namespace lumo {

std::optional<TMetaCaption> ColumnMetaCaption(const QString& column, const QStringList& parSloupce,
                                              const QStringList& parNazvy,
                                              const QStringList& parLabel, qsizetype from)
{
    // The search is case-sensitive and only the wanted name is upper-cased, so parSloupce has to
    // hold upper-case names. The three lists run in parallel; a hint list that is too short gives
    // an empty hint, not a failure.
    const qsizetype at = parSloupce.indexOf(column.toUpper(), from);
    if (at < 0 || at >= parNazvy.size() || parNazvy[at].isEmpty())
        return std::nullopt;
    return TMetaCaption{parNazvy[at], at < parLabel.size() ? parLabel[at] : QString()};
}

QString MetadataLabelColumn(const QString& labelName)
{
    // Characters 6 to 8 may number the label; only the first one of a column counts.
    bool isNumber = false;
    const int number = labelName.mid(5, 3).trimmed().toInt(&isNumber);
    if (isNumber && number != 1)
        return {};
    return labelName.mid(1).toUpper();
}

QStringList EmptyRowSql(const QString& list, bool facultyInKey)
{
    // A table name cannot be bound as a parameter, so it goes into the text itself, and a list for
    // which CodeListTable gives nothing yields no statement at all.
    const QString table = CodeListTable(list);
    if (table.isEmpty())
        return {};
    QStringList sql{u"Select * from "_s + table + u" where KOD = :KOD"_s};
    if (facultyInKey)
        sql << u"and FAKULTA = :FAKULTA"_s;
    return sql;
}

TDrawnCode DrawFreeCode(const std::function<std::optional<qint64>()>& next,
                        const std::function<std::optional<bool>(qint64)>& used, int limit)
{
    TDrawnCode r;
    while (r.drawn < limit) {
        const std::optional<qint64> number = next();
        if (!number) {
            r.outcome = TDrawOutcome::SequenceFailed;
            return r;
        }
        // Counted before the check, so a number whose count failed is included. If 7 is taken and
        // 8 is free, the result is Found, code "8", drawn 2.
        ++r.drawn;
        const std::optional<bool> taken = used(*number);
        if (!taken) {
            r.outcome = TDrawOutcome::CountFailed;
            return r;
        }
        if (!*taken) {
            r.outcome = TDrawOutcome::Found;
            r.code = QString::number(*number);
            return r;
        }
    }
    r.outcome = TDrawOutcome::AllUsed;
    return r;
}

QString TNumNovaPolController::NewCodeRecord(const QString& list, const QString& faculty,
                                             const QStringList& parLabel,
                                             const QStringList& parSloupce,
                                             const QStringList& parNazvy, bool facultyInKey)
{
    if (!Prepare(list, faculty, parLabel, parSloupce, parNazvy, facultyInKey))
        return {};
    return Finish(view_.showModal());
}

bool TNumNovaPolController::Prepare(const QString& list, const QString& faculty,
                                    const QStringList& parLabel, const QStringList& parSloupce,
                                    const QStringList& parNazvy, bool facultyInKey)
{
    list_ = list.toUpper();
    faculty_ = faculty;
    facultyInKey_ = facultyInKey;
    code_.clear();
    saved_ = false;
    closeFlag_ = true;
    // On this early exit nothing was inserted and Finish is not run; NewCodeRecord then returns an
    // empty string, distinct from the "-1" of a cancelled window.
    if (!data_.open(list_, faculty_, facultyInKey_))
        return false;
    data_.insertRow(faculty_);
    if (!parNazvy.isEmpty()) {
        for (const QString& label : view_.metadataLabels()) {
            const QString column = MetadataLabelColumn(label);
            if (column.isEmpty())
                continue;
            if (const auto meta = ColumnMetaCaption(column, parSloupce, parNazvy, parLabel))
                view_.setLabel(label, meta->caption, meta->hint);
        }
    }
    return true;
}

QString TNumNovaPolController::Finish(bool ok)
{
    const QString result = ok && saved_ ? code_ : u"-1"_s;
    // An unsaved insert has to be dropped while the query is still open, hence before close.
    if (!saved_)
        data_.cancelRow();
    data_.close();
    return result;
}

void TNumNovaPolController::bOKClick()
{
    if (view_.nameText().trimmed().isEmpty()) {
        view_.message(QString::fromUtf16(kNameRequired));
        closeFlag_ = false;
        view_.focusName();
        return;
    }
    const TDrawnCode drawn = DrawFreeCode([this] { return data_.nextNumber(); },
                                          [this](qint64 n) { return data_.numberUsed(n); });
    code_ = drawn.code;
    // Only the exhausted drawing gets a message here, because the data part has already reported a
    // failed statement. The window stays open in all three cases.
    if (drawn.outcome != TDrawOutcome::Found) {
        closeFlag_ = false;
        view_.focusName();
        if (drawn.outcome == TDrawOutcome::AllUsed)
            view_.message(QString::fromUtf16(kSelklicExhausted));
        return;
    }
    try {
        data_.saveRow(code_);
        saved_ = true;
    } catch (const std::exception& e) {
        // closeFlag_ stays true after a failed save: the row is cancelled, the window may close,
        // and Finish gives "-1" because saved_ is still false.
        view_.message(QString::fromUtf16(kRecordNotSaved) + ErrorMessageOf(e));
        data_.cancelRow();
    }
}

void TNumNovaPolController::BCancelClick() { data_.cancelRow(); }

bool TNumNovaPolController::FormCloseQuery()
{
    // A refusal holds for one question only. Without the reset, one missing name would also block
    // the next attempt to close.
    const bool allowed = closeFlag_;
    closeFlag_ = true;
    return allowed;
}

}  // namespace lumo

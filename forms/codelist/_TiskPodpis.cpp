/*
 * Lets the user choose who signs a document and leaves the choice in the global ChosenSignatory. A
 * pick runs Prepare, which clears the old choice, fills the labels and loads the list, and then
 * Take, which copies one row into ChosenSignatory. Between them the window is shown, unless the
 * kind and the number of rows make the choice obvious. The rows come from a statement built by
 * sqlTiskPodpis and run on the program's session. Prepare must come before Take, since Take relies
 * on the loaded rows and on the cleared choice.
 */
#include "forms/codelist/_TiskPodpis.h"

#include "foundation/catalog/_Num.h"
#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/session/_Conn.h"
#include "foundation/session/_DirectSql.h"
#include "foundation/session/_InitSession.h"
#include "foundation/session/_OraQuery.h"
#include "foundation/session/_RunQuery.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/util/_PROC_text.h"

#include "platform/db/OraSession.h"

#include <QStringBuilder>

using namespace Qt::StringLiterals;

namespace lumo {

// The list for '0' is the union of those for '1' and '2', while '3' and '4' take the first code of
// each. A code added to one of the groups has to be added to '0' as well.
QList<int> SignatoryFunctionCodes(QChar kind)
{
    switch (kind.unicode()) {
    case u'0':
        return {1, 2, 3, 15, 16};
    case u'1':
        return {1, 2, 3};
    case u'2':
        return {15, 16};
    case u'3':
        return {1};
    case u'4':
        return {15};
    default:
        return {};
    }
}

// Only kind '0' has a default caption of its own; every other kind, known or not, gets the caption
// of the office holders.
QString SignatoryCaption(const QString& caption, QChar kind)
{
    if (!caption.isEmpty())
        return caption;
    return QString::fromUtf16(kind == u'0' ? kSignatoryCaptionAll : kSignatoryCaptionOffice);
}

// The order of the rows decides, not the order of the ids in the preselection. A row without an id
// is never preselected.
int PreselectedSignatoryRow(const QList<TSignatoryRow>& rows, const QString& preselect)
{
    if (preselect.isEmpty())
        return -1;
    // Stars at both ends make the first and last id delimited like those in the middle: 12*34
    // becomes *12*34*.
    const QString list = u'*' + preselect + u'*';
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (!rows[i].oident.isEmpty() && InStarListTwin(rows[i].oident, list))
            return static_cast<int>(i);
    return -1;
}

// Kind '1' with no row or several rows, and the -1 of a failed load, still lead to the window.
bool SignatoryTakenAtOnce(QChar kind, qsizetype rowCount) { return kind == u'1' && rowCount == 1; }

// The fields are filled by position and all are QString, so a wrong order would compile unnoticed.
// The order is that of TUdaje, where the function code stands fourth, not that of TSignatoryRow,
// where it is last.
TUdaje SignatoryOfRow(const TSignatoryRow& row)
{
    return {row.jmeno,  row.funkce,  row.afunkce, row.funkceKod,
            row.oident, row.datumOd, row.datumDo, row.pohlavi};
}

// For faculty F1, kind '1', database login A, user B and server X the name is
// vyberDekana_F1_1_A_B_X; when both logins are A it is vyberDekana_F1_1_A_X.
QString SignatoryDumpName(const QString& faculty, QChar kind, const QString& dbLogin,
                          const QString& loginUser, const QString& server)
{
    QString name = u"vyberDekana_"_s % faculty % u'_' % kind % u'_' % dbLogin;
    if (dbLogin != loginUser)
        name += u'_' + loginUser;
    return name % u'_' % server;
}

bool sqlTiskPodpis(ora::TOraQuery& qPom, QChar jakFce, const QString& fakulta,
                   const QString& datumTisku, const QString& /*datumDo*/,
                   const QString& osobaPodpis)
{
    // Stays invalid when no date is given; the validity later decides between the bound date and
    // the database's clock.
    QDateTime day;
    if (!datumTisku.isEmpty()) {
        // An impossible date such as 31.02.2024 gives an invalid value, and the function returns
        // before the query is touched.
        day = QDateTime(QDate::fromString(datumTisku, u"dd.MM.yyyy"_s), QTime(0, 0));
        if (!day.isValid())
            return false;
    }
    QStringList codes;
    for (int c : SignatoryFunctionCodes(jakFce))
        codes << QString::number(c);
    // The parameter DATUM exists in the text only with a valid day, so the binding below has to
    // test the same condition.
    const QString dayExpr = day.isValid() ? u":DATUM"_s : u"SYSDATE"_s;
    // The left join keeps an office holder whose function code has no entry in VSFUNKCE. An
    // unknown kind has no codes and gets in (-1), because an empty list in parentheses is not
    // valid SQL. The codes are numbers from SignatoryFunctionCodes and go into the text; the
    // faculty, date and person are bound.
    QStringList sql{
        // A missing title leaves no blank before the name and no comma after it.
        u"Select Trim(Nvl(fd.TITULY_PRED, \"\") || \" \" || Nvl(fd.JMENO, \"\") || \" \" ||"_s,
        u"            Nvl(fd.PRIJMENI, \"\")) ||"_s,
        u"       case when Trim(fd.TITULY_ZA) is not null then \", \" || Trim(fd.TITULY_ZA) end"_s
        u" JMENO,"_s,
        u"       Trim(case when fd.POHLAVI = 2 then Nvl(vs.ZNAZEV, \"\") else Nvl(vs.NAZEV, \"\")"_s
        u" end || \" \" || Nvl(fd.FUNKCE_POPIS, \"\")) FUNKCE,"_s,
        u"       Trim(Nvl(vs.ANAZEV, \"\") || \" \" || Nvl(fd.FUNKCE_APOPIS, \"\")) AFUNKCE,"_s,
        u"       case fd.POHLAVI when 1 then \"M\" when 2 then \"F\" end POHLAVI,"_s,
        u"       fd.OIDENT, fd.DATUM_OD, fd.DATUM_DO, fd.FUNKCE_KOD"_s,
        u"  from FUNKCE_DEKANI fd left join VSFUNKCE vs on fd.FUNKCE_KOD = vs.KOD"_s,
        u" where fd.FUNKCE_KOD in ("_s + (codes.isEmpty() ? u"-1"_s : codes.join(u',')) + u')',
        u"   and fd.FAKULTA = :FAKULTA"_s,
        // Whole days: an office holder is listed on the last day of the office as well.
        u"   and Trunc("_s + dayExpr + u") between Trunc(fd.DATUM_OD) and Trunc(fd.DATUM_DO)"_s};
    // The order matters to the callers: the first matching row is preselected, and the first row
    // is the one selected when nothing matches.
    if (!osobaPodpis.isEmpty())
        sql << u"   and fd.OIDENT = :OIDENT"_s;
    else
        sql << u" order by fd.FUNKCE_KOD, fd.PRIJMENI"_s;
    if (!SetDialectSql(qPom, sql))
        return false;
    qPom.ParamByName(u"FAKULTA"_s).SetAsString(fakulta);
    if (day.isValid())
        qPom.ParamByName(u"DATUM"_s).SetAsDateTime(day);
    if (!osobaPodpis.isEmpty())
        qPom.ParamByName(u"OIDENT"_s).SetAsString(osobaPodpis);
    return true;
}

bool TTiskPodpisController::PickSignatory(const QString& preselect, const QString& date,
                                          const QString& dateTo, const QString& faculty, QChar kind,
                                          const QString& caption, const QDate& today)
{
    // A failed load gives -1. The window then opens with an empty list and OK disabled, and the
    // pick ends without a choice.
    const int count = Prepare(preselect, date, dateTo, faculty, kind, caption, today);
    if (SignatoryTakenAtOnce(kind, count))
        return Take(0);
    return Take(view_.showModal() ? view_.currentRow() : -1);
}

int TTiskPodpisController::Prepare(const QString& preselect, const QString& date,
                                   const QString& dateTo, const QString& faculty, QChar kind,
                                   const QString& caption, const QDate& today)
{
    // Cleared first, so that a cancelled or failed pick cannot leave the previous person behind as
    // if just chosen.
    ChosenSignatory = {};
    preselect_ = preselect;
    date_ = date.trimmed();
    dateTo_ = dateTo.trimmed();
    kind_ = kind;
    faculty_ = faculty;
    view_.setCaption(SignatoryCaption(caption, kind));
    view_.setFacultyName(faculty.isEmpty() ? QString() : data_.facultyName(faculty));
    // Today is only put on the label. The member stays empty, so the statement uses the database's
    // own day.
    view_.setDates(date_.isEmpty() ? today.toString(u"dd.MM.yyyy"_s) : date_, dateTo_);
    return LoadSignatories();
}

// A row out of range, such as -1 for a cancelled window, leaves the choice as Prepare cleared it.
// Success is read from the person's id, so a row without one does not count as chosen.
bool TTiskPodpisController::Take(int row)
{
    if (row >= 0 && row < rows_.size())
        ChosenSignatory = SignatoryOfRow(rows_[row]);
    return !ChosenSignatory.Oident.isEmpty();
}

int TTiskPodpisController::LoadSignatories()
{
    // Emptied in memory and in the window before loading, so a failed statement never leaves the
    // rows of an earlier list to be chosen.
    rows_.clear();
    view_.setRows({});
    const std::optional<QList<TSignatoryRow>> rows = data_.load(kind_, faculty_, date_, dateTo_);
    if (rows)
        rows_ = *rows;
    view_.setRows(rows_);
    const int at = PreselectedSignatoryRow(rows_, preselect_);
    // Without a match the first row is selected, so that OK has a row to take at once.
    if (at >= 0)
        view_.selectRow(at);
    else if (!rows_.isEmpty())
        view_.selectRow(0);
    view_.setOkEnabled(!rows_.isEmpty());
    return rows ? static_cast<int>(rows_.size()) : -1;
}

QString TTiskPodpisDb::facultyName(const QString& faculty) { return CodeText(u"FAK"_s, faculty); }

// A missing value means failure, already reported in a message; an empty list means that the
// statement ran and nobody holds such an office on that day.
std::optional<QList<TSignatoryRow>> TTiskPodpisDb::load(QChar kind, const QString& faculty,
                                                        const QString& date, const QString& dateTo)
{
    ::TOraQuery q(ProgramSession());
    try {
        if (!sqlTiskPodpis(q, kind, faculty, date, dateTo, {})) {
            ShowMessageBox(QString::fromUtf16(kSignatoryLoadTitle) + u": "_s + date);
            return std::nullopt;
        }
        // The developer's copy of the statement; the developer setting alone decides.
        if (IsDeveloperLogin())
            DumpSql(q,
                    SignatoryDumpName(faculty, kind, DbLogin, LoginUser,
                                      q.Session() ? q.Session()->Server() : QString()),
                    u"txt"_s);
        if (!RunQuery(q, false, true, QString::fromUtf16(kSignatoryLoadTitle)))
            return std::nullopt;
        QList<TSignatoryRow> rows;
        const auto text = [&q](const QString& f) { return q.FieldByName(f).AsString().trimmed(); };
        // Columns are read by name, so their order in the select is free, but the values must
        // follow the field order of TSignatoryRow.
        for (q.First(); !q.Eof(); q.Next())
            rows << TSignatoryRow{text(u"JMENO"_s),   text(u"FUNKCE"_s),    text(u"AFUNKCE"_s),
                                  text(u"OIDENT"_s),  text(u"DATUM_OD"_s),  text(u"DATUM_DO"_s),
                                  text(u"POHLAVI"_s), text(u"FUNKCE_KOD"_s)};
        return rows;
    } catch (const std::exception& e) {
        ShowMessageBox(QString::fromUtf16(kSignatoryLoadTitle) + u": "_s + ErrorMessageOf(e));
        return std::nullopt;
    }
}

}  // namespace lumo

/*
 * Answers validation questions by running short statements against the database and reducing the
 * outcome to a Lookup, a bool or a text. The subject and group lookups share one path: OnQuery
 * picks the query object, the statement is set and its values bound, and RowFound turns the run
 * into No, Yes or Failed. The named checks load a pattern row first and then match it locally with
 * QRegularExpression; the e-mail check is a special case of that path. CheckLettersDb instead
 * keeps a static procedure object between calls, which must be bound to the current session before
 * it runs.
 */
#include "foundation/routines/_Validate.h"

#include "foundation/catalog/_FlistTB.h"
#include "foundation/messages/_Message.h"
#include "foundation/session/_Conn.h"
#include "foundation/session/_OraQuery.h"
#include "foundation/session/_RunQuery.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/signin/_Prava.h"
#include "foundation/sql/_SqlBuild.h"
#include "foundation/sql/_SqlDialect.h"
#include "foundation/util/_StrUtil.h"

#include "platform/db/OraStoredProc.h"
#include "platform/db/OraTypes.h"

#include <QPointer>
#include <QWidget>

#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace lumo {

namespace {

// Runs Lookup on the caller's query, or on one of its own when the caller gives none.
template <typename F>
Lookup OnQuery(ora::TOraQuery* query, F&& lookup)
{
    // The local query lives only until the return. That is enough, because the lookup has reduced
    // the rows to a Lookup value by then.
    if (query)
        return lookup(*query);
    ::TOraQuery own(ProgramSession());
    return lookup(own);
}

Lookup RowFound(ora::TOraQuery& query, bool reportError)
{
    // A failed run is separated first, since the row test below says nothing about a statement
    // that did not run.
    if (!RunQuery(query, false, reportError))
        return Lookup::Failed;
    return query.IsEmpty() ? Lookup::No : Lookup::Yes;
}

// A group code's row: "Select id from Table where id = :ID" and the extra condition.
Lookup GroupRowExists(ora::TOraQuery* query, const QString& code, QStringView prefix,
                      const QString& table, const QString& extraCondition = {})
{
    // The code is parsed before the query is touched, so a malformed code leaves the text and
    // parameters of the caller's query as they were.
    const std::optional<qint64> id = GroupCodeNumber(code, prefix);
    if (!id)
        return Lookup::No;
    return OnQuery(query, [&](ora::TOraQuery& q) {
        // Table and extraCondition are spliced in as plain text, so they must stay constants of
        // this code. Only the id, which comes from the input, is bound.
        QStringList sql{u"Select id from "_s + table, u" where id = :ID"_s};
        if (!extraCondition.isEmpty())
            sql << u"   and "_s + extraCondition;
        SetDialectSql(q, sql);
        q.ParamByName(u"ID"_s).SetAsInteger(*id);
        return RowFound(q, false);
    });
}

// Shows and focuses the control of a failed check.
void FocusControl(QWidget* control)
{
    if (!control)
        return;
    control->show();
    control->setFocus();
}

}  // namespace

// --- subjects and groups --------------------------------------------------------------------------

Lookup SubjectExists(ora::TOraQuery* query, const QString& code, bool required, QChar groupLetter,
                     int year)
{
    // A blank code must not reach SubjectWhere, which leaves the code condition out for it.
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        return required ? Lookup::No : Lookup::Yes;
    return OnQuery(query, [&](ora::TOraQuery& q) {
        QStringList sql{u"select POVINN from "_s + TableName(tbPOVINN),
                        u" where "_s + SubjectWhere(trimmed, year, groupLetter)};
        // The user's filter is the role's own condition; in parentheses an "or" in it cannot
        // widen the match beyond the subject asked for.
        const QString& filter = UserRights.UFiltr[tbPOVINN];
        // The letter "*" skips the filter. An empty filter must be skipped too, because "and ()"
        // is not valid SQL.
        if (groupLetter != u'*' && !filter.isEmpty())
            sql << u"   and ("_s + filter + u')';
        SetDialectSql(q, sql);
        return RowFound(q, true);
    });
}

Lookup SubjectValidInYear(ora::TOraQuery* query, const QString& code, int year)
{
    return OnQuery(query, [&](ora::TOraQuery& q) {
        SetDialectSql(q, {u"Select POVINN from POVINN"_s,
                          u" where POVINN = :POVINN and VPlatiOd <= :SKR and VPlatiDo >= :SKR"_s});
        q.ParamByName(u"POVINN"_s).SetAsString(code.trimmed());
        // The year is bound as text, so both bounds are compared in string order, which agrees
        // with numeric order as long as the years have four digits.
        q.ParamByName(u"SKR"_s).SetAsString(QString::number(year));
        return RowFound(q, false);
    });
}

std::optional<qint64> GroupCodeNumber(const QString& code, QStringView prefix)
{
    // An empty prefix matches every text, so the plan code "123" goes straight to the digit test,
    // while "-123" is refused there because of its "-".
    if (!code.startsWith(prefix))
        return std::nullopt;
    const QStringView digits = QStringView(code).mid(prefix.size());
    if (!IsAsciiDigits(digits))
        return std::nullopt;
    bool ok = false;
    // For an empty text, as left by the code "-", and for numbers beyond 64 bits toLongLong clears
    // ok. The second test then cuts at 2147483647, so "2147483648" gives none.
    const qint64 n = digits.toLongLong(&ok, 10);
    // The ids are integers: a longer number is no id at all.
    if (!ok || n > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return n;
}

Lookup PlanGroupExists(ora::TOraQuery* query, const QString& code)
{
    return GroupRowExists(query, code, u"", u"tv_skupina"_s);
}

Lookup StateExamGroupExists(ora::TOraQuery* query, const QString& code)
{
    return GroupRowExists(query, code, u"-", u"szskup"_s);
}

Lookup CreditGroupExists(ora::TOraQuery* query, const QString& code)
{
    return GroupRowExists(query, code, u"=", u"tv_kredity"_s, u"jazyk_kod is not null"_s);
}

// --- named patterns -------------------------------------------------------------------------------

QRegularExpression::PatternOptions RegexpOptions(const QString& letters)
{
    QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption;
    if (letters.contains(u'i') && !letters.contains(u'c'))
        options |= QRegularExpression::CaseInsensitiveOption;
    if (letters.contains(u'm'))
        options |= QRegularExpression::MultilineOption;
    if (letters.contains(u'n'))
        options |= QRegularExpression::DotMatchesEverythingOption;
    return options;
}

std::optional<bool> RegexpMatches(const QString& pattern, const QString& letters,
                                  const QString& value, QString* error)
{
    const QRegularExpression re(pattern, RegexpOptions(letters));
    // Tested before matching, because a match with an invalid pattern merely finds nothing and
    // would look like an ordinary mismatch.
    if (!re.isValid()) {
        if (error)
            *error = re.errorString() + u" ("_s + QString::number(re.patternErrorOffset()) + u')';
        return std::nullopt;
    }
    return re.match(value).hasMatch();
}

bool CheckRegexp(const QString& value, const QString& checkName, bool showMessage, bool required,
                 const QString& requiredMessage, QWidget* focusControl)
{
    // The row's texts are copied out of the inner block, so the query is already destroyed when
    // the checks below open a message box.
    QString pattern;
    QString letters;
    QString failureText;
    {
        ::TOraQuery q(ProgramSession());
        SetDialectSql(q, {u"Select RExpr, RExprMatch, RPopisChyby"_s, u"  from REGEXP_KONTROLY"_s,
                          u" where Upper(RKod) = :RKOD"_s});
        q.ParamByName(u"RKOD"_s).SetAsString(checkName.toUpper());
        if (!RunQuery(q, false, true, QString::fromUtf16(kRegexpTableFailed)))
            return false;
        // Without a row the pattern stays empty, so an unknown name and a row with an empty
        // pattern end in the same failure below.
        if (!q.IsEmpty()) {
            pattern = q.FieldByName(u"REXPR"_s).AsString();
            letters = q.FieldByName(u"REXPRMATCH"_s).AsString();
            failureText = q.FieldByName(u"RPOPISCHYBY"_s).AsString();
        }
    }

    // Its result is false in every case, so callers can return it directly or place it after "||".
    // An empty message moves the focus without opening a box.
    auto fail = [&](const QString& message) {
        if (showMessage) {
            if (!message.isEmpty())
                ShowMessageBox(message);
            FocusControl(focusControl);
        }
        return false;
    };

    // The pattern is tested before the value, so a missing check fails even for an empty value
    // that is not required.
    if (pattern.isEmpty())
        return fail(QString::fromUtf16(kRegexpMissing) + u'"' + checkName + u'"');

    if (value.isEmpty())
        return !required || fail(requiredMessage);

    QString error;
    const std::optional<bool> matched = RegexpMatches(pattern, letters, value, &error);
    if (!matched) {
        const QString text =
            QString::fromUtf16(kRegexpInvalidPattern) + u'"' + checkName + u"\": "_s + error;
        if (showMessage)
            ShowMessageBox(text);  // the worker's messages are lines of its log
        else
            WriteLogLine(LogFileName, text);
        // The text has already been shown or logged, so fail gets an empty message and is left
        // with the focus and the result.
        return fail(QString());
    }
    // On a match the right side is not evaluated, so nothing is shown and the focus stays where it
    // is.
    return *matched || fail(failureText);
}

bool CheckEmailField(const QString& value, bool showMessage, bool required, QWidget* focusControl)
{
    const QString address = value.trimmed();
    // A blank address is settled here, because CheckRegexp would read the table first and could
    // fail on a missing pattern even when the field is optional.
    if (address.isEmpty()) {
        if (!required)
            return true;
        if (showMessage) {
            ShowMessageBox(QString::fromUtf16(kEmailRequired));
            FocusControl(focusControl);
        }
        return false;
    }
    return CheckRegexp(address, QString::fromUtf16(kEmailCheckName), showMessage, required,
                       QString::fromUtf16(kEmailRequired), focusControl);
}

// --- the database's name check --------------------------------------------------------------------

bool CheckLettersDb(const QString& text, int number, const QString& extra, QString& result)
{
    static std::unique_ptr<ora::TOraStoredProc> proc;
    // The data module the object was bound with: a session of a new data module may live at the
    // address of a gone one, so the session's address alone does not tell.
    static QPointer<TConn> boundConn;
    // Cleared before text and extra are read, so the caller must not pass the same string as input
    // and as result.
    result.clear();
    ora::TOraSession* const session = ProgramSession();
    if (!proc) {
        proc = std::make_unique<ora::TOraStoredProc>(session);
        proc->SetStoredProcName(u"STDOWNER.CHECK_LETTERS"_s);
        proc->CreateParam(ora::DataType::String, u"RESULT"_s, ora::ParamDirection::ResultValue);
        proc->CreateParam(ora::DataType::String, u"VSTUP"_s, ora::ParamDirection::Input);
        proc->CreateParam(ora::DataType::Integer, u"CISLO"_s, ora::ParamDirection::Input);
        proc->CreateParam(ora::DataType::String, u"DALSI"_s, ora::ParamDirection::Input);
    } else if (boundConn.data() != Conn || proc->Session() != session) {
        // A QPointer turns null when its object is deleted, so a new data module is noticed even
        // at the old address. The parameters created above are kept; only the session changes.
        proc->SetSession(session);
    }
    boundConn = Conn;
    try {
        proc->ParamByName(u"VSTUP"_s).SetAsString(text);
        proc->ParamByName(u"CISLO"_s).SetAsInteger(number);
        proc->ParamByName(u"DALSI"_s).SetAsString(extra);
        proc->ExecProc();
        // Assigned last, so an exception in any earlier step leaves the result as cleared at the
        // top.
        result = proc->ParamByName(u"RESULT"_s).AsString();
        return true;
    } catch (const std::exception& e) {
        // Bound again, so that the next call also finds a session that was replaced meanwhile.
        proc->SetSession(session);
        ShowMessageBox(QString::fromUtf16(kCheckLettersFailed) + QString::fromUtf8(e.what()));
        return false;
    }
}

}  // namespace lumo

/*
 * Runs the program's statements and turns their failures into a message, a log line or an entry in
 * the caller's error list. RunQuery is the interactive road: it connects a closed session, refuses
 * half-prepared text, and on failure writes a script that repeats the statement with its parameter
 * values. StatementScript builds that script and SaveScriptFile stores it; the developer dump uses
 * the same pair. The remaining functions post records, fetch generated keys, forward transactions
 * to the program's session and recognise lost connections.
 */
#include "foundation/session/_RunQuery.h"

#include "foundation/messages/_Message.h"
#include "foundation/params/_params.h"
#include "foundation/session/_Conn.h"
#include "foundation/session/_DirectSql.h"
#include "foundation/session/_OraQuery.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/sql/_SqlBuild.h"
#include "foundation/sql/_SqlDialect.h"

#include "platform/db/OraValue.h"

#include <QCursor>
#include <QFile>
#include <QGuiApplication>

#include <cstdlib>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace lumo {

namespace {

// The hourglass while a statement runs; the cursor as it was afterwards.
class WaitCursor {
public:
    // A process without a GUI application has no cursor to change. The answer is remembered so
    // that each override is matched by exactly one restore.
    WaitCursor() : active_(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (active_)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~WaitCursor()
    {
        if (active_)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool active_;
};

void reportTo(QStringList* errors, const QString& text)
{
    // A caller that passes a list gets the text there and no message box appears.
    if (errors)
        errors->append(text);
    else
        ShowMessageBox(text);
}

// The text between the title and the message: where the dump went, when it could be written.
QString dumpJoint(bool saved, const QString& path)
{
    return saved ? u"\r\n(viz soubor "_s + path + u"): "_s : u": "_s;
}

// The lines of the SQL text as they would run; a line that failed preparation shows its text as
// the program wrote it.
QStringList scriptSqlLines(const QStringList& sql)
{
    QStringList out;
    out.reserve(sql.size());
    // The first character of an unprepared line is only its mark, so it is cut off before the
    // literals are restored.
    for (const QString& l : sql)
        out << (IsUnpreparedLine(l) ? UnshieldLiteralText(l.mid(1)) : l);
    return out;
}

bool endsWithSemicolon(const QStringList& lines)
{
    // Searches backwards past blank lines, since the last line with text decides whether the
    // script must add its own ";".
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QString t = lines[i].trimmed();
        if (!t.isEmpty())
            return t.endsWith(u';');
    }
    return false;
}

}  // namespace

// --- the script --------------------------------------------------------------------------------------

QString ScriptParamType(const ora::TOraParam& param)
{
    // A declaration needs a length, so a size of 0 becomes 1000: a string parameter without a size
    // is declared as VARCHAR2(1000).
    const QString size = QString::number(param.Size() > 0 ? param.Size() : 1000);
    switch (param.GetDataType()) {
    case ora::DataType::Unknown:
        return u"VARCHAR2(100)"_s;
    case ora::DataType::String:
        return u"VARCHAR2("_s + size + u')';
    case ora::DataType::Integer:
    case ora::DataType::Float:
        return u"NUMBER"_s;
    case ora::DataType::Boolean:
        return u"VARCHAR2(1)"_s;
    case ora::DataType::Date:
        return u"DATE"_s;
    case ora::DataType::Blob:
        return u"BLOB("_s + size + u')';
    case ora::DataType::Clob:
        return u"CLOB("_s + size + u')';
    }
    return u"???"_s;
}

QString ScriptParamValue(const ora::TOraParam& param, int row)
{
    // A negative row asks for the plain value. A parameter that holds no array gives the same
    // value for each row of an array run.
    const QVariant v = row < 0 || param.Length() == 0 ? param.Value() : param.ItemValue(row);
    const ora::DataType type = param.GetDataType();
    switch (type) {
    case ora::DataType::Integer:
    case ora::DataType::Float:
        // A missing number must still leave an assignment that runs.
        return v.isNull() ? u"NULL"_s : ora::VariantToString(v, type);
    case ora::DataType::Boolean:
        return ora::VariantToBoolean(v) ? u"'A'"_s : u"'N'"_s;
    case ora::DataType::Date: {
        const QString dt = SqlDateTime(ora::VariantToDateTime(v));
        // The date literal is built for the program's SQL text, so its shielding is undone and
        // double quotes become single ones before it can stand in an assignment.
        return UnshieldLiteralText(dt).replace(u'"', u'\'');
    }
    default:
        // Quotes inside the text are doubled, so O'Brien is written as 'O''Brien' and does not end
        // the literal early.
        return u'\'' + ora::VariantToString(v, type).replace(u"'"_s, u"''"_s) + u'\'';
    }
}

QStringList StatementScript(ora::TOraQuery& query, int arrayRows)
{
    QStringList out;
    try {
        ora::TOraParams& params = query.Params();
        const int count = params.Count();
        for (int i = 0; i < count; ++i)
            out << u"VARIABLE "_s + params[i].Name() + u' ' + ScriptParamType(params[i]);
        const QStringList sql = scriptSqlLines(query.SQL());
        // Worked out once, because the same SQL text is appended again for each array row.
        const bool closed = endsWithSemicolon(sql);
        auto appendSql = [&] {
            out << sql;
            if (!closed)
                out << u";"_s;
        };
        // With nothing to assign, an empty BEGIN/END block would not compile, so the SQL stands
        // alone.
        if (count == 0) {
            appendSql();
            return out;
        }
        // An arrayRows of 3 writes three blocks with the values of rows 0, 1 and 2, each followed
        // by the SQL. With 0 there is one block, and row -1 below selects the plain values.
        const int rows = arrayRows >= 1 ? arrayRows : 1;
        for (int r = 0; r < rows; ++r) {
            out << u"BEGIN"_s;
            for (int i = 0; i < count; ++i)
                out << u"  :"_s + params[i].Name() + u" := "_s
                           + ScriptParamValue(params[i], arrayRows >= 1 ? r : -1) + u';';
            out << u"END;"_s << u"/"_s;
            appendSql();
        }
    } catch (const std::exception&) {
        // What was built so far still helps to find the failure.
    }
    return out;
}

// WorkDir is joined without a separator, so it must end with one. Each identity has a single file,
// such as Err_K.TXT, and the next failure overwrites it.
QString ErrorDumpPath() { return WorkDir + u"Err_"_s + AppKind + u".TXT"_s; }

bool SaveScriptFile(const QString& path, const QStringList& lines, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    QString text;
    for (const QString& l : lines)
        text += l + u"\r\n"_s;
    const QByteArray bytes = text.toUtf8();
    // Writes are buffered, so a full disk may show only at the flush; both have to succeed.
    const bool ok = f.write(bytes) == bytes.size() && f.flush();
    if (!ok && error)
        *error = f.errorString();
    f.close();
    return ok;
}

// --- execution ---------------------------------------------------------------------------------------

bool SetDialectSql(ora::TOraQuery& query, QStringList lines)
{
    // Closed before its text is replaced. The new text is stored even if preparation fails, and
    // RunQuery and RunDirect then refuse it because of its unprepared lines.
    query.Close();
    const bool prepared = PrepareSql(lines);
    query.SQL() = lines;
    return prepared;
}

bool RunQuery(ora::TOraQuery& dataSet, bool exec, bool reportError, const QString& title,
              int arrayCount)
{
    // Held in an optional so that the hourglass can be ended before a message box appears.
    std::optional<WaitCursor> cursor(std::in_place);
    QString failure;
    bool logAlways = false;
    try {
        ora::TOraSession* session = dataSet.Session();
        // A query without a session skips the loop, and its Open or Execute decides what happens.
        // A Connect that throws goes straight to the catch below; the question is asked only when
        // it returns without a connection.
        while (session && !session->Connected()) {
            session->Connect();
            if (session->Connected())
                break;
            if (!CanShowWindows()) {
                // Nobody can answer the question; the work loop connects again later.
                failure = QString::fromUtf16(kReconnectFailed);
                logAlways = true;
                break;
            }
            if (!AskYesNo(QString::fromUtf16(kReconnectQuestion), true))
                std::_Exit(kReconnectGiveUpExitCode);  // at once: nothing else runs
        }
        // Only the unattended branch above sets a failure by now; in that case the statement must
        // not be tried.
        if (failure.isEmpty()) {
            if (HasUnpreparedLines(dataSet.SQL())) {
                // Half-prepared text must not reach the database.
                failure = QString::fromUtf16(kUnpreparedStatement);
            } else {
                if (!exec)
                    dataSet.Open();
                else if (arrayCount < 1)
                    dataSet.Execute();
                else
                    dataSet.Execute(arrayCount, 0);
                return true;
            }
        }
    } catch (const std::exception& e) {
        failure = ErrorMessageOf(e);
    }
    // The error box below should not appear under the hourglass.
    cursor.reset();

    const QString path = ErrorDumpPath();
    // An opened query has no array rows, so the count is passed on only for an execution.
    const bool saved = SaveScriptFile(path, StatementScript(dataSet, exec ? arrayCount : 0));
    // Without a title and with a saved dump the text is "Chyba", a line break, the file's path in
    // brackets, ": " and the failure. Without a dump it is just "Chyba: " and the failure.
    const QString text = (title.isEmpty() ? u"Chyba"_s : title) + dumpJoint(saved, path) + failure;
    // The box takes precedence. The log line is written only for an unattended failed connect that
    // the caller did not want shown; other silent failures leave just the dump and the result.
    if (reportError)
        ShowMessageBox(text);
    else if (logAlways)
        WriteLogLine(LogFileName, text);
    return false;
}

void DumpSql(ora::TOraQuery& query, const QString& name, const QString& extension)
{
    // Without a developer folder the name alone would be a path relative to the working folder.
    if (DeveloperFolder.isEmpty())
        return;
    const QStringList script = StatementScript(query, 0);
    if (script.isEmpty())
        return;
    // Written as SQL comments, so the dump can still be run as a script.
    QStringList lines{
        u"-- sever: "_s + (ProgramSession() ? ProgramSession()->Server() : QString()),
        u"-- login: "_s + DbLogin,
        u"-- uzivatel: "_s + LoginUser,
        u"-- role: "_s + QString::number(RoleId),
        u"-- fakulta: "_s + CurrentFaculty,
        QString(),
    };
    lines << script;
    // The extension may come with or without its dot: "sql" and ".sql" name the same file.
    const QString ext = extension.startsWith(u'.') ? extension : u'.' + extension;
    QString error;
    if (!SaveScriptFile(DeveloperFolder + name + ext, lines, &error) && DeveloperMode)
        ShowMessageBox(QString::fromUtf16(kDumpSaveFailed) + error);
}

int PostAndReadId(ora::TOraQuery& query, const QString& table, const QString& keyField,
                  const QString& /*extraCondition*/, bool failHard, QStringList* errors)
{
    // Read before the post, which ends the insert state. An existing row's key is known already,
    // while a new row's key is read only after the post.
    const bool inserting = query.State() == ora::DataSetState::Insert;
    int result = inserting ? 0 : query.FieldByName(keyField).AsInteger();
    QString userText;
    try {
        query.Post();
    } catch (const std::exception& e) {
        const QString m = ErrorMessageOf(e);
        const qsizetype who = m.indexOf(u"#WhoIs#"_s);
        if (PersonalIdSessions && who >= 0) {
            // The database's personal-id check puts its text for the user after the marker.
            const qsizetype start = who + 9;
            // The marker is 7 characters long and start lies 9 after its beginning, skipping two
            // more: "#WhoIs#: Text ORA-06512" yields "Text". Without a following "ORA" the rest of
            // the message is taken.
            const qsizetype end = m.indexOf(u"ORA"_s, start);
            userText = (end < 0 ? m.mid(start) : m.mid(start, end - start)).trimmed();
            if (userText.contains(u"Osobě bylo přiděleno číslo osoby"_s)
                || userText.contains(u"[E-001]"_s))
                result = -1000;
            else
                result = failHard ? -100 : -1;
        } else if (table == u"HAR"_s && m == u"Record/Key deleted."_s) {
            // The calendar row was changed by somebody else meanwhile; the post counts as done.
        } else {
            userText = m;
            result = -1;
        }
    }
    if (result < 0) {
        reportTo(errors, u"Chyba: "_s + userText);
        // Only -1 discards the pending edit. After -100 and -1000 the record is not cancelled, so
        // its values are still there for the caller.
        if (result >= -99)
            query.Cancel();
        return result;
    }
    if (inserting) {
        // The layer reads the stored row back, so the key is the one the database gave this row,
        // whatever other sessions insert meanwhile.
        try {
            const ora::TOraField& key = query.FieldByName(keyField);
            // Thrown only to reach the handler below, so that a missing key is reported like a
            // failed read.
            if (key.IsNull())
                throw ora::EDatabaseError(u"nový záznam nemá hodnotu "_s + keyField);
            result = key.AsInteger();
        } catch (const std::exception& e) {
            reportTo(errors,
                     QString::fromUtf16(kNewIdFailed) + table + u"): "_s + ErrorMessageOf(e));
            // No Cancel here: the row is already posted and only its key is unknown.
            return -1;
        }
    }
    return result;
}

int ExecReturning(ora::TOraQuery& query, const QString& column, QStringList* errors)
{
    // The query belongs to the caller, so its setting and line count are noted here and restored
    // on success and failure alike.
    const bool paramCheck = query.ParamCheck();
    const qsizetype lineCount = query.SQL().size();
    query.SetParamCheck(true);
    int result = -1;
    try {
        // For the column ID this adds "returning ID into :ID". Parameter checking was switched on
        // first so that the new name becomes a parameter that ParamByName can find.
        query.SQL().append(u"returning "_s + column + u" into :"_s + column);
        ora::TOraParam& p = query.ParamByName(column);
        p.SetParamType(ora::ParamDirection::InputOutput);
        p.SetDataType(ora::DataType::Integer);
        p.Clear();
        query.Execute();
        result = query.ParamByName(column).AsInteger();
    } catch (const std::exception& e) {
        const QString path = ErrorDumpPath();
        // Saved before the added line is removed, so the dump shows the statement as it was run,
        // though without parameter values.
        const bool saved = SaveScriptFile(path, query.SQL());
        reportTo(errors, u"Chyba"_s + dumpJoint(saved, path) + ErrorMessageOf(e));
        result = -1;
    }
    // Without this a second call would append another returning clause to the same statement.
    while (query.SQL().size() > lineCount)
        query.SQL().removeLast();
    query.SetParamCheck(paramCheck);
    query.Params().Remove(column);
    return result;
}

int NextSequence(ora::TOraQuery* query, const QString& sequenceName, QStringList* errors,
                 bool reportErrors)
{
    // Declared outside the branch because query may point into it until the function returns. A
    // query passed in loses its text and is left closed.
    std::unique_ptr<::TOraQuery> temporary;
    if (!query) {
        temporary = std::make_unique<::TOraQuery>(ProgramSession());
        query = temporary.get();
    }
    int result = -1;
    try {
        query->Close();
        // Plain database SQL: the sequence name is the program's own.
        query->SetSQLText(u"Select "_s + sequenceName + u".NextVal GEN from DUAL"_s);
        query->Open();
        result = query->FieldByName(u"GEN"_s).AsInteger();
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf16(kSequenceFailed) + ErrorMessageOf(e);
        // The box wins over the list. With neither, the result -1 is the only sign of the failure.
        if (reportErrors)
            ShowMessageBox(text);
        else if (errors)
            errors->append(text);
        result = -1;
    }
    query->Close();
    return result;
}

QDateTime ServerNow()
{
    ::TOraQuery q(ProgramSession());
    // Takes the time from the database server, not from this computer. Errors are not caught, so
    // the caller must expect them.
    q.SetSQLText(u"select sysdate from dual"_s);
    q.Open();
    return q.Fields(0).AsDateTime();
}

// This call and the two after it throw when there is no session, so a transaction is never skipped
// silently.
void SessionStartTransaction() { RequireProgramSession().StartTransaction(); }

void SessionCommit() { RequireProgramSession().Commit(); }

void SessionRollback() { RequireProgramSession().Rollback(); }

bool IsLostConnectionError(const QString& errorText)
{
    // Compared with lowered text, so a new marker must be written in lower case. The last one
    // matches the program's own refusal text, kReconnectRefused.
    static const char* const markers[] = {"ora-03135", "ora-12541", "oci_invalid_handle",
                                          "connection is not connected", "(ztrata spojeni)"};
    const QString lower = errorText.toLower();
    for (const char* m : markers) {
        if (lower.contains(QLatin1String(m)))
            return true;
    }
    return false;
}

bool IsLostConnection(const std::exception& error)
{
    // For a database error the flag alone decides; the text markers are used only for other
    // exceptions, which carry no flag.
    if (const auto* d = dynamic_cast<const ora::EDatabaseError*>(&error))
        return d->connectionLost();
    return IsLostConnectionError(QString::fromUtf8(error.what()));
}

}  // namespace lumo

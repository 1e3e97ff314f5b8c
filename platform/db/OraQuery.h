#pragma once
// A query on a session: Oracle SQL as a list of lines, parameters, and for a select the rows as a
// navigable, editable dataset.
//
// - Every text goes through the SQL rewriter (cached per text); anonymous PL/SQL blocks go through
//   the block translator and run step by step with the query's parameters as their binds.
// - A select is fetched whole when it opens (the rows are the statement's snapshot, as Oracle's read
//   consistency gives them); FetchAll is kept as set.
// - Parameters: an empty text and date 0 bind as NULL; with ParamCheck on (the default) the
//   parameter list follows the binds of the text, keeping the values of names that stay.
// - "returning COL into :X" fills the parameter X.
// - Edit/Insert/Append/Post/Cancel/Delete write the current row back to the updating table
//   (UpdatingTable, else the table of the first column that comes from a table) by its key
//   (KeyFields, else the table's primary key; without either, by the row's old values, one row at
//   most). An insert lists only the fields the program assigned, so column defaults apply, and reads
//   the stored row back (the new key, defaults, values set by triggers). A row that is gone raises
//   "Record/Key deleted.".

#include "platform/db/OraField.h"
#include "platform/db/OraParam.h"
#include "platform/db/OraTypes.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace ora {

class TOraSession;

namespace detail {
class SessionImpl;
struct QueryResult;
}  // namespace detail

enum class DataSetState { Inactive, Browse, Edit, Insert, CalcFields };

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;
};

// A position in an open query that survives inserts and deletes of other rows.
struct TBookmark {
    qint64 id = -1;
    bool IsValid() const { return id >= 0; }
    bool operator==(const TBookmark&) const = default;
};

class TOraQuery {
public:
    explicit TOraQuery(TOraSession* session = nullptr);
    virtual ~TOraQuery();
    TOraQuery(const TOraQuery&) = delete;
    TOraQuery& operator=(const TOraQuery&) = delete;

    TOraSession* Session() const { return session_; }
    void SetSession(TOraSession* session);

    QStringList& SQL() { return sql_; }
    const QStringList& SQL() const { return sql_; }
    // The lines joined by line feeds.
    QString SQLText() const { return sql_.join(QLatin1Char('\n')); }
    void SetSQLText(const QString& text);

    bool ParamCheck() const { return paramCheck_; }
    void SetParamCheck(bool c) { paramCheck_ = c; }
    TOraParams& Params();
    TOraParam& ParamByName(const QString& name) { return Params().ParamByName(name); }
    TOraParam* FindParam(const QString& name) { return Params().FindParam(name); }
    int ParamCount() { return Params().Count(); }

    bool FetchAll() const { return fetchAll_; }
    void SetFetchAll(bool f) { fetchAll_ = f; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool r) { readOnly_ = r; }
    // Key fields for the write-back, separated by ";".
    const QString& KeyFields() const { return keyFields_; }
    void SetKeyFields(const QString& k) { keyFields_ = k; }
    const QString& UpdatingTable() const { return updatingTable_; }
    void SetUpdatingTable(const QString& t) { updatingTable_ = t; }
    // Inside a transaction each statement runs under a savepoint of its own, so that a failing one
    // undoes only itself (on by default, see TOraSession). Off: the statement runs without it, and
    // once it has failed the transaction takes nothing but a rollback (every other statement
    // fails until then, a commit included). For a statement whose failure ends its transaction
    // anyway. It spares the server a subtransaction, and a row that the transaction locks and
    // then updates, both without a savepoint, keeps the transaction's own id as its locker:
    // under savepoints the update would need a multixact of the two subtransactions, which every
    // session working on the table then contends for.
    bool StatementSavepoint() const { return statementSavepoint_; }
    void SetStatementSavepoint(bool on) { statementSavepoint_ = on; }

    // Checks the text with the rewriter; the server prepares it with its first execution.
    void Prepare();
    void UnPrepare() { prepared_ = false; }
    bool Prepared() const { return prepared_; }

    void Open();
    void Close();
    bool Active() const { return state_ != DataSetState::Inactive; }
    void SetActive(bool a) { a ? Open() : Close(); }
    // Runs the statement (a select opens the query).
    void Execute();
    // Array execution: rows offset .. offset+iters-1 of the parameters' items (a parameter without
    // items gives its scalar value to every row), as one atomic statement.
    void Execute(int iters, int offset = 0);
    void ExecuteArray(int count) { Execute(count, 0); }
    void ExecSQL() { Execute(); }
    qint64 RowsAffected() const { return rowsAffected_; }
    // Closes and opens again, keeping the record number where it can.
    void Refresh();

    int FieldCount() const { return static_cast<int>(fields_.size()); }
    TOraField& Fields(int i);
    TOraField* FindField(const QString& name) const;
    // Throws EDatabaseError "Field 'X' not found".
    TOraField& FieldByName(const QString& name) const;
    QVariant FieldValues(const QString& name) const { return FieldByName(name).Value(); }
    // A calculated field, filled by OnCalcFields; defined while the query is closed.
    TOraField& AddCalculatedField(const QString& name, DataType type, int size = 0);

    void First();
    void Next();
    void Prior();
    void Last();
    int MoveBy(int distance);
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    int RecNo() const;
    void SetRecNo(int recNo);
    int RecordCount() const;
    bool IsEmpty() const { return rows_.empty(); }
    // keyFields "A;B"; keyValues one value or a QVariantList with one value per field.
    bool Locate(const QString& keyFields, const QVariant& keyValues, LocateOptions options = {});
    TBookmark GetBookmark() const;
    void GotoBookmark(const TBookmark& b);
    bool BookmarkValid(const TBookmark& b) const;

    DataSetState State() const { return state_; }
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    bool Modified() const { return modified_; }

    std::function<void(TOraQuery&)> BeforeOpen;
    std::function<void(TOraQuery&)> AfterOpen;
    std::function<void(TOraQuery&)> BeforeClose;
    std::function<void(TOraQuery&)> BeforePost;
    std::function<void(TOraQuery&)> AfterScroll;
    std::function<void(TOraQuery&)> OnCalcFields;

private:
    friend class TOraField;
    friend class TOraScript;

    struct Record {
        qint64 id;
        std::vector<QVariant> values;
        std::vector<QVariant> calc;
        bool calcDone = false;
    };

    struct RunCache;

    detail::SessionImpl& sessionImpl() const;
    // The lines joined, rebuilt only when they change (textVersion_ counts the changes).
    const QString& text() const;
    void syncParams();
    void run(bool open, int iters, int offset);
    void runBlock(const QString& text);
    void loadResult(const detail::QueryResult& r);
    // The rows of a select are in: loaded, counted, the events told.
    void opened(const detail::QueryResult& r);
    void checkActive() const;
    void checkBrowseMode();
    void scrolled();
    Record* current();
    const Record* current() const;
    void ensureCalc() const;
    int fieldPosition(const TOraField* f) const;
    void moveField(TOraField* f, int position);
    QVariant fieldValue(const TOraField& f) const;
    QVariant oldFieldValue(const TOraField& f) const;
    void setFieldValue(TOraField& f, const QVariant& v);
    void writeBack(bool deleting);

    TOraSession* session_ = nullptr;
    std::weak_ptr<detail::SessionImpl> alive_;
    QStringList sql_;
    mutable QStringList textLines_;
    mutable QString text_;
    mutable quint64 textVersion_ = 0;  // 0: not joined yet
    quint64 paramsVersion_ = 0;
    std::unique_ptr<RunCache> runCache_;  // the last text's rewrite and statement
    bool paramCheck_ = true;
    TOraParams params_;
    bool fetchAll_ = true;
    bool readOnly_ = false;
    bool statementSavepoint_ = true;
    QString keyFields_;
    QString updatingTable_;
    bool prepared_ = false;
    qint64 rowsAffected_ = 0;

    DataSetState state_ = DataSetState::Inactive;
    // Data fields live until the next Open brings other columns; calculated fields for the life of
    // the query.
    std::vector<std::unique_ptr<TOraField>> dataFields_;
    std::vector<std::unique_ptr<TOraField>> calcFields_;
    std::vector<TOraField*> fields_;  // in display order
    std::vector<Record> rows_;
    int cur_ = -1;
    bool bof_ = true;
    bool eof_ = true;
    qint64 nextId_ = 0;

    Record backup_;               // the row as it was before Edit
    std::vector<bool> assigned_;  // fields written since Edit/Insert
    bool modified_ = false;
    bool inCalc_ = false;
};

}  // namespace ora

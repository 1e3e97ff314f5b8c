#pragma once
// A stored routine called by name with parameters. Packages are schemas of the same name
// ("pkg.proc" is proc in schema pkg). A function whose Oracle form has a result and OUT parameters is
// a PostgreSQL function returning a record (OUT parameters, the result among them as "result"); a
// procedure with OUT parameters is a PostgreSQL procedure. Arguments pass by name.

#include "platform/db/OraParam.h"
#include "platform/db/OraTypes.h"

#include <QString>

#include <memory>
#include <vector>

namespace ora {

class TOraSession;

namespace detail {
class SessionImpl;
}

class TOraStoredProc {
public:
    explicit TOraStoredProc(TOraSession* session = nullptr);
    virtual ~TOraStoredProc();
    TOraStoredProc(const TOraStoredProc&) = delete;
    TOraStoredProc& operator=(const TOraStoredProc&) = delete;

    TOraSession* Session() const { return session_; }
    void SetSession(TOraSession* session);

    const QString& StoredProcName() const { return name_; }
    void SetStoredProcName(const QString& name);

    // The parameters: inputs and in-outs are passed, outputs and in-outs receive the routine's
    // answer, the ResultValue parameter (usually "RESULT") receives a function's result.
    TOraParams& Params() { return params_; }
    TOraParam& ParamByName(const QString& name) { return params_.ParamByName(name); }
    TOraParam* FindParam(const QString& name) { return params_.FindParam(name); }
    TOraParam& CreateParam(DataType type, const QString& name, ParamDirection direction)
    {
        return params_.CreateParam(type, name, direction);
    }

    // Looks the routine up in the catalogue (throws EDatabaseError when there is none).
    void Prepare();
    void UnPrepare();
    bool Prepared() const { return routine_ != nullptr; }
    void ExecProc();
    void Execute() { ExecProc(); }

private:
    struct Routine;
    detail::SessionImpl& sessionImpl() const;

    TOraSession* session_ = nullptr;
    std::weak_ptr<detail::SessionImpl> alive_;
    QString name_;
    TOraParams params_;
    std::unique_ptr<Routine> routine_;
};

}  // namespace ora

#pragma once
// Types shared by the data-access layer's parts: the session and queries, the SQL rewriter and the
// PL/SQL block translator.

#include <QString>
#include <QStringList>

#include <stdexcept>

namespace ora {

// Data type of a parameter or field, in the terms the program uses.
enum class DataType { Unknown, String, Integer, Float, Date, Clob, Blob, Boolean };

enum class ParamDirection { Input, Output, InputOutput, ResultValue };

// The one exception class for every database failure. what() is the UTF-8 of message().
class EDatabaseError : public std::runtime_error {
public:
    explicit EDatabaseError(const QString& message, const QString& sqlState = {})
        : std::runtime_error(message.toStdString()), message_(message), sqlState_(sqlState)
    {}
    const QString& message() const { return message_; }
    // SQLSTATE of the server's error, empty when the failure did not come from the server.
    const QString& sqlState() const { return sqlState_; }

private:
    QString message_;
    QString sqlState_;
};

// A bind variable as a block or statement declares it.
struct BindDecl {
    QString name;  // upper case, without the colon
    DataType type = DataType::Unknown;
    ParamDirection direction = ParamDirection::Input;
    bool isTable =
        false;  // a PL/SQL table (index-by array); its value is a QStringList / QVariantList
};

}  // namespace ora

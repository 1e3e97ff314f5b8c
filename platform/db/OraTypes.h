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

// The text with which every lost connection is reported; a detail may follow it.
inline constexpr char16_t kLostConnectionText[] = u"ORA-03135: connection lost contact";

// The one exception class for every database failure. what() is the UTF-8 of message().
class EDatabaseError : public std::runtime_error {
public:
    explicit EDatabaseError(const QString& message, const QString& sqlState = {})
        : std::runtime_error(message.toStdString()), message_(message), sqlState_(sqlState)
    {}
    // The failure of a lost connection, with Message as its text (kLostConnectionText and what
    // follows it). The layer raises it wherever it finds its connection gone; code above the layer
    // raises it where it refuses to go on without the connection its work needs.
    static EDatabaseError LostConnection(const QString& message)
    {
        EDatabaseError e(message, QStringLiteral("08006"));
        e.connectionLost_ = true;
        return e;
    }

    const QString& message() const { return message_; }
    // SQLSTATE of the server's error, empty when the failure did not come from the server.
    const QString& sqlState() const { return sqlState_; }
    // The connection is gone: the statement may not have failed at all, and whatever the open
    // transaction held went with the connection.
    bool connectionLost() const { return connectionLost_; }

private:
    QString message_;
    QString sqlState_;
    bool connectionLost_ = false;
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

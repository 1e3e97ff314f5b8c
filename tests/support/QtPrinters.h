#pragma once
// Readable failure output of Qt values: GoogleTest finds PrintTo next to the type it prints.

#include <QChar>
#include <QDateTime>
#include <QString>

#include <ostream>
#include <string>

QT_BEGIN_NAMESPACE

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

inline void PrintTo(QChar c, std::ostream* os)
{
    if (c.isNull())
        *os << "(null char)";
    else
        *os << '\'' << QString(c).toStdString() << '\'';
}

inline void PrintTo(const QDateTime& t, std::ostream* os)
{
    *os << (t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).toStdString()
                        : std::string("(no time)"));
}

QT_END_NAMESPACE

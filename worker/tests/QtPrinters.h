#pragma once
// Readable failure output of Qt texts and times in the worker's tests.

#include "tests/support/QStringPrintTo.h"
#include <QDateTime>

#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QDateTime& t, std::ostream* os)
{
    *os << (t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).toStdString()
                        : std::string("(no time)"));
}

inline void PrintTo(QChar c, std::ostream* os)
{
    if (c.isNull())
        *os << "(null char)";
    else
        *os << '\'' << QString(c).toStdString() << '\'';
}

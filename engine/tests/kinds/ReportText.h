#pragma once
// Report lines as the kinds' tests write them: UTF-8 literals.

#include <QString>
#include <QStringList>

#include <initializer_list>

namespace lumo::engine::test {

inline QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

inline QStringList Lines(std::initializer_list<const char*> lines)
{
    QStringList out;
    for (const char* l : lines)
        out << Q(l);
    return out;
}

}  // namespace lumo::engine::test

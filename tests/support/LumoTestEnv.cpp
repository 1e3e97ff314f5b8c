/*
 * Reads test files whole as UTF-8, with an empty result when one cannot be opened.
 */
#include "tests/support/LumoTestEnv.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace lumo::test {

QStringList logTexts(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    // Cuts through the first tab only: "t<tab>a<tab>b" keeps "a<tab>b".
    for (const QString& l : QString::fromUtf8(f.readAll()).split(u"\r\n"_s, Qt::SkipEmptyParts))
        out << l.section(u'\t', 1);
    return out;
}

QString fileText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace lumo::test

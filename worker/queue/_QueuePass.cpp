/*
 * Holds the decisions of one queue pass as functions of their arguments alone: no clock, database
 * or global is read here, so the caller passes in the day and the last mark. SelectQueue decides
 * whether and what to select, QueueSelectionSql turns that into a statement, and WDayDone with
 * WDayMark give the mark the next SelectQueue compares with.
 */
#include "worker/queue/_QueuePass.h"

namespace lumo {

QueueSelection SelectQueue(const QString& checkMode, const QDateTime& lastWDay, const QDate& today)
{
    QueueSelection s;
    if (checkMode == QLatin1String("1")) {
        // Only the dates count: a mark of 5 May 23:50 lets a pass at 00:10 on 6 May run, while a
        // mark of 6 May 00:00 stops every further pass of that day.
        const bool before = !lastWDay.isValid() || lastWDay.date() < today;
        if (!before)
            return s;
        s.runs = true;
        s.wDay = true;
        s.logBefore = {
            QStringLiteral("Aktualizace aktuálních studijních stavů dle záznamsů v BUDSSTAV"),
            QStringLiteral("Konec aktualizace aktuálních studijních stavů dle záznamsů v BUDSSTAV"),
            QStringLiteral("Aktualizace žádostí o kontrolu zápisů typu W..."),
        };
        s.logAfter = {
            QStringLiteral("Konec aktualizace žádostí o kontrolu zápisů typu W..."),
            QStringLiteral("Začátek kontroly zápisů typu W..."),
        };
        s.typeCondition = QStringLiteral("PKTYP = \"W\"");
        return s;
    }
    s.runs = true;
    s.logBefore = {QStringLiteral("Spojení s databází - Zpracovávám nezkontrolované...")};
    s.typeCondition = QStringLiteral("PKTYP <> \"W\"");
    return s;
}

QString QueueSelectionSql(const QueueSelection& selection)
{
    return QStringLiteral("select PKIDZADOSTI from PZAPISK where PKSTAV = \"Z\" and ")
           + selection.typeCondition + QStringLiteral(" order by PKIDZADOSTI");
}

bool WDayDone(const QueueSelection& selection, bool unexpectedError)
{
    return selection.wDay && !unexpectedError;
}

QDateTime WDayMark(const QDate& today) { return QDateTime(today, QTime(0, 0)); }

QString RestLine(const QString& intervalText)
{
    return QStringLiteral("Jdu si odpočinout do dalšího dotazu, který bude za ") + intervalText
           + QStringLiteral(" s");
}

QString ReadFailedLine(const QString& requestId)
{
    return QStringLiteral("Chyba při výběru dat pro kontrolu (ID žádosti ") + requestId
           + QStringLiteral("): ");
}

QString ReportSeparatorLine() { return QString(49, u'='); }

void AppendReportTails(QStringList& czech, QStringList& english, const QStringList& czechTail,
                       const QStringList& englishTail)
{
    // The Czech tail alone decides, so that both reports get a separator or neither does.
    if (czechTail.isEmpty())
        return;
    czech << ReportSeparatorLine() << czechTail;
    english << ReportSeparatorLine() << englishTail;
}

QString ReportText(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

}  // namespace lumo

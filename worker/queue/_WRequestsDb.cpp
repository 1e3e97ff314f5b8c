#include "worker/queue/_WRequestsDb.h"

#include "foundation/messages/_Message.h"
#include "foundation/session/_Conn.h"
#include "foundation/session/_DirectSql.h"
#include "foundation/session/_OraQuery.h"
#include "foundation/session/_RunQuery.h"
#include "foundation/session/_SessionGlobals.h"
#include "foundation/sql/_SqlBuild.h"
#include "worker/queue/_WRequests.h"

#include <QStringList>

namespace lumo {

namespace {

// ("S", "O", "D", "R", "V", "U") in the dialect.
QString activeStatesList()
{
    QStringList items;
    for (const char16_t* s = kActiveStudyStates; *s; ++s)
        items << u'"' + QString(QChar(*s)) + u'"';
    return u'(' + items.join(QStringLiteral(", ")) + u')';
}

// Runs one statement of the job; a failure is logged with Failed and the message.
void runStep(ora::TOraSession& session, const QString& sql, const char16_t* failed)
{
    ::TOraQuery q(&session);
    try {
        SetDialectSql(q, sql.split(u'\n'));
        RunDirect(q, true);
    } catch (const std::exception& e) {
        WriteLogLine(LogFileName, QString::fromUtf16(failed) + ErrorMessageOf(e));
    }
}

}  // namespace

QString WithdrawWRequestsSql()
{
    const QString states = activeStatesList();
    // not (a and b) with the database's rules for missing values: a study without a next state
    // keeps its request while its current state is active.
    return QStringLiteral("update PZAPISK set PKSTAV = \"N\"\n"
                          " where PKTYP = \"W\" and PKSTAV = \"Z\"\n"
                          "   and PKSIDENT in (select SIDENT from STUDIUM, PARAMS\n"
                          "                     where SFAK = PATAG and PAWKONTROLW = \"T\"\n"
                          "                       and not (SSTAV in ")
           + states + QStringLiteral(" and SNSTAV in ") + states + QStringLiteral("))");
}

QString CreateWRequestsSql(const QString& login)
{
    const QString states = activeStatesList();
    // The newest term of a faculty is the greatest year followed by semester over the type-W
    // requests of its studies; a faculty whose requests carry neither has no term.
    return QStringLiteral(
               "insert into PZAPISK (PKSIDENT, PKSTAV, PKTERMIN, PKKDO, PKDT, PKTYP, PKSKR, PKSEM, "
               "PKPOVINN, PKTERMINID)\n"
               "select S.SIDENT, \"Z\", \"---\", ")
           + SqlValue(login)
           + QStringLiteral(
               ", #SYSDATE, \"W\", T.WSKR, T.WSEM, \"---\", 0\n"
               "  from STUDIUM S,\n"
               "       (select F.SFAK WFAK, substr(max(R.PKSKR || R.PKSEM), 1, 4) WSKR,\n"
               "               substr(max(R.PKSKR || R.PKSEM), 5, 1) WSEM\n"
               "          from PZAPISK R, STUDIUM F, PARAMS P\n"
               "         where R.PKTYP = \"W\" and R.PKSIDENT = F.SIDENT\n"
               "           and F.SFAK = P.PATAG and P.PAWKONTROLW = \"T\"\n"
               "         group by F.SFAK\n"
               "        having max(R.PKSKR || R.PKSEM) is not null) T\n"
               " where S.SFAK = T.WFAK\n"
               "   and (S.SSTAV in ")
           + states + QStringLiteral(" or S.SNSTAV in ") + states
           + QStringLiteral(")\n"
                            "   and not exists (select 1 from PZAPISK E\n"
                            "                    where E.PKSIDENT = S.SIDENT and E.PKTYP = \"W\"\n"
                            "                      and E.PKSKR = T.WSKR and E.PKSEM = T.WSEM)");
}

void GenerateWRequests(ora::TOraSession& session)
{
    runStep(session, WithdrawWRequestsSql(), kLogWithdrawFailed);
    runStep(session, CreateWRequestsSql(LoginUser), kLogCreateFailed);
}

void GenerateWRequests()
{
    ora::TOraSession* session = ProgramSession();
    if (!session) {
        WriteLogLine(LogFileName, QString::fromUtf16(kLogWithdrawFailed)
                                      + QStringLiteral("no database session"));
        WriteLogLine(LogFileName,
                     QString::fromUtf16(kLogCreateFailed) + QStringLiteral("no database session"));
        return;
    }
    GenerateWRequests(*session);
}

}  // namespace lumo

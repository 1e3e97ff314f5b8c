#pragma once
// Process-wide values of the running session that the start-up, the messages and the log use.
// Written only on the main thread.

#include <QChar>
#include <QDateTime>
#include <QString>

namespace lumo {

inline QChar AppKind = u' ';                                  // the application identity letter
inline QString ProgramVersion = QStringLiteral("1.0.0.1");    // normalised program version
inline QString LogFileName;                                   // the worker's log file
inline QString WorkDir = QStringLiteral("/tmp/quorel/tmp/");  // error dumps and work files
inline QString WorkDirSetting;    // configured working directory (not applied by "K")
inline bool DebugMode = true;     // start keyword "TRAX"
inline QString LoginUser;         // the user's login
inline QString SessionPassword;   // password of the open session
inline QDateTime LastParamsLoad;  // time of the last parameter load
inline QString OutageMessage;     // announced-outage text replacing any message holding it

}  // namespace lumo

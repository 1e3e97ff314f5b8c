#pragma once
// The captions of the study-fee types in the fee check's report.

#include <QString>

namespace lumo::engine {

inline constexpr int kFeeCaptionCzech = 2;
inline constexpr int kFeeCaptionEnglish = 6;

// The Czech (mode 2) or English (mode 6) caption of the fee type Code with its second code: "SDA"
// another study, "SDE" a longer study (a "SDE" whose second code is "A" is the longer study without
// the unsuccessful studies before 1.7.2001; the plain caption depends on InstallationCode), "SDE2",
// "SDEABS"; any code not beginning with "S" (also the empty one) is "other fees"; any other code, and
// any other mode, "???". The second-code test looks at the code as given, before it is upper-cased.
QString FeeTypeText(const QString& code, const QString& secondCode, int mode);

}  // namespace lumo::engine

#pragma once
// A check that could not be carried out. A failed read must never read as "nothing to check" or as
// a pass: the routines of the checks return a failure, and the caller ends the request with the
// state "E" and the failure's text in both reports. The database's own message is in the log and in
// the error dump that the failed statement left.

#include "engine/core/CheckResult.h"

#include <QString>

namespace lumo::engine {

struct CheckFailure {
    QString czech;
    QString english;

    void report(const ReportPair& pair) const { pair.add(czech, english); }
    bool operator==(const CheckFailure&) const = default;
};

// The failure of a read about a plan: "Chyba dotazu na " + what + " plánu " + plan, and "The " +
// the English what + " of plan " + plan + " could not be read".
CheckFailure PlanReadFailure(const QString& what, const QString& englishWhat, const QString& plan);

}  // namespace lumo::engine

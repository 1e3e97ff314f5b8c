#pragma once
// What the routines of the check kinds share: dates as the check sets carry them, the cut-off, and
// the failures of the reads that several kinds make.

#include "engine/checks/CheckFailure.h"
#include "engine/core/DaySerial.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace lumo::engine {

// A date of the database as a day of the check sets: none for no date and for the zero date.
std::optional<DaySerial> DayOfDateTime(const std::optional<QDateTime>& date);
// A cut-off takes effect when it is a date after day 0.
bool HasCutOff(const QDateTime& cutOff);

// The parameters of the faculty are not loaded.
CheckFailure FacultyParamsFailure(const QString& faculty);
// A group whose evaluation raised (a member or partner statement failed).
CheckFailure GroupEvaluationFailure(const QString& code);

}  // namespace lumo::engine

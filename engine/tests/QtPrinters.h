#pragma once
// Readable failure output of Qt texts in the engine's tests.

#include "tests/support/QStringPrintTo.h"

#include <QString>
#include <QStringList>

#include <ostream>

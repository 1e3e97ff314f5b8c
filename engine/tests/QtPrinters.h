#pragma once
// Readable failure output of Qt texts in the engine's tests.

#include "QStringPrintTo.h"

#include <QString>
#include <QStringList>

#include <ostream>


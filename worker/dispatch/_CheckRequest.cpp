/*
 * Wraps a request id in brackets, with a leading blank.
 */
#include "worker/dispatch/_CheckRequest.h"

namespace lumo {

QString RequestIdText(const QString& requestId)
{
    return QStringLiteral(" (ID žádosti ") + requestId + u')';
}

}  // namespace lumo

/*
 * Keeps one process-wide reporter and hands each message to it or, while it is empty, to a default
 * that chooses between a logged warning and a message box.
 */
#include "platform/ui/ErrorReport.h"

#include <QApplication>
#include <QMessageBox>
#include <QtGlobal>

#include <utility>

namespace ui {

namespace {

ErrorReporter& reporter()
{
    // Built at the first call, so a reporter installed during another file's static initialisation
    // still finds a constructed object.
    static ErrorReporter r;
    return r;
}

void defaultReport(const QString& message)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        qWarning("%s", qUtf8Printable(message));
        return;
    }
    // Not modal: a failure inside an event handler must not start a nested event loop.
    auto* box = new QMessageBox(QMessageBox::Warning, QApplication::applicationName(), message,
                                QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("DataErrorBox"));
    box->show();
}

}  // namespace

ErrorReporter SetErrorReporter(ErrorReporter r) { return std::exchange(reporter(), std::move(r)); }

void ReportError(const QString& message)
{
    if (reporter())
        reporter()(message);
    else
        defaultReport(message);
}

}  // namespace ui

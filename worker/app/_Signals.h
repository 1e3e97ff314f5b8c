#pragma once
// SIGTERM and SIGINT as a request to close: a service manager stops the worker the way a user
// closes its window. The signal only writes a byte to a pipe; the event loop does the rest.

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace lumo {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; only one instance may exist at a time.
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void terminationRequested(int signal);

private:
    void readSignal();
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace lumo

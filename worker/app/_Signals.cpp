/*
 * Carries SIGTERM and SIGINT from the signal handler into the Qt event loop. The handler writes
 * the signal's number to one end of a socket pair; a notifier on the other end wakes the loop,
 * which reads it and emits the request. The descriptors and the previous actions are file-level
 * because a plain C handler gets no object.
 */
#include "worker/app/_Signals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <stdexcept>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lumo {

namespace {

int g_fds[2] = {-1, -1};
struct sigaction g_oldTerm {
}, g_oldInt{};

extern "C" void onSignal(int sig)
{
    const int saved = errno;
    const unsigned char b = static_cast<unsigned char>(sig);
    // The descriptor is non-blocking: with a full buffer the byte is lost, but the handler does
    // not hang.
    [[maybe_unused]] const ssize_t n = ::write(g_fds[0], &b, 1);
    errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    if (g_fds[0] >= 0)
        throw std::logic_error("termination signals are already handled");
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_fds) != 0)
        throw std::runtime_error("socketpair failed");
    ::fcntl(g_fds[0], F_SETFL, O_NONBLOCK);
    notifier_ = std::make_unique<QSocketNotifier>(g_fds[1], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { readSignal(); });

    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, &g_oldTerm);
    ::sigaction(SIGINT, &sa, &g_oldInt);
}

TerminationSignals::~TerminationSignals()
{
    ::sigaction(SIGTERM, &g_oldTerm, nullptr);
    ::sigaction(SIGINT, &g_oldInt, nullptr);
    // The notifier must go before the descriptor it watches is closed.
    notifier_.reset();
    ::close(g_fds[0]);
    ::close(g_fds[1]);
    g_fds[0] = g_fds[1] = -1;
}

void TerminationSignals::readSignal()
{
    unsigned char b = 0;
    if (::read(g_fds[1], &b, 1) == 1)
        emit terminationRequested(b);
}

}  // namespace lumo

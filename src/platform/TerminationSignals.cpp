/*
 * Turns SIGTERM and SIGINT into the Received Qt signal. The constructor opens a non-blocking
 * socket pair and installs a handler that writes each signal's number as one byte into one end. A
 * notifier on the other end runs Drain in the event loop, which emits Received once for each byte
 * read. The destructor restores default handling before it closes the sockets.
 */
#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace qvr {

namespace {

// A signal handler may do almost nothing: it writes the signal's number
// into a socket the event loop watches.
int pipeEnds[2] = {-1, -1};

void OnSignal(int number)
{
    // write may change errno, and the code the signal interrupted may be reading errno.
    const int saved = errno;
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t n = ::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

void Handle(int number, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(number, &action, nullptr);
}

}  // namespace

TTerminationSignals::TTerminationSignals(QObject* parent) : QObject(parent)
{
    // When this fails no handler is installed and notifier_ stays null, so the destructor does
    // nothing.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pipeEnds) != 0) return;
    notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TTerminationSignals::Drain);
    Handle(SIGTERM, OnSignal);
    Handle(SIGINT, OnSignal);
}

TTerminationSignals::~TTerminationSignals()
{
    if (!notifier_) return;
    Handle(SIGTERM, SIG_DFL);
    Handle(SIGINT, SIG_DFL);
    delete notifier_;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

void TTerminationSignals::Drain()
{
    char bytes[16];
    ssize_t n;
    while ((n = ::read(pipeEnds[0], bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < n; ++i) emit Received(bytes[i]);
    }
}

}  // namespace qvr

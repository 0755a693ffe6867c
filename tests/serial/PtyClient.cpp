/*
 * Opens a device in raw mode and records everything it sends as timestamped arrivals, read
 * whenever a socket notifier reports input. Send writes to the device, and the wait helpers serve
 * the event loop until the arrivals hold what a test expects.
 */
#include "PtyClient.h"

#include <QSocketNotifier>
#include <QTest>

#include <fcntl.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace qvr::test {

TPtyClient::TPtyClient(const QString& path)
{
    // Non-blocking, so Read never stalls the event loop, and without becoming the controlling
    // terminal.
    fd_ = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) throw std::runtime_error("cannot open " + path.toStdString());
    termios tio{};
    tcgetattr(fd_, &tio);
    cfmakeraw(&tio);
    tcsetattr(fd_, TCSANOW, &tio);
    clock_.start();
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Read(); });
}

TPtyClient::~TPtyClient()
{
    Close();
}

void TPtyClient::Read()
{
    char buf[65536];
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    // Each successful read becomes one arrival; end of file or a real error disables the notifier,
    // while EAGAIN and EINTR leave it on for the next data.
    if (n > 0) arrivals_.append({clock_.elapsed(), QByteArray(buf, int(n))});
    else if (n == 0 || (errno != EAGAIN && errno != EINTR)) notifier_->setEnabled(false);
}

void TPtyClient::Send(const QByteArray& bytes)
{
    if (::write(fd_, bytes.constData(), size_t(bytes.size())) != bytes.size())
        throw std::runtime_error("short write to the device");
}

void TPtyClient::Close()
{
    if (fd_ < 0) return;
    notifier_.reset();
    ::close(fd_);
    fd_ = -1;
}

QByteArray TPtyClient::All() const
{
    QByteArray all;
    for (const TArrival& a : arrivals_) all += a.bytes;
    return all;
}

bool TPtyClient::WaitFor(const QByteArray& text, int ms)
{
    return QTest::qWaitFor([&] { return All().contains(text); }, ms);
}

bool TPtyClient::WaitForBytes(qsizetype bytes, int ms)
{
    return QTest::qWaitFor([&] { return All().size() >= bytes; }, ms);
}

qint64 TPtyClient::TimeOf(const QByteArray& text, qsizetype from) const
{
    QByteArray all;
    for (const TArrival& a : arrivals_) {
        all += a.bytes;
        // Returns the time of the arrival whose bytes first make text findable from position from,
        // or -1 if none does.
        if (all.indexOf(text, from) >= 0) return a.ms;
    }
    return -1;
}

}  // namespace qvr::test

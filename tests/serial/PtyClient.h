#pragma once
// The computer's side of the simulated modem in tests: the device opened
// raw, every arrival kept with the time it came.

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <memory>

class QSocketNotifier;

namespace qvr::test {

class TPtyClient {
public:
    explicit TPtyClient(const QString& path);
    ~TPtyClient();

    void Send(const QByteArray& bytes);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

    struct TArrival {
        qint64 ms;  // since the client opened
        QByteArray bytes;
    };
    const QList<TArrival>& Arrivals() const { return arrivals_; }
    QByteArray All() const;
    void Clear() { arrivals_.clear(); }
    // Waits, serving events, until everything received contains `text`.
    bool WaitFor(const QByteArray& text, int ms = 3000);
    // Waits until at least `bytes` have been received.
    bool WaitForBytes(qsizetype bytes, int ms = 3000);
    // The time of the arrival that completed the first `text` at or after `from`.
    qint64 TimeOf(const QByteArray& text, qsizetype from = 0) const;

private:
    void Read();

    int fd_ = -1;
    QElapsedTimer clock_;
    QList<TArrival> arrivals_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace qvr::test

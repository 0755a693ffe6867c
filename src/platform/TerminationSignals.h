#pragma once
// SIGTERM and SIGINT (a log-out without a session manager, `kill`, Ctrl+C in
// a terminal) delivered on the user-interface thread as a Qt signal, so the
// program can close as it does at the end of a session instead of dying
// with its recording and its files half written.

#include <QObject>

class QSocketNotifier;

namespace qvr {

class TTerminationSignals : public QObject {
    Q_OBJECT
public:
    // Takes over SIGTERM and SIGINT until destroyed; one object at a time.
    explicit TTerminationSignals(QObject* parent = nullptr);
    ~TTerminationSignals() override;

signals:
    void Received(int signalNumber);

private:
    void Drain();

    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace qvr

#pragma once
// Retention in the running program: it runs once at start, once a day and
// after the settings' OK, each time with the settings of the moment; it
// waits while a call is received or a dialog is open, and logs one line per
// recording deleted. The settings page's preview asks it what would go.

#include "retention/Retention.h"

#include <QDate>
#include <QObject>
#include <QTimer>

#include <functional>

namespace qvr {

class TRecordingsLibrary;

class TRetentionKeeper : public QObject {
    Q_OBJECT
public:
    explicit TRetentionKeeper(TRecordingsLibrary& library, QObject* parent = nullptr);

    // Whether a recording's file is in use now (playing, post-processed).
    std::function<bool(const QString& file)> InUse;
    // Something that must not see recordings vanish meanwhile: a call being
    // received, a dialog open. Retention then waits for its next look.
    std::function<bool()> Busy;

    // Runs unless it ran today already (and runs now if asked to).
    void Check();
    // Runs at the next look, whatever the day.
    void RunSoon();

    TRetention& Retention() { return retention_; }
    // How often it looks whether a day has passed or a run is owed, and how
    // soon it looks again after waiting for something busy.
    static constexpr int kLookMs = 10 * 60 * 1000;
    static constexpr int kRetryMs = 30 * 1000;

private:
    TRetention retention_;
    QTimer look_;
    QTimer retry_;
    QDate ranOn_;
    bool owed_ = false;
};

}  // namespace qvr

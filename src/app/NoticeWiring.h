#pragma once
// Desktop notices joined to the program: the engine's ringing and caller
// ID and each recording entered are told on the desktop while the setting
// is on; "Play" on a recording's notice plays it, "Show" brings the window
// up with it selected.

#include "notify/CallerDescription.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace qvr {

class TDesktopNotices;
class TfmModem;
class TfmQvr;
class TNotificationService;
class TRecordingControl;
class TRecordingsLibrary;

class TNoticeWiring : public QObject {
    Q_OBJECT
public:
    // Through the desktop session's notification service.
    TNoticeWiring(TfmQvr& window, TRecordingsLibrary& library, TfmModem& modem, TRecordingControl& recording);
    ~TNoticeWiring() override;

    // The phone book's name for a number; empty when it has none.
    std::function<QString(const QString& number)> BookName;

    TDesktopNotices& Notices() { return *notices_; }

    // The window up, and the recording `recordingId` selected in its folder
    // (the window alone when there is no such recording any more).
    void ShowRecording(const QString& recordingId);
    // The recording selected, and played from its start.
    void PlayRecording(const QString& recordingId);

private:
    TCallerDescription Describe(const QString& number, const QString& idName) const;
    bool SelectRecording(const QString& recordingId);

    TfmQvr& window_;
    TRecordingsLibrary& library_;
    std::unique_ptr<TNotificationService> service_;
    std::unique_ptr<TDesktopNotices> notices_;
};

}  // namespace qvr

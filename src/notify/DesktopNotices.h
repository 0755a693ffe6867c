#pragma once
// Calls and recordings told on the desktop: a ringing call with its caller,
// updated as the caller ID comes in and taken away when the ringing ends,
// and each finished recording with its caller and length, offering "Play"
// and "Show". Only while the setting is on; the window reacts to the
// actions through the signals.

#include "notify/CallerDescription.h"
#include "notify/NoticeTexts.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <optional>

namespace qvr {

class TNotificationService;

class TDesktopNotices : public QObject {
    Q_OBJECT
public:
    // `enabled` is read at each event: the setting as it is at that moment.
    TDesktopNotices(TNotificationService& service, std::function<bool()> enabled, QObject* parent = nullptr);

    // The caller of the ringing call, as far as it is known: shows the
    // ringing notice, or brings the one shown up to date.
    void CallRinging(const TCallerDescription& caller);
    // A ring was counted. A call whose caller ID has not come by its second
    // ring has none: it is told without one.
    void RingCounted(int ringCount);
    // The ringing is over (answered, rejected, hung up): its notice goes.
    void RingingOver();
    // A recording was entered in the catalogue as `recordingId`.
    void RecordingFinished(const TCallerDescription& caller, qint64 seconds, const QString& recordingId);

    static const QString kPlay;     // "play"
    static const QString kShow;     // "show"
    static const QString kDefault;  // "default": the notice itself was clicked
    // Recording notices whose actions are still heard.
    static constexpr std::size_t kKeptRecordings = 32;

signals:
    // "Play" on a recording's notice.
    void PlayRequested(const QString& recordingId);
    // "Show" (or a click) on a recording's notice; a click on the ringing
    // call's notice asks for the window alone (an empty id).
    void ShowRequested(const QString& recordingId);

private:
    void ActionInvoked(quint32 id, const QString& key);
    void Forget(quint32 id);
    void RingShown(quint64 call, quint32 id);

    TNotificationService& service_;
    std::function<bool()> enabled_;
    // The ringing call's notice. Until the service has given its id, a newer
    // text waits for it, and a call over meanwhile closes it as it comes.
    quint64 call_ = 0;
    bool ringing_ = false;
    bool toldThisCall_ = false;
    quint32 ringId_ = 0;
    std::optional<TNoticeText> ringUpdate_;
    QHash<quint32, QString> recordings_;  // notice id -> recording id
    std::deque<quint32> recordingOrder_;
};

}  // namespace qvr

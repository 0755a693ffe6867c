/*
 * Shows desktop notices for a ringing call and for a finished recording. It turns the service's
 * action and close signals into requests to show or play. A ringing call has one notice: the first
 * CallRinging asks for it, and later texts replace it by its id. Texts that arrive before the id
 * are held, keeping only the newest. call_ numbers each ringing request, so an id that arrives
 * late for an earlier call is closed instead of adopted. Recording notices map their ids to
 * recording ids, keeping only the newest kKeptRecordings.
 */
#include "notify/DesktopNotices.h"

#include "notify/NotificationService.h"

#include <algorithm>

namespace qvr {

const QString TDesktopNotices::kPlay = QStringLiteral("play");
const QString TDesktopNotices::kShow = QStringLiteral("show");
const QString TDesktopNotices::kDefault = QStringLiteral("default");

namespace {

TNoticeRequest RequestFor(const TNoticeText& text, quint32 replacesId = 0)
{
    TNoticeRequest r;
    r.ReplacesId = replacesId;
    r.Summary = text.Summary;
    r.Body = text.Body;
    return r;
}

}  // namespace

TDesktopNotices::TDesktopNotices(TNotificationService& service, std::function<bool()> enabled, QObject* parent)
    : QObject(parent), service_(service), enabled_(std::move(enabled))
{
    connect(&service_, &TNotificationService::ActionInvoked, this, &TDesktopNotices::ActionInvoked);
    connect(&service_, &TNotificationService::NoticeClosed, this, &TDesktopNotices::Forget);
}

void TDesktopNotices::CallRinging(const TCallerDescription& caller)
{
    if (!enabled_()) return;
    // Marks that this call has a notice, so RingCounted does not add one at the second ring.
    toldThisCall_ = true;
    const TNoticeText text = RingingNotice(caller);
    if (!ringing_) {
        ringing_ = true;
        ringId_ = 0;
        // Drops any text held from an earlier call.
        ringUpdate_.reset();
        const quint64 call = ++call_;
        TNoticeRequest request = RequestFor(text);
        request.Actions = {kDefault, QStringLiteral("Show")};
        service_.Notify(request, [this, call](quint32 id) { RingShown(call, id); });
    } else if (ringId_ != 0) {
        service_.Notify(RequestFor(text, ringId_), nullptr);
    } else {
        // The id is not back yet. Only the newest text is held, for RingShown.
        ringUpdate_ = text;
    }
}

void TDesktopNotices::RingShown(quint64 call, quint32 id)
{
    // The call is over (or another one rings) by the time its notice came up.
    if (call != call_ || !ringing_) {
        service_.Close(id);
        return;
    }
    ringId_ = id;
    // Sends the text that came while the first notice was still pending.
    if (ringUpdate_) {
        service_.Notify(RequestFor(*ringUpdate_, id), nullptr);
        ringUpdate_.reset();
    }
}

void TDesktopNotices::RingCounted(int ringCount)
{
    if (ringCount <= 1) {
        // A new call (its caller ID may have come before this first ring).
        if (!ringing_) toldThisCall_ = false;
        return;
    }
    // Exactly the second ring, so a call whose caller ID never came gets a notice once, with an
    // empty description.
    if (ringCount == 2 && !ringing_ && !toldThisCall_) CallRinging(TCallerDescription{});
}

void TDesktopNotices::RingingOver()
{
    if (!ringing_) return;
    ringing_ = false;
    ringUpdate_.reset();
    // An id of 0 means no notice came up yet. RingShown then closes it once its id arrives,
    // because ringing_ is false.
    if (ringId_ != 0) service_.Close(ringId_);
    ringId_ = 0;
}

void TDesktopNotices::RecordingFinished(const TCallerDescription& caller, qint64 seconds, const QString& recordingId)
{
    if (!enabled_()) return;
    TNoticeRequest request = RequestFor(RecordingNotice(caller, seconds));
    // Keys and labels alternate. The default action and "show" both lead to ShowRequested.
    request.Actions = {kDefault, QStringLiteral("Show"), kPlay, QStringLiteral("Play"), kShow, QStringLiteral("Show")};
    service_.Notify(request, [this, recordingId](quint32 id) {
        recordings_.insert(id, recordingId);
        recordingOrder_.push_back(id);
        // The oldest ids are dropped, so their actions no longer find a recording.
        while (recordingOrder_.size() > kKeptRecordings) {
            recordings_.remove(recordingOrder_.front());
            recordingOrder_.pop_front();
        }
    });
}

void TDesktopNotices::ActionInvoked(quint32 id, const QString& key)
{
    if (const auto it = recordings_.constFind(id); it != recordings_.constEnd()) {
        const QString recording = *it;
        if (key == kPlay) emit PlayRequested(recording);
        else if (key == kShow || key == kDefault) emit ShowRequested(recording);
    } else if (id != 0 && id == ringId_ && key == kDefault) {
        emit ShowRequested(QString());
    }
}

void TDesktopNotices::Forget(quint32 id)
{
    // The order list is searched only when the id was one of the recordings.
    if (recordings_.remove(id) > 0)
        recordingOrder_.erase(std::remove(recordingOrder_.begin(), recordingOrder_.end(), id), recordingOrder_.end());
    // The ringing call's notice expired or was dismissed: newer caller ID
    // shows a new one.
    if (id != 0 && id == ringId_) {
        ringId_ = 0;
        // Clearing ringing_ makes the next CallRinging ask for a fresh notice.
        ringing_ = false;
    }
}

}  // namespace qvr

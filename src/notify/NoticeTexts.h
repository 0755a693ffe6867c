#pragma once
// What the desktop notices say: a title and a body of plain lines.

#include "notify/CallerDescription.h"

#include <QString>

namespace qvr {

struct TNoticeText {
    QString Summary;
    QString Body;  // lines separated by "\n"; plain text, never markup
};

// "Incoming call" with the caller.
TNoticeText RingingNotice(const TCallerDescription& caller);
// "Call recorded" with the caller and the recording's length as the list
// shows it ("Length: 01:15").
TNoticeText RecordingNotice(const TCallerDescription& caller, qint64 seconds);

}  // namespace qvr

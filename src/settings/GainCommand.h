#pragma once
// The receive gain and speaker volume as they reach the modem: a command
// such as "at+vgr=128" whose number must lie within the range the modem
// reported ("vgrMin" to "vgrMax"). A modem refuses a number outside it, or
// text, and the call is then not recorded.

#include <QString>

#include <optional>
#include <utility>

namespace qvr {

using TGainRange = std::pair<int, int>;

// A range the wizard stored; none when it is reversed or negative (the
// modem's reply could not be read).
std::optional<TGainRange> UsableGainRange(int min, int max);

// The command to send for the stored `command`: its number kept within
// `range`, the range's middle when it is not a number. Without a range a
// number from 0 to 255 (V.253's span) is sent as it is and anything else
// not at all ("none"). "none" and an empty command stay as they are.
// `repair` tells what was changed and why; it stays empty when nothing was.
QString SendableGain(const QString& command, const std::optional<TGainRange>& range, QString& repair);

}  // namespace qvr

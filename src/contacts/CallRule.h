#pragma once
// What a caller's rule makes of an automatic recording.

#include <QString>
#include <QStringList>

namespace qvr {

enum class TCallRule : int {
    None = 0,    // the settings decide
    Always = 1,  // recorded even when automatic recording is off
    Never = 2,   // not recorded automatically; the call is logged
};

// "Always record", "Never record", or "" for none: as the phone book shows it.
QString CallRuleText(TCallRule rule);
// The texts of the rules in the order of their values (none first, as "(none)").
QStringList CallRuleChoices();
// How a rule is stored ("always", "never", ""); anything else reads as none.
QString CallRuleKey(TCallRule rule);
TCallRule CallRuleFromKey(const QString& key);
TCallRule CallRuleFromInt(int value);

}  // namespace qvr

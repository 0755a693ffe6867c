/*
 * Converts call rules to and from the phone book's texts, qvr.ini's keys and the integers stored
 * with each contact.
 */
#include "contacts/CallRule.h"

namespace qvr {

QString CallRuleText(TCallRule rule)
{
    switch (rule) {
    case TCallRule::Always: return QStringLiteral("Always record");
    case TCallRule::Never: return QStringLiteral("Never record");
    // None has no text: it falls through to the empty string.
    case TCallRule::None: break;
    }
    return QString();
}

QStringList CallRuleChoices()
{
    return {QStringLiteral("(none: the settings decide)"), CallRuleText(TCallRule::Always),
            CallRuleText(TCallRule::Never)};
}

QString CallRuleKey(TCallRule rule)
{
    switch (rule) {
    case TCallRule::Always: return QStringLiteral("always");
    case TCallRule::Never: return QStringLiteral("never");
    case TCallRule::None: break;
    }
    return QString();
}

TCallRule CallRuleFromKey(const QString& key)
{
    // Case and outer blanks are ignored; an empty or unknown key reads as None.
    const QString k = key.trimmed().toLower();
    if (k == QLatin1String("always")) return TCallRule::Always;
    if (k == QLatin1String("never")) return TCallRule::Never;
    return TCallRule::None;
}

TCallRule CallRuleFromInt(int value)
{
    // Any stored number other than 1 or 2 reads as None.
    switch (value) {
    case 1: return TCallRule::Always;
    case 2: return TCallRule::Never;
    default: return TCallRule::None;
    }
}

}  // namespace qvr

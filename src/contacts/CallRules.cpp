#include "contacts/CallRules.h"

#include "contacts/PhoneBook.h"
#include "library/catalogue/CallerText.h"
#include "settings/IniKeys.h"
#include "settings/config/IniFile.h"

namespace qvr {

TCallRule TCallRules::RuleFor(const QString& number) const
{
    if (IsWithheldNumber(number)) return WithheldRule();
    return book_.RuleOf(number);
}

TCallRule TCallRules::WithheldRule() const
{
    return CallRuleFromKey(ini_.ReadString(ini::kPhoneBook, ini::phonebook::kWithheldRule, QString()));
}

void TCallRules::SetWithheldRule(TCallRule rule)
{
    // Nothing is written while there is nothing to say: qvr.ini stays as it
    // was for a user who never sets a rule.
    if (rule == WithheldRule()) return;
    ini_.WriteString(ini::kPhoneBook, ini::phonebook::kWithheldRule, CallRuleKey(rule));
}

}  // namespace qvr

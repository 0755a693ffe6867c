#pragma once
// The rule a call follows, taken when its caller ID arrives: the withheld
// number's rule (qvr.ini) for "P", "O", "PRIVATE" and "ANONYMOUS", else the
// rule of the contact the number belongs to; none for anyone else.

#include "contacts/CallRule.h"

#include <QString>

namespace qvr {

class TIniFile;
class TPhoneBook;

class TCallRules {
public:
    TCallRules(const TPhoneBook& book, TIniFile& ini) : book_(book), ini_(ini) {}

    TCallRule RuleFor(const QString& number) const;

    // The withheld number's rule, read and written at the moment of use.
    TCallRule WithheldRule() const;
    void SetWithheldRule(TCallRule rule);

private:
    const TPhoneBook& book_;
    TIniFile& ini_;
};

}  // namespace qvr

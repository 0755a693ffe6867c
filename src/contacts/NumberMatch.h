#pragma once
// When two telephone numbers are one number, however they are written.
//
// The rule: only the digits count ("+1 (555) 123-4567" is 15551234567).
// Leading zeros go (an international "00" or a trunk "0"), and so does a
// trunk prefix written "(0)" ("+44 (0)20 ..."). Two numbers
// match when their digits are the same, or when the shorter one has at
// least kMinMatchDigits digits and the longer one ends with it: the longer
// one then carries a country code, a trunk prefix or an international
// prefix in front ("5551234567" matches "1-555-123-4567" and
// "011 1 555 123 4567"; "030 1234567" matches "+49 30 1234567").
// A number with fewer digits (an extension, a service number) matches only
// the same digits. A number without digits ("P", "O", a name) matches none.

#include <QString>
#include <QStringView>

namespace qvr {

inline constexpr qsizetype kMinMatchDigits = 7;

// The digits that count: every digit of `number`, leading zeros left out.
QString SignificantDigits(QStringView number);

// The last kMinMatchDigits digits of significant digits `digits` (all of
// them when there are fewer): numbers that may match share it.
QString DigitsTail(QStringView digits);

// Whether significant digits `a` and `b` are one number (the rule above).
bool DigitsMatch(QStringView a, QStringView b);

// Whether numbers `a` and `b`, as written, are one number.
bool SameNumber(QStringView a, QStringView b);

}  // namespace qvr

#pragma once
// Colours as qvr.ini stores them: red in the low byte, green in the next,
// blue in the third; or a system colour, stored with the top bit set and
// its index in the low byte (the window-text colour is -2147483640).

#include <QColor>

namespace qvr {

inline constexpr int kWindowTextColor = static_cast<int>(0x80000008u);

QColor ColorFromNumber(int number);
// An RGB number; system colours are not produced from a QColor.
int NumberFromColor(const QColor& color);

}  // namespace qvr

/*
 * Converts qvr.ini colour numbers to QColor and back. When the top bit is set, the low byte is a
 * system colour index that RoleOf maps to a role of the application palette; otherwise the three
 * low bytes give red, green and blue.
 */
#include "platform/ColorNumber.h"

#include <QGuiApplication>
#include <QPalette>

namespace qvr {

namespace {

// The classic system colour indices, mapped to the desktop's palette.
QPalette::ColorRole RoleOf(int index, QPalette::ColorGroup& group)
{
    // The Active group holds for every index but 17, and any unlisted index falls back to
    // WindowText.
    group = QPalette::Active;
    switch (index) {
    case 1: return QPalette::Window;           // desktop
    case 4: return QPalette::Window;           // menu
    case 5: return QPalette::Base;             // window
    case 6: return QPalette::Dark;             // window frame
    case 7: return QPalette::WindowText;       // menu text
    case 8: return QPalette::WindowText;       // window text
    case 13: return QPalette::Highlight;
    case 14: return QPalette::HighlightedText;
    case 15: return QPalette::Button;          // button face
    case 16: return QPalette::Mid;             // button shadow
    case 17: group = QPalette::Disabled; return QPalette::Text;  // grey text
    case 18: return QPalette::ButtonText;
    case 20: return QPalette::Light;           // button highlight
    case 21: return QPalette::Shadow;
    case 23: return QPalette::ToolTipText;
    case 24: return QPalette::ToolTipBase;
    default: return QPalette::WindowText;
    }
}

}  // namespace

QColor ColorFromNumber(int number)
{
    const auto bits = static_cast<quint32>(number);
    // Example: kWindowTextColor is 0x80000008, so index 8 gives the active WindowText colour.
    if (bits & 0x80000000u) {
        QPalette::ColorGroup group;
        const QPalette::ColorRole role = RoleOf(static_cast<int>(bits & 0xFFu), group);
        return QGuiApplication::palette().color(group, role);
    }
    // Example: 0x00FF8040 gives red 0x40, green 0x80 and blue 0xFF.
    return QColor(static_cast<int>(bits & 0xFF), static_cast<int>((bits >> 8) & 0xFF),
                  static_cast<int>((bits >> 16) & 0xFF));
}

int NumberFromColor(const QColor& color)
{
    // Alpha is dropped, and the result fits in 24 bits, so the top bit is never set.
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

}  // namespace qvr

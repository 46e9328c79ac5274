#include "ui/widgets/colour_value.h"

#include <QGuiApplication>
#include <QPalette>
#include <optional>

namespace tavrel::ui {

namespace {

// The palette role nearest to each of the system colours, by number.
std::optional<QPalette::ColorRole> SystemColourRole(std::uint32_t index) {
    switch (index) {
    case 4:  // menu
    case 15: // button face
        return QPalette::Button;
    case 5: // window
        return QPalette::Base;
    case 7: // menu text
    case 8: // window text
        return QPalette::Text;
    case 13:
        return QPalette::Highlight;
    case 14:
        return QPalette::HighlightedText;
    case 16: // button shadow
        return QPalette::Dark;
    case 17: // grey text
        return QPalette::PlaceholderText;
    case 18:
        return QPalette::ButtonText;
    case 20: // button highlight
        return QPalette::Light;
    case 21: // dark shadow
        return QPalette::Shadow;
    case 22: // light
        return QPalette::Midlight;
    case 23:
        return QPalette::ToolTipText;
    case 24:
        return QPalette::ToolTipBase;
    case 26: // hot-tracked item
        return QPalette::Link;
    default:
        return std::nullopt;
    }
}

} // namespace

QColor ColourFromValue(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    if ((bits & 0xFF000000U) == 0x80000000U) {
        const QPalette palette = QGuiApplication::palette();
        const std::optional<QPalette::ColorRole> role = SystemColourRole(bits & 0x00FFFFFFU);
        return palette.color(role.value_or(QPalette::WindowText));
    }
    return QColor(static_cast<int>(bits & 0xFFU), static_cast<int>((bits >> 8U) & 0xFFU),
                  static_cast<int>((bits >> 16U) & 0xFFU));
}

} // namespace tavrel::ui

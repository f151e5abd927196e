/*
 * Builds a complete QPalette from one of two constant colour tables. Colours are first set for all
 * widget states, then a few are replaced for disabled widgets, so that order matters. Each table's
 * window colour must stay on its own side of the 0.5 lightness limit in Color::schemeOf(), or the
 * finished palette would be read back as the other scheme.
 */
#include "shared/SchemePalette.h"

namespace stelvane {

namespace {

// One 0xRRGGBB value per role. The tables name their fields, which C++ requires in declaration
// order, and a field left out of a table would become 0, which is black.
struct Roles {
    quint32 window;
    quint32 windowText;
    quint32 base;
    quint32 alternateBase;
    quint32 toolTipBase;
    quint32 toolTipText;
    quint32 highlight;
    quint32 highlightedText;
    quint32 link;
    quint32 linkVisited;
    quint32 disabledText;
    quint32 brightText;
};

// Fusion's light palette as Qt builds it.
constexpr Roles lightRoles{
    .window = 0xEFEFEF,
    .windowText = 0x000000,
    .base = 0xFFFFFF,
    .alternateBase = 0xF7F7F7,
    .toolTipBase = 0xFFFFDC,
    .toolTipText = 0x000000,
    .highlight = 0x308CC6,
    .highlightedText = 0xFFFFFF,
    .link = 0x0000FF,
    .linkVisited = 0xFF00FF,
    .disabledText = 0xBEBEBE,
    .brightText = 0xFFFFFF,
};

// Its dark counterpart: the same roles over a dark grey window.
constexpr Roles darkRoles{
    .window = 0x323232,
    .windowText = 0xF0F0F0,
    .base = 0x262626,
    .alternateBase = 0x3A3A3A,
    .toolTipBase = 0x3C3C3C,
    .toolTipText = 0xF0F0F0,
    .highlight = 0x2F7DC2,
    .highlightedText = 0xFFFFFF,
    .link = 0x62A8F5,
    .linkVisited = 0xC58AF9,
    .disabledText = 0x7A7A7A,
    .brightText = 0xFFFFFF,
};

} // namespace

QPalette schemePalette(ColorScheme scheme)
{
    const Roles& roles = scheme == ColorScheme::dark ? darkRoles : lightRoles;
    const QColor window = Color::fromRgb(roles.window);
    const QColor text = Color::fromRgb(roles.windowText);

    // QPalette(button, window) derives light, midlight, mid, dark and shadow from the button
    // colour the way Fusion does.
    QPalette palette(window, window);
    // Without a colour group, setColor() writes the active, inactive and disabled groups alike.
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Base, Color::fromRgb(roles.base));
    palette.setColor(QPalette::AlternateBase, Color::fromRgb(roles.alternateBase));
    palette.setColor(QPalette::ToolTipBase, Color::fromRgb(roles.toolTipBase));
    palette.setColor(QPalette::ToolTipText, Color::fromRgb(roles.toolTipText));
    palette.setColor(QPalette::Highlight, Color::fromRgb(roles.highlight));
    palette.setColor(QPalette::HighlightedText, Color::fromRgb(roles.highlightedText));
    palette.setColor(QPalette::Link, Color::fromRgb(roles.link));
    palette.setColor(QPalette::LinkVisited, Color::fromRgb(roles.linkVisited));
    palette.setColor(QPalette::BrightText, Color::fromRgb(roles.brightText));
    // Placeholder text is the normal text colour at about half opacity (128 of 255), so it fades
    // towards whatever field colour lies behind it.
    QColor placeholder = text;
    placeholder.setAlpha(128);
    palette.setColor(QPalette::PlaceholderText, placeholder);

    const QColor disabled = Color::fromRgb(roles.disabledText);
    // Replaces the disabled entries written above; run earlier, these would be overwritten by the
    // calls that set all groups.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, disabled);
    }
    // A disabled input field takes the window colour and so no longer stands out as editable.
    palette.setColor(QPalette::Disabled, QPalette::Base, window);
    // The same grey serves both schemes, which is why it is not in the tables.
    palette.setColor(QPalette::Disabled, QPalette::Highlight, Color::fromRgb(0x919191));
    return palette;
}

} // namespace stelvane

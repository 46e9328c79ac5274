#pragma once

#include <QColor>
#include <string>

namespace tavrel::art {

// The colours one theme is drawn with.
struct Palette {
    std::string name; // the theme's name and the folder of its pictures

    QColor sidebarTop;
    QColor sidebarBottom;
    QColor sidebarEdge; // the line between the sidebar and the content
    QColor content;     // the window behind the card
    QColor contentGlow; // a faint wash of the accent in the content's corner
    QColor card;        // the panel behind the option pages
    QColor cardBorder;
    QColor shadow;      // the card's and buttons' shadow, with its alpha
    QColor accent;      // filled buttons, separator, hover marks
    QColor accentLight; // the top of a button's gradient
    QColor accentHover; // buttons under the pointer
    QColor accentHoverLight;
    QColor sideIcon; // icons on the sidebar
    QColor sideIconHover;
    QColor sideHoverFill; // the tile behind a sidebar button under the pointer

    // The five colours of the theme file.
    QColor text;
    QColor buttonText;
    QColor status;
    QColor title;
    QColor checkBack;
};

Palette LightPalette();
Palette DarkPalette();

} // namespace tavrel::art

#pragma once

#include <QString>
#include <optional>

// Which screens a shot photographs. The numbers are what the settings file
// stores and the list's item order.
enum class ScreenChoice {
    Primary = 0,      // the primary screen
    All = 1,          // the whole desktop, every screen in its place
    UnderPointer = 2, // the screen the mouse pointer is on
};

// The choice a stored number stands for; none for a number no choice has.
inline std::optional<ScreenChoice> ScreenChoiceFromIndex(int index) {
    if (index < int(ScreenChoice::Primary) || index > int(ScreenChoice::UnderPointer))
        return std::nullopt;
    return static_cast<ScreenChoice>(index);
}

// The choice's name as the window lists it.
inline QString ScreenChoiceText(ScreenChoice choice) {
    switch (choice) {
    case ScreenChoice::All:
        return QStringLiteral("所有屏幕");
    case ScreenChoice::UnderPointer:
        return QStringLiteral("鼠标所在屏幕");
    case ScreenChoice::Primary:
        break;
    }
    return QStringLiteral("主屏幕");
}

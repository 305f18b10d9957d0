#pragma once

#include <QWidget>

// Shows `window` in front in its normal state: hidden or minimised, it
// comes back as it was before, not minimised (a window hidden while
// minimised would otherwise come back minimised).
inline void BringBack(QWidget* window) {
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

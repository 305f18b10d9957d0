#pragma once

#include <QImage>
#include <QString>

// The screen as the desktop itself captures it, for tests that compare the
// program's pictures with it. Both calls block (the event loop running) and
// give a null image with `error` set on failure.
namespace DesktopCapture {

// KWin's ScreenShot2 interface: the whole workspace, without the pointer.
// KWin answers only a caller named by a desktop entry (see KWinEntry).
QImage KWin(QString* error);
// The text of a desktop entry that lets `executable` (an absolute canonical
// path) call KWin's ScreenShot2 interface.
QByteArray KWinEntry(const QString& executable);

// The Screenshot portal, non-interactive; the file it writes is read and
// removed.
QImage Portal(QString* error);

// Why the desktop here offers no screen capture at all, or empty when it
// may. KWin's screenshots, and with them KDE's Screenshot portal, need
// OpenGL compositing; KWin 6 composites with OpenGL only on a DRM render
// node (its virtual and nested backends as well), and falls back to
// QPainter without one.
QString KWinWithoutCapture();

} // namespace DesktopCapture

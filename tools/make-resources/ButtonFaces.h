#pragma once

#include <QImage>
#include <QString>

// The control button's two faces and the application icon. Each is drawn in
// a 128 x 128 design space and scaled to `size`, so the 48-pixel icon is
// drawn, not shrunk from a bitmap.
QImage DrawStartFace(int size);
QImage DrawStopFace(int size);
QImage DrawAppIcon(int size);

// The application icon as an SVG document with the same geometry and colours.
QString AppIconSvg();

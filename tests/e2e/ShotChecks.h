#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <QTime>

// Pixels in `area` of a decoded shot that are clearly red, as the default
// watermark is.
int RedPixels(const QImage& picture, QRect area);

// "HH：mm：ss.jpg" (full-width colons) as a time of day.
QTime ShotTime(const QString& fileName);

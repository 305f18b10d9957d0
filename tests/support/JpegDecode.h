#pragma once

// A JPEG stream read back with libjpeg, for tests that check what was
// written: what the headers say, and the pixels.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstddef>
#include <cstdio>
#include <jpeglib.h>

struct DecodedJpeg {
    bool ok = false; // the whole stream decoded
    QString error;   // why it did not: libjpeg's own message
    int components = 0;
    bool progressive = true;
    bool jfif = false;
    J_COLOR_SPACE space = JCS_UNKNOWN; // the stream's, before conversion to RGB
    // Faults libjpeg got over (a damaged or cut stream still gives pixels).
    long warnings = 0;
    QString firstWarning;
    QImage image; // RGB888

    // Empty for a clean stream: decoded, without warnings. Otherwise what
    // went wrong, for a test's failure message.
    QString Fault() const;
};

DecodedJpeg DecodeJpeg(const unsigned char* data, std::size_t size);
DecodedJpeg DecodeJpeg(const QByteArray& data);

#pragma once

#include <QImage>
#include <cstddef>
#include <vector>

// Baseline JFIF, three components, libjpeg defaults and the given quality.
// Rows go to libjpeg-turbo as they are (BGRX, no conversion copy) and the
// output lands in one buffer reused from shot to shot.
class JpegEncoder final {
public:
    JpegEncoder();
    ~JpegEncoder();
    JpegEncoder(const JpegEncoder&) = delete;
    JpegEncoder& operator=(const JpegEncoder&) = delete;

    // `image` in Format_RGB32 (or ARGB32); quality 1..100. Throws AppError.
    void Compress(const QImage& image, int quality);
    const unsigned char* Data() const;
    std::size_t Size() const;
    // Between shots: frees the output buffer (the last picture goes with it);
    // the next Compress makes a new one.
    void ReleaseBuffer();

private:
    struct Impl;
    Impl* m_impl;
};

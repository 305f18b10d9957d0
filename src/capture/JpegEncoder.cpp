#include "capture/JpegEncoder.h"

#include "common/AppError.h"

#include <QSysInfo>

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <new>
#include <utility>

#include <jpeglib.h>
// after jpeglib.h, which it builds on
#include <jerror.h>

namespace {

// libjpeg reports failures through error_exit, which must not return; we jump
// back to the frame that started the work and raise the error from there.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    int code;
};

void OnError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    err->code = cinfo->err->msg_code;
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings are not worth a line on stderr.
void OnOutputMessage(j_common_ptr) {}

// Leaves new elements uninitialised. The output buffer starts from a generous
// guess and doubles when a picture needs more; zero-filling it would make
// every page of it resident, although a picture writes only its own length.
template <class T> struct UninitialisedAllocator : std::allocator<T> {
    template <class U> struct rebind { using other = UninitialisedAllocator<U>; };
    UninitialisedAllocator() = default;
    template <class U> UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

using OutputBuffer = std::vector<unsigned char, UninitialisedAllocator<unsigned char>>;

// Output into a buffer that keeps its size from shot to shot, so that once
// it has grown to fit a picture no further shot allocates.
struct VectorDestination {
    jpeg_destination_mgr pub;
    OutputBuffer* buffer;
    std::size_t written;
};

void InitDestination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<VectorDestination*>(cinfo->dest);
    dest->pub.next_output_byte = dest->buffer->data();
    dest->pub.free_in_buffer = dest->buffer->size();
    dest->written = 0;
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
    // Called when the buffer is full, whatever free_in_buffer says.
    auto* dest = reinterpret_cast<VectorDestination*>(cinfo->dest);
    const std::size_t used = dest->buffer->size();
    bool grown = true;
    try {
        dest->buffer->resize(used * 2);
    } catch (...) {
        grown = false;
    }
    if (!grown)
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    dest->pub.next_output_byte = dest->buffer->data() + used;
    dest->pub.free_in_buffer = dest->buffer->size() - used;
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<VectorDestination*>(cinfo->dest);
    dest->written = dest->buffer->size() - dest->pub.free_in_buffer;
}

constexpr std::size_t kMinBuffer = 64 * 1024;

} // namespace

struct JpegEncoder::Impl {
    jpeg_compress_struct cinfo{};
    ErrorManager err{};
    VectorDestination dest{};
    OutputBuffer buffer;
    std::vector<JSAMPROW> rows;
    std::size_t size = 0;
};

namespace {

// jpeg_create_compress reports failure through error_exit too.
bool Create(jpeg_compress_struct* cinfo, ErrorManager* err) {
    if (setjmp(err->jump))
        return false;
    jpeg_create_compress(cinfo);
    return true;
}

// Kept free of objects with destructors: a longjmp out of libjpeg lands here.
bool Encode(jpeg_compress_struct* cinfo, ErrorManager* err, JSAMPROW* rows, JDIMENSION width,
            JDIMENSION height, J_COLOR_SPACE space, int quality) {
    if (setjmp(err->jump)) {
        jpeg_abort_compress(cinfo);
        return false;
    }
    cinfo->image_width = width;
    cinfo->image_height = height;
    cinfo->input_components = 4;
    cinfo->in_color_space = space;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, quality, TRUE);
    jpeg_start_compress(cinfo, TRUE);
    while (cinfo->next_scanline < cinfo->image_height) {
        const JDIMENSION next = cinfo->next_scanline;
        jpeg_write_scanlines(cinfo, rows + next, cinfo->image_height - next);
    }
    jpeg_finish_compress(cinfo);
    return true;
}

} // namespace

JpegEncoder::JpegEncoder() : m_impl(new Impl) {
    Impl& d = *m_impl;
    d.cinfo.err = jpeg_std_error(&d.err.pub);
    d.err.pub.error_exit = OnError;
    d.err.pub.output_message = OnOutputMessage;
    if (!Create(&d.cinfo, &d.err)) {
        const QString message = QString::fromLocal8Bit(d.err.message);
        delete m_impl;
        throw AppError(QStringLiteral("JPEG error #%1: %2").arg(d.err.code).arg(message));
    }
    d.dest.pub.init_destination = InitDestination;
    d.dest.pub.empty_output_buffer = EmptyOutputBuffer;
    d.dest.pub.term_destination = TermDestination;
    d.dest.buffer = &d.buffer;
    d.cinfo.dest = &d.dest.pub;
}

JpegEncoder::~JpegEncoder() {
    jpeg_destroy_compress(&m_impl->cinfo);
    delete m_impl;
}

void JpegEncoder::Compress(const QImage& image, int quality) {
    Impl& d = *m_impl;
    d.size = 0;
    if (image.isNull())
        throw AppError(QStringLiteral("JPEG error: the picture is empty"));

    // Rows are handed over in their own layout; only an unusual format pays
    // for a conversion.
    QImage converted;
    const QImage* src = &image;
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        break;
    default:
        converted = image.convertToFormat(QImage::Format_RGB32);
        src = &converted;
        break;
    }
    // A 32-bit pixel 0xffRRGGBB lies in memory as B, G, R, X on little-endian
    // machines and as X, R, G, B on big-endian ones.
    const J_COLOR_SPACE space =
        QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRX : JCS_EXT_XRGB;

    const auto height = std::size_t(src->height());
    if (d.rows.size() < height)
        d.rows.resize(height);
    for (std::size_t y = 0; y < height; ++y)
        d.rows[y] = const_cast<JSAMPROW>(src->constScanLine(int(y)));

    if (d.buffer.empty()) {
        const std::size_t guess = std::size_t(src->width()) * height / 2;
        d.buffer.resize(guess < kMinBuffer ? kMinBuffer : guess);
    }

    const int q = quality < 1 ? 1 : (quality > 100 ? 100 : quality);
    if (!Encode(&d.cinfo, &d.err, d.rows.data(), JDIMENSION(src->width()), JDIMENSION(height),
                space, q)) {
        throw AppError(QStringLiteral("JPEG error #%1: %2")
                           .arg(d.err.code)
                           .arg(QString::fromLocal8Bit(d.err.message)));
    }
    d.size = d.dest.written;
}

const unsigned char* JpegEncoder::Data() const {
    return m_impl->buffer.data();
}

std::size_t JpegEncoder::Size() const {
    return m_impl->size;
}

void JpegEncoder::ReleaseBuffer() {
    OutputBuffer().swap(m_impl->buffer);
    m_impl->size = 0;
}

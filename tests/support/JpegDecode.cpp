#include "support/JpegDecode.h"

#include <csetjmp>

namespace {

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf back;
    char message[JMSG_LENGTH_MAX];
    char firstWarning[JMSG_LENGTH_MAX];
};

ErrorManager* Manager(j_common_ptr info) {
    return reinterpret_cast<ErrorManager*>(info->err);
}

// libjpeg's default would end the process.
[[noreturn]] void OnError(j_common_ptr info) {
    ErrorManager* err = Manager(info);
    (*info->err->format_message)(info, err->message);
    std::longjmp(err->back, 1);
}

// Warnings are counted and the first one kept for the report; trace
// messages are dropped. Nothing goes to stderr.
void OnMessage(j_common_ptr info, int level) {
    if (level >= 0)
        return;
    ErrorManager* err = Manager(info);
    if (err->pub.num_warnings == 0)
        (*info->err->format_message)(info, err->firstWarning);
    ++err->pub.num_warnings;
}

// Everything the decoding changes is reached through pointers, so nothing in
// this frame needs to survive the jump back from an error.
bool Run(jpeg_decompress_struct* info, ErrorManager* err, const unsigned char* data,
         std::size_t size, DecodedJpeg* out) {
    if (setjmp(err->back))
        return false;
    jpeg_create_decompress(info);
    jpeg_mem_src(info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK) {
        out->error = QStringLiteral("no image in the stream");
        return false;
    }
    out->components = info->num_components;
    out->progressive = info->progressive_mode != 0;
    out->jfif = info->saw_JFIF_marker != 0;
    out->space = info->jpeg_color_space;
    info->out_color_space = JCS_RGB;
    jpeg_start_decompress(info);
    out->image = QImage(int(info->output_width), int(info->output_height), QImage::Format_RGB888);
    if (out->image.isNull()) {
        out->error = QStringLiteral("no memory for %1 x %2 pixels")
                         .arg(info->output_width)
                         .arg(info->output_height);
        return false;
    }
    while (info->output_scanline < info->output_height) {
        JSAMPROW row = out->image.scanLine(int(info->output_scanline));
        jpeg_read_scanlines(info, &row, 1);
    }
    jpeg_finish_decompress(info);
    return true;
}

} // namespace

QString DecodedJpeg::Fault() const {
    if (!ok)
        return error.isEmpty() ? QStringLiteral("not decoded") : error;
    if (warnings != 0)
        return QStringLiteral("%1 warnings, the first: %2").arg(warnings).arg(firstWarning);
    return {};
}

DecodedJpeg DecodeJpeg(const unsigned char* data, std::size_t size) {
    DecodedJpeg out;
    jpeg_decompress_struct info{};
    ErrorManager err{};
    info.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.emit_message = OnMessage;
    out.ok = Run(&info, &err, data, size, &out);
    if (!out.ok && out.error.isEmpty())
        out.error = QString::fromLocal8Bit(err.message);
    out.warnings = err.pub.num_warnings;
    out.firstWarning = QString::fromLocal8Bit(err.firstWarning);
    // Safe also when the creation itself failed: it checks what was made.
    jpeg_destroy_decompress(&info);
    return out;
}

DecodedJpeg DecodeJpeg(const QByteArray& data) {
    return DecodeJpeg(reinterpret_cast<const unsigned char*>(data.constData()),
                      std::size_t(data.size()));
}

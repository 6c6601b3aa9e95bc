#include "ui/capture.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QWidget>

#include <png.h>

#include <bit>
#include <string>

#include "dataset/filereplace.h"
#include "geometry/error.h"
#include "ui/application.h"
#include "ui/filenames.h"
#include "ui/filewrite.h"
#include "render/frame.h"

namespace {

constexpr int kMinimumDigits = 2;
// Qt's PNG writer maps quality 100 .. 0 onto zlib levels 0 .. 9; 85 is
// level 1, the fastest level that still compresses.
constexpr int kSeriesPngQuality = 85;
// A frame of a series is deflated at zlib's fastest level after one filter
// for every row, the difference from the pixel to the left: it takes half
// the time of trying every filter on each row, as Qt's writer does, for
// files a few percent larger.
constexpr int kSeriesDeflateLevel = 1;

void AppendPngBytes(png_structp png, png_bytep data, png_size_t length) {
    static_cast<QByteArray*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
}

void FlushNothing(png_structp) {}

// Keeps libpng's message and returns to its setjmp, in place of its own
// handler, which would print the message.
[[noreturn]] void KeepPngError(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}

void IgnorePngWarning(png_structp, png_const_charp) {}

// Writes an opaque frame (QImage::Format_BGR888, as composed, or
// Format_RGB32) through png as 8-bit RGB. False when libpng failed; nothing
// here needs destroying when libpng jumps back to the setjmp.
bool WriteSeriesPng(png_structp png, png_infop info, const QImage& frame) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(frame.width()), static_cast<png_uint_32>(frame.height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_level(png, kSeriesDeflateLevel);
    png_write_info(png, info);
    if (frame.format() == QImage::Format_BGR888) {
        png_set_bgr(png);
    } else if constexpr (std::endian::native == std::endian::little) {
        // A pixel 0xffRRGGBB is held as the bytes B, G, R, 0xff here, and as
        // 0xff, R, G, B on a big-endian machine.
        png_set_bgr(png);
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    } else {
        png_set_filler(png, 0, PNG_FILLER_BEFORE);
    }
    for (int y = 0; y < frame.height(); ++y) png_write_row(png, frame.constScanLine(y));
    png_write_end(png, info);
    return true;
}

QByteArray EncodeSeriesPng(const QImage& frame, const QString& path) {
    QByteArray bytes;
    std::string error;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, KeepPngError, IgnorePngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool written = false;
    if (info) {
        png_set_write_fn(png, &bytes, AppendPngBytes, FlushNothing);
        written = WriteSeriesPng(png, info, frame);
    }
    png_destroy_write_struct(&png, &info);
    if (!written)
        throw EQuorvelError(CannotWriteMessage(ToFileName(path), error.empty() ? "out of memory" : error));
    return bytes;
}

// A composed frame of a series goes through EncodeSeriesPng; any other
// (one with an alpha channel keeps it) through Qt's writer.
bool TakesSeriesPng(const QImage& frame, const QString& path) {
    const bool opaque = frame.format() == QImage::Format_BGR888 || frame.format() == QImage::Format_RGB32;
    return opaque && QFileInfo(path).suffix().compare(QLatin1String(kPngSuffix), Qt::CaseInsensitive) == 0;
}

}  // namespace

void RemoveStaleFrameTemporaries(const QString& folder) {
    const QRegularExpression framePattern(QStringLiteral("^video\\d+\\.(bmp|png)$"));
    RemoveStaleTemporaries(ToFileName(folder), [&](const std::string& name) {
        return framePattern.match(FromFileName(name)).hasMatch();
    });
}

QString CaptureFileName(const QString& folder, int position, const QString& suffix) {
    const QString name = QStringLiteral("video%1.%2")
                             .arg(position, kMinimumDigits, 10, QLatin1Char('0'))
                             .arg(suffix);
    return QDir(folder).filePath(name);
}

QByteArray EncodeFrame(const QImage& frame, const QString& path, TFrameEncoding encoding) {
    // The whole file is encoded in memory first, so that nothing reaches the
    // disk unless it is complete.
    if (encoding == TFrameEncoding::Series && TakesSeriesPng(frame, path)) return EncodeSeriesPng(frame, path);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, QFileInfo(path).suffix().toLower().toLatin1());
    if (encoding == TFrameEncoding::Series)
        writer.setQuality(kSeriesPngQuality);
    if (!writer.write(frame))
        throw EQuorvelError(CannotWriteMessage(ToFileName(path), writer.errorString().toStdString()));
    buffer.close();
    return bytes;
}

void SaveFrame(const QImage& frame, const QString& path, TFrameEncoding encoding) {
    const QByteArray bytes = EncodeFrame(frame, path, encoding);
    WriteFileAtomically(ToFileName(path), std::span<const char>(bytes.constData(), bytes.size()));
}

QImage GrabWindowFrame(QWidget* window) {
    QImage frame = AllocateImage(OuterSize(window), QImage::Format_RGB32);
    frame.fill(window->palette().color(window->backgroundRole()));
    const QPoint contentsOffset = window->geometry().topLeft() - window->frameGeometry().topLeft();
    QPainter painter(&frame);
    painter.drawPixmap(contentsOffset, window->grab());
    return frame;
}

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
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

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

bool HasSuffix(const QString& path, const char* suffix) {
    return QFileInfo(path).suffix().compare(QLatin1String(suffix), Qt::CaseInsensitive) == 0;
}

// A composed frame of a series goes through EncodeSeriesPng; any other
// (one with an alpha channel keeps it) through Qt's writer.
bool TakesSeriesPng(const QImage& frame, const QString& path) {
    const bool opaque = frame.format() == QImage::Format_BGR888 || frame.format() == QImage::Format_RGB32;
    return opaque && HasSuffix(path, kPngSuffix);
}

// The BMP file Qt's writer makes of a composed frame: a 24-bit
// BITMAPINFOHEADER file, bottom row first, each row padded with zeros to a
// multiple of four bytes, the frame's resolution in its header. The rows
// of a composed frame are already its pixels' blue, green and red bytes:
// they are copied as they are, where Qt's writer converts the whole frame
// to 32 bits first and grows the file row by row.
constexpr qsizetype kBmpFileHeaderBytes = 14;
constexpr qsizetype kBmpInfoHeaderBytes = 40;
constexpr qsizetype kBmpHeaderBytes = kBmpFileHeaderBytes + kBmpInfoHeaderBytes;
constexpr int kBmpBitsPerPixel = 24;
constexpr qsizetype kBmpRowAlignment = 4;

// Writes value at out as count little-endian bytes; returns the end.
char* PutLittleEndian(char* out, std::uint32_t value, int count) {
    for (int k = 0; k < count; ++k) *out++ = static_cast<char>((value >> (8 * k)) & 0xFFu);
    return out;
}

char* PutBmpHeader(char* out, const QImage& frame, qsizetype pixelBytes) {
    out = PutLittleEndian(out, 'B' | ('M' << 8), 2);
    out = PutLittleEndian(out, static_cast<std::uint32_t>(kBmpHeaderBytes + pixelBytes), 4);
    out = PutLittleEndian(out, 0, 4);  // reserved
    out = PutLittleEndian(out, static_cast<std::uint32_t>(kBmpHeaderBytes), 4);
    out = PutLittleEndian(out, static_cast<std::uint32_t>(kBmpInfoHeaderBytes), 4);
    out = PutLittleEndian(out, static_cast<std::uint32_t>(frame.width()), 4);
    out = PutLittleEndian(out, static_cast<std::uint32_t>(frame.height()), 4);  // positive: bottom row first
    out = PutLittleEndian(out, 1, 2);                                         // planes
    out = PutLittleEndian(out, kBmpBitsPerPixel, 2);
    out = PutLittleEndian(out, 0, 4);  // no compression
    out = PutLittleEndian(out, static_cast<std::uint32_t>(pixelBytes), 4);
    out = PutLittleEndian(out, static_cast<std::uint32_t>(frame.dotsPerMeterX()), 4);
    out = PutLittleEndian(out, static_cast<std::uint32_t>(frame.dotsPerMeterY()), 4);
    out = PutLittleEndian(out, 0, 4);  // colours used: none, no palette
    return PutLittleEndian(out, 0, 4);  // important colours: all
}

// Null when the frame is no composed one or too large for a BMP header's
// sizes; Qt's writer then takes it.
std::optional<QByteArray> EncodeSeriesBmp(const QImage& frame) {
    if (frame.format() != QImage::Format_BGR888 || frame.isNull()) return std::nullopt;
    const qsizetype rowBytes = qsizetype{frame.width()} * (kBmpBitsPerPixel / 8);
    const qsizetype paddedRowBytes = (rowBytes + kBmpRowAlignment - 1) / kBmpRowAlignment * kBmpRowAlignment;
    const qsizetype pixelBytes = paddedRowBytes * frame.height();
    if (kBmpHeaderBytes + pixelBytes > qsizetype{INT32_MAX}) return std::nullopt;
    QByteArray bytes(kBmpHeaderBytes + pixelBytes, Qt::Uninitialized);
    char* out = PutBmpHeader(bytes.data(), frame, pixelBytes);
    for (int y = frame.height() - 1; y >= 0; --y, out += paddedRowBytes) {
        std::memcpy(out, frame.constScanLine(y), static_cast<std::size_t>(rowBytes));
        std::memset(out + rowBytes, 0, static_cast<std::size_t>(paddedRowBytes - rowBytes));
    }
    return bytes;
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
    if (encoding == TFrameEncoding::Series && HasSuffix(path, kBitmapSuffix))
        if (std::optional<QByteArray> bytes = EncodeSeriesBmp(frame)) return *std::move(bytes);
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

TFrameSeriesSaver::~TFrameSeriesSaver() {
    if (FSaving.valid()) FSaving.wait();
}

void TFrameSeriesSaver::Settle() {
    if (!FSaving.valid()) return;
    std::future<void> saving = std::move(FSaving);
    try {
        saving.get();
        ++FSaved;
    } catch (...) {
        FFailure = std::current_exception();
    }
}

void TFrameSeriesSaver::Save(const QImage& frame, const QString& path) {
    Finish();
    FSaving = std::async(std::launch::async, [frame, path] { SaveFrame(frame, path, TFrameEncoding::Series); });
}

void TFrameSeriesSaver::Finish() {
    Settle();
    if (FFailure) std::rethrow_exception(std::exchange(FFailure, nullptr));
}

int TFrameSeriesSaver::Saved() {
    Settle();
    return FSaved;
}

QImage GrabWindowFrame(QWidget* window) {
    QImage frame = AllocateImage(OuterSize(window), QImage::Format_RGB32);
    frame.fill(window->palette().color(window->backgroundRole()));
    const QPoint contentsOffset = window->geometry().topLeft() - window->frameGeometry().topLeft();
    QPainter painter(&frame);
    painter.drawPixmap(contentsOffset, window->grab());
    return frame;
}

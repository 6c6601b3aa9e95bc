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

#include "dataset/filereplace.h"
#include "geometry/error.h"
#include "ui/application.h"
#include "ui/filenames.h"
#include "ui/filewrite.h"
#include "render/frame.h"

namespace {

constexpr int kMinimumDigits = 2;
constexpr int kSeriesPngQuality = 85;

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
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, QFileInfo(path).suffix().toLower().toLatin1());
    // Qt's PNG writer maps quality 100 .. 0 onto zlib levels 0 .. 9; 85 is
    // level 1, the fastest level that still compresses.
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

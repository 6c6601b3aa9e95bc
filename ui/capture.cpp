#include "ui/capture.h"

#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include "geometry/error.h"
#include "ui/application.h"

namespace {

constexpr int kMinimumDigits = 2;

}  // namespace

QString CaptureFileName(const QString& folder, int position, const QString& suffix) {
    const QString name = QStringLiteral("video%1.%2")
                             .arg(position, kMinimumDigits, 10, QLatin1Char('0'))
                             .arg(suffix);
    return QDir(folder).filePath(name);
}

void SaveFrame(const QImage& frame, const QString& path) {
    if (!frame.save(path)) throw EQuorvelError("Cannot write file \"" + path.toStdString() + "\".");
}

QImage GrabWindowFrame(QWidget* window) {
    QImage frame(OuterSize(window), QImage::Format_RGB32);
    frame.fill(window->palette().color(window->backgroundRole()));
    const QPoint contentsOffset = window->geometry().topLeft() - window->frameGeometry().topLeft();
    QPainter painter(&frame);
    painter.drawPixmap(contentsOffset, window->grab());
    return frame;
}

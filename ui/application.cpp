/*
 * Wraps event dispatch in one function that shows an escaped exception and reports the event as
 * unhandled, and holds small helpers for the forms: their font, and the conversion between a
 * window's outer size and the inner size that resize() takes.
 */
#include "ui/application.h"

#include <QFont>
#include <QSize>
#include <QWidget>

#include <exception>

#include "ui/messages.h"

TQuorvelApplication::TQuorvelApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Quorvel"));
    setApplicationVersion(QString::fromLatin1(kQuorvelVersion));
}

bool TQuorvelApplication::notify(QObject* receiver, QEvent* event) {
    return RunEventHandler([&] { return QApplication::notify(receiver, event); });
}

bool RunEventHandler(const std::function<bool()>& handle) {
    try {
        return handle();
    } catch (const std::exception& error) {
        ShowMessage(QString::fromUtf8(error.what()));
    } catch (...) {
        ShowMessage(QString::fromUtf8(kUnknownErrorMessage));
    }
    return false;
}

QFont FormFont() {
    constexpr int kPixelSize = 11;
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(kPixelSize);
    return font;
}

QSize OuterSize(const QWidget* window) {
    return window->frameGeometry().size();
}

void SetOuterWidth(QWidget* window, int width) {
    // resize() sets the size without the frame, so the frame's share comes off first: an outer
    // width of 300 with a frame of 16 leaves 284 for the contents.
    const int frame = window->frameGeometry().width() - window->width();
    window->resize(width - frame, window->height());
}

void SetOuterHeight(QWidget* window, int height) {
    const int frame = window->frameGeometry().height() - window->height();
    window->resize(window->width(), height - frame);
}

void SetOuterSize(QWidget* window, QSize outer) {
    SetOuterWidth(window, outer.width());
    SetOuterHeight(window, outer.height());
}

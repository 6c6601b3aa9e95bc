/*
 * Hands message text to one replaceable presenter shared program-wide, or to a modal information
 * box while that is empty.
 */
#include "ui/messages.h"

#include <QApplication>
#include <QMessageBox>

namespace {

TMessagePresenter& CurrentPresenter() {
    static TMessagePresenter presenter;
    return presenter;
}

}  // namespace

void ShowMessage(const QString& text) {
    if (CurrentPresenter()) {
        CurrentPresenter()(text);
        return;
    }
    QMessageBox::information(QApplication::activeWindow(), QApplication::applicationName(), text);
}

// Returns the replaced presenter so a caller can restore it later; passing an empty one brings
// back the message box.
TMessagePresenter SetMessagePresenter(TMessagePresenter presenter) {
    TMessagePresenter previous = std::move(CurrentPresenter());
    CurrentPresenter() = std::move(presenter);
    return previous;
}

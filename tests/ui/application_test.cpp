/*
 * Checks that an exception thrown in a widget's event handler is stopped by the application object
 * and shown as a message. The test swaps in a presenter that records texts, sends two key presses
 * to a widget that throws on each, and expects two messages.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QWidget>

#include "geometry/error.h"
#include "ui/application.h"
#include "ui/messages.h"

namespace {

// A widget whose key handler fails the way a loader does.
class TFailingWidget : public QWidget {
public:
    int Handled = 0;

protected:
    void keyPressEvent(QKeyEvent*) override {
        ++Handled;
        throw EQuorvelError("Dataset File x.dat has wrong size!");
    }
};

TEST(ApplicationBoundary, ErrorEscapingAnEventIsShownAndTheProgramGoesOn) {
    // The test relies on the test program having created this application class, since a plain one
    // would let the exception through.
    ASSERT_NE(dynamic_cast<TQuorvelApplication*>(QCoreApplication::instance()), nullptr);
    QStringList shown;
    TMessagePresenter previous = SetMessagePresenter([&](const QString& text) { shown << text; });
    TFailingWidget widget;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_FALSE(QCoreApplication::sendEvent(&widget, &press));
    QKeyEvent again(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    QCoreApplication::sendEvent(&widget, &again);
    // The recording presenter refers to a local list, so the previous one goes back before that
    // list is destroyed.
    SetMessagePresenter(std::move(previous));
    EXPECT_EQ(widget.Handled, 2);
    EXPECT_EQ(shown, QStringList({"Dataset File x.dat has wrong size!", "Dataset File x.dat has wrong size!"}));
}

}  // namespace

// Entry point of the viewer tests: a headless application, and messages
// collected instead of shown, so that no test ever blocks on a modal box.

#include <gtest/gtest.h>

#include "ui/application.h"
#include "ui/messages.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    // The program's own application object, so errors escaping events reach
    // the same boundary as in the viewer.
    TQuorvelApplication application(argc, argv);
    SetMessagePresenter([](const QString& text) {
        ADD_FAILURE() << "unexpected message box: " << text.toStdString();
    });
    return RUN_ALL_TESTS();
}

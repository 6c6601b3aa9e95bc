// The program start: reads the command line, then either runs a command that
// needs no window (help, version, render, capture) or shows the main window
// and runs the event loop until it closes.

#include <QFile>
#include <QStringList>
#include <QTimer>

#include <exception>
#include <iostream>

#include "geometry/error.h"
#include "ui/application.h"
#include "ui/commandline.h"
#include "ui/main.h"

namespace {

QStringList ArgumentsOf(int argc, char** argv) {
    QStringList arguments;
    for (int index = 1; index < argc; ++index) arguments.append(QFile::decodeName(argv[index]));
    return arguments;
}

bool NeedsDisplay(TCommandKind command) {
    return command == TCommandKind::Interactive;
}

}  // namespace

int main(int argc, char** argv) {
    TCommandLine command;
    try {
        command = ParseCommandLine(ArgumentsOf(argc, argv));
    } catch (const EQuorvelError& error) {
        std::cerr << "quorvel: " << error.what() << "\n\n" << UsageText().toStdString();
        return kExitUsage;
    }
    if (command.Command == TCommandKind::Help || command.Command == TCommandKind::Version)
        return RunBatchCommand(command, std::cout, std::cerr);

    if (!NeedsDisplay(command.Command) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The arguments are all read above; Qt is given none of its own to find.
    int applicationArgc = 1;
    TQuorvelApplication application(applicationArgc, argv);
    if (!NeedsDisplay(command.Command)) return RunBatchCommand(command, std::cout, std::cerr);

    TForm1 Form1;
    Form1.show();
    if (!command.GridFile.isEmpty()) {
        // Opened from the event loop, so that a failure is shown like any other.
        QTimer::singleShot(0, &Form1, [&Form1, &command] {
            Form1.OpenGridFile(command.GridFile, command.Reverse, command.Hurricane, command.NetCDF);
        });
    }
    return application.exec();
}

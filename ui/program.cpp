// The program start: reads the command line, then either runs a command that
// needs no window (help, version, render, capture) or shows the main window
// and runs the event loop until it closes.

#include <QStringList>
#include <QTimer>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include "geometry/error.h"
#include "ui/application.h"
#include "ui/commandline.h"
#include "ui/filenames.h"
#include "ui/main.h"
#include "ui/settings.h"
#include "ui/visform.h"

namespace {

QStringList ArgumentsOf(int argc, char** argv) {
    QStringList arguments;
    for (int index = 1; index < argc; ++index) arguments.append(FromFileName(argv[index]));
    return arguments;
}

// The first window takes the view options as if chosen from its menu.
void ApplyViewOptions(TQuorvelForm& form, const TViewOptions& view) {
    const TVisualisationModel& model = form.Model();
    // The window has suited its streamline parameters to its grid; given
    // values replace them.
    const TFrameSettings settings = SettingsOf(view, model.Grid(), model.View().Bounds());
    // The menu commands redraw: they run while the window still draws its
    // quick first picture, so that a long drawing is made once, at the end.
    if (view.YUp.value_or(model.Grid().Geographic) != model.Toggle(TViewToggle::YAxisUp)) form.YAxisUp1Click();
    if (HasBackgroundField(model.Grid(), settings.BackgroundField))
        form.SelectBackgroundField(settings.BackgroundField);
    if (view.HoldScale != model.Toggle(TViewToggle::HoldScale)) form.HoldScale1Click();
    form.SelectColourMap(settings.ColourMap);
    form.SetFixedRange(settings.FixedRange);
    if (HasBackgroundField(model.Grid(), settings.LineColourField) || settings.LineColourField == kPlainLines)
        form.SelectLineColour(settings.LineColourField);
    TVisualisationModel& options = form.Model();
    options.TakeDrawing(settings);
    options.SetToggle(TViewToggle::SuperSampling, view.SuperSample);
    options.SetToggle(TViewToggle::CoherentAnimation, view.Coherent);
    options.SetParticleSeeds(view.ParticleSeeds, view.ReleaseTimestep);
}

// A data set of many NetCDF files (a year of hourly files) keeps each one
// open; the usual soft limit of open files would end it at about a thousand.
// The process may raise its soft limit up to the hard one.
void AllowEveryOpenFile() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);  // a refusal leaves the limit as it was
}

bool NeedsDisplay(TCommandKind command) {
    return command == TCommandKind::Interactive;
}

// Qt ends the program with abort() when it cannot reach the display it was
// told to use. While the application object is being built, such a fatal
// message ends the program here instead, with the same advice as a missing
// display.
void ReportUnreachableDisplay(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtFatalMsg) {
        std::cerr << text.toStdString() << '\n';
        return;
    }
    std::cerr << "quorvel: " << text.toStdString() << '\n' << NoDisplayAdvice() << std::flush;
    std::_Exit(kExitFailure);
}

}  // namespace

int main(int argc, char** argv) {
    TCommandLine command;
    const QStringList arguments = ArgumentsOf(argc, argv);
    try {
        command = ParseCommandLine(arguments);
    } catch (const EQuorvelError& error) {
        std::cerr << UsageErrorText(arguments, error.what());
        return kExitUsage;
    }
    if (command.Command == TCommandKind::Help || command.Command == TCommandKind::Version)
        return RunBatchCommand(command, std::cout, std::cerr);

    // A file-size limit makes a write fail with its reason instead of
    // ending the program before it can say which file was cut short.
    std::signal(SIGXFSZ, SIG_IGN);
    AllowEveryOpenFile();

    if (!NeedsDisplay(command.Command) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (NeedsDisplay(command.Command) && !DisplayMayBeAvailable()) {
        std::cerr << "quorvel: " << NoDisplayMessage() << '\n' << NoDisplayAdvice();
        return kExitFailure;
    }
    // The arguments are all read above; Qt is given none of its own to find.
    int applicationArgc = 1;
    const QtMessageHandler earlierHandler = qInstallMessageHandler(ReportUnreachableDisplay);
    TQuorvelApplication application(applicationArgc, argv);
    qInstallMessageHandler(earlierHandler);
    if (!NeedsDisplay(command.Command)) {
        InterruptBatchOnSignals();  // Ctrl-C stops the work and leaves no partial file
        const int code = RunBatchCommand(command, std::cout, std::cerr);
        // Every file of the command is written and closed by now. Taking
        // apart the application, the grid and the caches would only give
        // back memory the system reclaims at once anyway: several
        // milliseconds at the end of every frame capture.
        std::cout.flush();
        std::cerr.flush();
        std::_Exit(code);
    }

    TForm1 Form1;
    if (!command.NoSettings) Form1.UseSettings(TSettings::ForUser());
    Form1.FitFirstViewToScreen();
    Form1.show();
    if (!command.GridFile.isEmpty()) {
        // Opened from the event loop, so that a failure is shown like any other.
        QTimer::singleShot(0, &Form1, [&Form1, &command] {
            ReportFailures([&] {
                Form1.OpenGridFiles(DataSetFiles(command), command.Reverse, command.Hurricane,
                                    command.NetCDF);
                if (Form1.ChildForms().isEmpty()) return;
                TQuorvelForm& first = *Form1.ChildForms().constFirst();
                ApplyViewOptions(first, command.View);
                const QSize before = first.OuterSize();
                Form1.ResizeView(first, command.View.Size);
                // The supersampling factor enters the transforms; a resize has
                // done that already, and a long drawing is not worth making twice.
                if (first.OuterSize() == before) first.FormResize();
            });
        });
    }
    return application.exec();
}

#pragma once
// The viewer's application object. Every event the program handles passes
// through notify(), so this is the one place where a failure raised inside an
// event handler (or inside a slot that a handler's signal ran) ends: its
// message is shown and the event is over. Handlers assign what they loaded
// only after the load succeeded, so the earlier state stays in place.

#include <QApplication>

#include <functional>

class TQuorvelApplication : public QApplication {
    Q_OBJECT

public:
    TQuorvelApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

// Runs one event's handling: a failure that escapes it is shown with
// ShowMessage and ends the event, which counts as not handled (false).
bool RunEventHandler(const std::function<bool()>& handle);

// Runs a slot's or an event override's work and shows whatever it raises.
// Qt's own code is not built to be unwound by exceptions (objects it holds
// on the way would leak or stay half-changed), so every handler that Qt
// calls ends its failures here, before they reach Qt; notify() stays as the
// last net.
template <class THandler>
void ReportFailures(THandler&& handler) {
    RunEventHandler([&] {
        handler();
        return true;
    });
}

// The version that --version reports and the application object carries.
inline constexpr const char* kQuorvelVersion = "0.1.0";

// The message shown for a failure that carries no text of its own.
inline constexpr const char* kUnknownErrorMessage = "An unexpected error occurred.";

class QFont;
class QSize;
class QWidget;

// The forms' font: "MS Sans Serif" at 8 points (11 pixels high), or the
// platform's sans-serif face of that size where it is missing.
QFont FormFont();

// A top-level window's outer size: its frame and caption included, as far as
// the platform reports them (a window not yet shown has no frame yet).
QSize OuterSize(const QWidget* window);
// Set a top-level window's outer width or height, keeping the other.
void SetOuterWidth(QWidget* window, int width);
void SetOuterHeight(QWidget* window, int height);
// Width first, then height.
void SetOuterSize(QWidget* window, QSize outer);

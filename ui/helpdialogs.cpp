#include "ui/helpdialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QStringList>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "ui/application.h"

namespace {

struct TGesture {
    const char* Input;
    const char* Effect;
};

constexpr TGesture kViewGestures[] = {
    {"Left drag", "zoom to the rectangle (widened to the window's proportions)"},
    {"Right drag", "pan: the picture follows the pointer"},
    {"Wheel", "zoom in or out about the window's centre, 1.2 times per notch"},
    {"+ / -", "zoom in to the middle 0.8 of the window / out to 1.2 times it"},
    {"Arrow keys", "pan by 0.08 of the view, on release"},
    {"Ctrl + left click", "start the streamlines at the clicked point (Euler and Runge-Kutta), or add a "
                          "seed of pathlines and streaklines"},
    {"Pointer over the view", "grid position and velocity in the caption; indices, position, "
                              "velocity, speed and every field in the status bar"},
    {"Pointer on \"Legend\"", "show the colours of the background"},
    {"Fit To Page", "show the whole grid again"},
};

// Plain text, not derived from the controls: the Space, Ctrl+O and Ctrl+Q shortcuts and the page
// step of two timesteps are set in ui/main.cpp, and a change there has to be repeated here.
constexpr TGesture kMainWindowKeys[] = {
    {"Space", "play or pause the timesteps"},
    {"Track bar: arrow keys / Page Up, Page Down", "one timestep / two timesteps"},
    {"Ctrl+O", "open a data set"},
    {"Ctrl+Q", "quit"},
    {"Drop a grid file on the window", "open its data set"},
};

constexpr const char* kLicenceText =
    "Permission is hereby granted, free of charge, to any person obtaining a copy of this "
    "software and associated documentation files (the \"Software\"), to deal in the Software "
    "without restriction, including without limitation the rights to use, copy, modify, merge, "
    "publish, distribute, sublicense, and/or sell copies of the Software, and to permit persons "
    "to whom the Software is furnished to do so, subject to the following conditions: The above "
    "copyright notice and this permission notice shall be included in all copies or substantial "
    "portions of the Software. THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, "
    "EXPRESS OR IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY, FITNESS "
    "FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE AUTHORS OR COPYRIGHT "
    "HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER IN AN ACTION OF "
    "CONTRACT, TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE "
    "USE OR OTHER DEALINGS IN THE SOFTWARE.";

// N is deduced from the array, so a row added to a table appears without a count to adjust. The
// result holds rows only; the caller supplies the table element around them.
template <std::size_t N>
QString GestureRows(const TGesture (&gestures)[N]) {
    QString rows;
    // The texts contain quotes and are escaped before they enter the HTML. Both go into one arg
    // call, which fills the places in a single pass, so a percent sign in a text is not taken for
    // a place.
    for (const TGesture& gesture : gestures)
        rows += QStringLiteral("<tr><td><b>%1</b></td><td>%2</td></tr>")
                    .arg(QString::fromUtf8(gesture.Input).toHtmlEscaped(),
                         QString::fromUtf8(gesture.Effect).toHtmlEscaped());
    return rows;
}

}  // namespace

QString KeysAndMouseText() {
    return QStringLiteral("<h3>In a view</h3><table cellspacing=\"4\">") +
           GestureRows(kViewGestures) +
           QStringLiteral("</table><h3>In the main window</h3><table cellspacing=\"4\">") +
           GestureRows(kMainWindowKeys) + QStringLiteral("</table>");
}

// The licence goes in unescaped, so kLicenceText must stay free of characters that HTML would read
// as markup.
QString AboutText() {
    return QStringLiteral("<h3>Quorvel %1</h3>"
                          "<p>A viewer for two-dimensional, time-dependent flow fields on "
                          "structured curvilinear grids.</p>"
                          "<p>MIT License. Copyright (c) 2026 the Quorvel developers.</p><p>%2</p>")
        .arg(QString::fromLatin1(kQuorvelVersion), QString::fromLatin1(kLicenceText));
}

QDialog* CreateHelpWindow(QWidget* parent, const QString& title, const QString& html) {
    constexpr int kWidth = 560;
    constexpr int kHeight = 420;
    auto* window = new QDialog(parent);
    // The window deletes itself when closed, so a caller must not keep the pointer beyond that;
    // until then the parent, if there is one, owns it.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(title);
    auto* text = new QTextBrowser(window);
    text->setHtml(html);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, window);
    // The Close button has the reject role, so a click on it arrives as rejected.
    QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QDialog::close);
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(text);
    layout->addWidget(buttons);
    window->resize(kWidth, kHeight);
    return window;
}

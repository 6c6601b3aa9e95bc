#pragma once
// Help → Keys and Mouse and Help → About: texts, and the windows that show
// them (not modal, so the user can keep one open beside the views).

#include <QString>

class QDialog;
class QWidget;

// Every gesture and key of the views and of the main window, as an HTML table.
QString KeysAndMouseText();
// The program's name, version and licence, as HTML.
QString AboutText();

// A window with title and HTML text, destroyed when closed; not shown yet.
QDialog* CreateHelpWindow(QWidget* parent, const QString& title, const QString& html);

inline constexpr const char* kKeysAndMouseTitle = "Keys and Mouse";
inline constexpr const char* kAboutTitle = "About Quorvel";

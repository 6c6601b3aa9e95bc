#pragma once
// Every message the viewer shows the user goes through ShowMessage, so that
// tests (and headless runs) can take the text instead of a modal box.

#include <QString>

#include <functional>

using TMessagePresenter = std::function<void(const QString& text)>;

// Shows text in a modal message box with an OK button, or hands it to the
// presenter installed with SetMessagePresenter.
void ShowMessage(const QString& text);

// Installs a presenter; an empty function restores the message box.
// Returns the presenter that was installed before.
TMessagePresenter SetMessagePresenter(TMessagePresenter presenter);

#pragma once
// The strip a visualisation window lays over the bottom-left corner of its
// picture while a frame takes long to compose: how far the streamline
// placement has got against its estimate, with a Cancel button. After a
// cancel it says "Drawing cancelled" and stays until a new frame is shown,
// so the user knows why the picture did not change.

#include <QFrame>
#include <QString>

#include <cstddef>

class QLabel;
class QProgressBar;
class QPushButton;

inline constexpr const char* kDrawingCancelledText = "Drawing cancelled";

class TDrawingPanel : public QFrame {
    Q_OBJECT

public:
    explicit TDrawingPanel(QWidget* parent);

    // Samples placed against the estimate; an estimate of 0 (no placement
    // yet, or a mode without one) shows a busy bar.
    void ShowProgress(std::size_t placed, std::size_t estimated);
    void ShowCancelled();
    // Places the strip in its parent's bottom-left corner, at its own size.
    void Place();

    QString Text() const;
    QPushButton* CancelButton() const { return FCancel; }

signals:
    void CancelClicked();

private:
    void Reveal();

    QLabel* FText = nullptr;
    QProgressBar* FBar = nullptr;
    QPushButton* FCancel = nullptr;
};

/*
 * Computes a child's size before its origin, because the overflow test on each axis needs the
 * final, shrunken size.
 */
#include "ui/windowplacement.h"

#include <algorithm>

QRect NewChildGeometry(const QRect& visible, QSize preferred, const std::optional<QRect>& active,
                       int step) {
    const QSize size(std::max(1, std::min(preferred.width(), visible.width())),
                     std::max(1, std::min(preferred.height(), visible.height())));
    // With visible x from 0 to 800, an active child at x 500, step 20 and width 300, 520 + 300
    // exceeds 800, so x returns to 0.
    QPoint origin = active ? active->topLeft() + QPoint(step, step) : visible.topLeft();
    // Restart the cascade on each axis where the window would leave the visible part.
    if (origin.x() < visible.left() || origin.x() + size.width() > visible.left() + visible.width())
        origin.setX(visible.left());
    if (origin.y() < visible.top() || origin.y() + size.height() > visible.top() + visible.height())
        origin.setY(visible.top());
    return {origin, size};
}

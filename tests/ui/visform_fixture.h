#pragma once
// Shared fixtures of the visualisation window tests: hand-made rectilinear
// grids and timesteps, a window laid out over a fixed W x H without being
// shown, captured messages and frame pixel readers.

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "dataset/vis.h"
#include "tests/view/grid_fixture.h"
#include "ui/messages.h"
#include "ui/visform.h"

namespace visform_test {

inline constexpr QSize kWindow(614, 518);

// A part of the window's menu or legend, found by its name ("DataGrid1",
// "Field1", "GroupBox1"); a test fails when the window has none of that name.
template <class T = QAction>
T* Part(const TQuorvelForm& form, const char* name) {
    T* part = form.findChild<T*>(QString::fromLatin1(name));
    if (part == nullptr) ADD_FAILURE() << "the window has no part named " << name;
    return part;
}

using view_test::MakeData;
using view_test::PointGrid;
using view_test::RectilinearGrid;

// Every record the same.
inline TDataSet UniformData(const TGridData& grid, std::vector<float> record) {
    return MakeData(grid, [record](int32_t, int32_t) { return record; });
}

// Collects the messages shown while it lives.
class TMessageCapture {
public:
    TMessageCapture() {
        FPrevious = SetMessagePresenter([this](const QString& text) { Messages << text; });
    }
    ~TMessageCapture() { SetMessagePresenter(std::move(FPrevious)); }
    QStringList Messages;

private:
    TMessagePresenter FPrevious;
};

// Red, green, blue of a frame pixel.
struct TRgb {
    int Red, Green, Blue;
    bool operator==(const TRgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const TRgb& c) {
    return out << "(" << c.Red << ", " << c.Green << ", " << c.Blue << ")";
}

inline TRgb PixelAt(const QImage& image, int x, int y) {
    const QRgb pixel = image.pixel(x, y);
    return {qRed(pixel), qGreen(pixel), qBlue(pixel)};
}

inline constexpr TRgb kWhite{255, 255, 255};
inline constexpr TRgb kGrey{150, 150, 150};
inline constexpr TRgb kBlack{0, 0, 0};

inline bool IsDark(const QImage& image, int x, int y) {
    const TRgb c = PixelAt(image, x, y);
    return c.Red < 100 && c.Green < 100 && c.Blue < 100;
}

inline int CountPixels(const QImage& image, const std::function<bool(TRgb)>& test) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (test(PixelAt(image, x, y))) ++count;
    return count;
}

// A window laid out over W x H without being shown.
inline std::unique_ptr<TQuorvelForm> MakeForm(QSize outer = kWindow) {
    auto form = std::make_unique<TQuorvelForm>();
    form->SetRenderSize(outer);
    return form;
}

}  // namespace visform_test

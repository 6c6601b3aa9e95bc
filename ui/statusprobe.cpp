#include "ui/statusprobe.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "dataset/cells.h"

#include "dataset/vis.h"
#include "ui/visform.h"

namespace {

constexpr int32_t kFirstAdditionalField = 3;  // after u, v, w
const QString kSeparator = QStringLiteral("   ");

}  // namespace

std::optional<TProbe> ProbeAt(const TQuorvelForm& form, QPoint at) {
    if (!form.FGridSet) return std::nullopt;
    const QSize outer = form.OuterSize();
    if (outer.width() <= 0 || outer.height() <= 0) return std::nullopt;
    const TQuorvelForm::TPointed pointed = form.PointedGridPoint(at.x(), at.y());
    TProbe probe;
    probe.I = pointed.Base.x;
    probe.J = pointed.Base.y;
    probe.Position = GridPoint(form.FGrid, probe.I, probe.J);
    probe.HasData = !form.FData.Empty();
    if (!probe.HasData) return probe;
    // Inside a cell of a grid that is not axis-aligned, the values at the
    // pointer itself; else those of the base grid point.
    const TCellField field(form.FGrid, form.FData);
    auto value = [&](int32_t k) {
        if (!pointed.Local) return DataValue(form.FGrid, form.FData, probe.I, probe.J, k);
        return field.Value(pointed.Base, *pointed.Local, k).value_or(std::numeric_limits<float>::quiet_NaN());
    };
    probe.U = value(0);
    probe.V = value(1);
    probe.Speed = static_cast<float>(std::hypot(static_cast<double>(probe.U), probe.V));
    for (int32_t extra = 0; extra < form.FGrid.AdditionalFields; ++extra)
        probe.Fields.push_back(value(kFirstAdditionalField + extra));
    return probe;
}

QString ProbeText(const TProbe& probe) {
    QStringList parts{
        QStringLiteral("i, j = %1, %2").arg(probe.I).arg(probe.J),
        QStringLiteral("x, y = %1, %2")
            .arg(FormatReadoutNumber(probe.Position.x), FormatReadoutNumber(probe.Position.y))};
    if (!probe.HasData) {
        parts.append(QStringLiteral("no timestep loaded"));
        return parts.join(kSeparator);
    }
    // A point without a velocity has no data at all, whatever else it holds.
    if (!IsFiniteVector(Vector2(probe.U, probe.V))) {
        parts.append(QStringLiteral("u, v: ") + kNoDataText);
        return parts.join(kSeparator);
    }
    parts.append(QStringLiteral("u, v = %1, %2")
                     .arg(FormatReadoutNumber(probe.U), FormatReadoutNumber(probe.V)));
    parts.append(QStringLiteral("|v| = %1").arg(FormatReadoutValue(probe.Speed)));
    for (std::size_t field = 0; field < probe.Fields.size(); ++field)
        parts.append(QStringLiteral("field %1 = %2")
                         .arg(field + 1)
                         .arg(FormatReadoutValue(probe.Fields[field])));
    if (!probe.Date.empty()) parts.append(QStringLiteral("t = ") + QString::fromStdString(probe.Date));
    return parts.join(kSeparator);
}

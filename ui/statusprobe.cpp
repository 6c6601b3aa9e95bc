#include "ui/statusprobe.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstddef>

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
    std::vector<int32_t> columns(static_cast<std::size_t>(outer.width()));
    std::vector<int32_t> rows(static_cast<std::size_t>(outer.height()));
    form.MapScreenToGrid(form.WindowToGrid(), columns, rows);
    TProbe probe;
    probe.I = columns[static_cast<std::size_t>(std::clamp(at.x(), 0, outer.width() - 1))];
    probe.J = rows[static_cast<std::size_t>(std::clamp(at.y(), 0, outer.height() - 1))];
    probe.Position = GridPoint(form.FGrid, probe.I, probe.J);
    probe.HasData = !form.FData.Empty();
    if (!probe.HasData) return probe;
    probe.U = DataValue(form.FGrid, form.FData, probe.I, probe.J, 0);
    probe.V = DataValue(form.FGrid, form.FData, probe.I, probe.J, 1);
    probe.Speed = static_cast<float>(std::hypot(static_cast<double>(probe.U), probe.V));
    for (int32_t field = 0; field < form.FGrid.AdditionalFields; ++field)
        probe.Fields.push_back(DataValue(form.FGrid, form.FData, probe.I, probe.J,
                                         kFirstAdditionalField + field));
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
    return parts.join(kSeparator);
}

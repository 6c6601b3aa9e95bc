#include "ui/statusprobe.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "dataset/cells.h"

#include "dataset/vis.h"
#include "view/backgroundfield.h"
#include "ui/visform.h"

namespace {

constexpr int32_t kFirstAdditionalField = 3;  // after u, v, w
constexpr int kProbeDigits = 5;
const QString kSeparator = QStringLiteral("   ");

// The base grid point of a cell of the grid.
bool InsideGrid(const TGridData& grid, int32_t i, int32_t j) {
    return i >= 0 && j >= 0 && i < grid.DimX - 1 && j < grid.DimY - 1;
}

// " m s⁻¹" after a number; nothing without units.
QString UnitsAfter(const std::string& units) {
    const std::string readable = ReadableUnits(units);
    return readable.empty() ? QString() : QLatin1Char(' ') + QString::fromStdString(readable);
}

QString FieldName(const TFieldLabels& labels, std::size_t field) {
    if (field < labels.Fields.size() && !labels.Fields[field].Name.empty())
        return QString::fromStdString(labels.Fields[field].Name);
    return QString::fromStdString(BackgroundFieldName(static_cast<int32_t>(field) + kFirstField));
}

QString FieldUnits(const TFieldLabels& labels, std::size_t field) {
    return field < labels.Fields.size() ? UnitsAfter(labels.Fields[field].Units) : QString();
}

}  // namespace

QString ProbeNumber(float value) {
    QString text = QString::number(static_cast<double>(value) + 0.0, 'g', kProbeDigits);
    return text.replace(QLatin1Char('.'), QLocale().decimalPoint());
}

std::optional<TProbe> ProbeAt(const TQuorvelForm& form, QPoint at) {
    if (!form.FGridSet) return std::nullopt;
    const QSize outer = form.OuterSize();
    if (outer.width() <= 0 || outer.height() <= 0) return std::nullopt;
    const TQuorvelForm::TPointed pointed = form.PointedGridPoint(at.x(), at.y());
    TProbe probe;
    probe.I = pointed.Base.x;
    probe.J = pointed.Base.y;
    probe.Position = GridPoint(form.FGrid, probe.I, probe.J);
    probe.Inside = InsideGrid(form.FGrid, probe.I, probe.J);
    if (!probe.Inside) return probe;
    probe.Labels = form.Labels();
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

namespace {

// Everything but the time.
QString ProbeValuesText(const TProbe& probe) {
    if (!probe.Inside) return QStringLiteral("outside the grid");
    QStringList parts{QStringLiteral("i, j = %1, %2").arg(probe.I).arg(probe.J),
                      QStringLiteral("x, y = %1, %2").arg(ProbeNumber(probe.Position.x), ProbeNumber(probe.Position.y))};
    if (!probe.HasData) {
        parts.append(QStringLiteral("no timestep loaded"));
        return parts.join(kSeparator);
    }
    // A point without a velocity has no data at all, whatever else it holds.
    if (!IsFiniteVector(Vector2(probe.U, probe.V))) {
        parts.append(QStringLiteral("u, v: ") + kNoDataText);
        return parts.join(kSeparator);
    }
    const QString velocityUnits = UnitsAfter(probe.Labels.VelocityUnits);
    parts.append(QStringLiteral("u, v = %1, %2").arg(ProbeNumber(probe.U), ProbeNumber(probe.V)) + velocityUnits);
    parts.append(QStringLiteral("|v| = ") + ProbeNumber(probe.Speed) + velocityUnits);
    for (std::size_t field = 0; field < probe.Fields.size(); ++field) {
        const float value = probe.Fields[field];
        parts.append(FieldName(probe.Labels, field) + QStringLiteral(" = ") +
                     (std::isfinite(value) ? ProbeNumber(value) + FieldUnits(probe.Labels, field) : kNoDataText));
    }
    return parts.join(kSeparator);
}

}  // namespace

QString ProbeText(const TProbe& probe) {
    const QString text = ProbeValuesText(probe);
    if (probe.Time.empty()) return text;
    return text + kSeparator + QStringLiteral("t = ") + QString::fromStdString(probe.Time);
}

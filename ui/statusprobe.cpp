#include "ui/statusprobe.h"

#include <QLocale>
#include <QStringList>

#include <cmath>
#include <cstddef>

#include "dataset/vis.h"
#include "geometry/numberformat.h"
#include "view/backgroundfield.h"
#include "ui/visform.h"

namespace {

constexpr int kProbeDigits = 5;
const QString kSeparator = QStringLiteral("   ");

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
    QString text = QString::fromStdString(SignificantText(static_cast<double>(value) + 0.0, kProbeDigits));
    return text.replace(QLatin1Char('.'), QLocale().decimalPoint());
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

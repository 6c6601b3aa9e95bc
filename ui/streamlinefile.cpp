#include "ui/streamlinefile.h"

#include <QDir>
#include <QFileInfo>

#include <span>
#include <string>

#include "ui/filenames.h"
#include "ui/filewrite.h"
#include "view/streamlineexport.h"

namespace {

constexpr int kMinimumDigits = 2;  // as the captured frames are numbered

void SaveLines(const TStreamlineList& lines, const TSampleTimes& times, const QString& path) {
    const std::string fileName = ToFileName(path);
    const TStreamlineFormat format = StreamlineFormatOf(fileName);
    const std::string text = FormatStreamlines(lines, format, times);
    WriteFileAtomically(fileName, std::span<const char>(text.data(), text.size()));
}

}  // namespace

void SaveStreamlines(const TIntegrator& engine, const QString& path) { SaveLines(StreamlinesOf(engine), {}, path); }

void SaveStreamlines(const TTimedLines& traced, const QString& path) {
    SaveLines(LinesOf(traced), traced.Times, path);
}

QString NumberedStreamlineFile(const QString& path, int position) {
    const QFileInfo info(path);
    const QString number = QStringLiteral("%1").arg(position, kMinimumDigits, 10, QLatin1Char('0'));
    const QString name = info.completeBaseName() + number + QLatin1Char('.') + info.suffix();
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? name : path.left(slash + 1) + name;
}

QString StreamlinesWrittenMessage(const TIntegrator& engine, const QString& path) {
    std::size_t samples = 0;
    for (std::size_t n = 0; n < engine.StreamlineCount(); ++n) samples += engine.Streamline(n).size();
    return QStringLiteral("%1 streamlines (%2 samples) written to %3")
        .arg(engine.StreamlineCount())
        .arg(samples)
        .arg(QDir::toNativeSeparators(path));
}

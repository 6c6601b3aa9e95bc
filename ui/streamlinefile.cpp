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
    // The width only pads: 3 gives "03", while 123 stays "123".
    const QString number = QStringLiteral("%1").arg(position, kMinimumDigits, 10, QLatin1Char('0'));
    // completeBaseName keeps all up to the last dot, so "run.a.csv" with 3 becomes "run.a03.csv".
    const QString name = info.completeBaseName() + number + QLatin1Char('.') + info.suffix();
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? name : path.left(slash + 1) + name;
}

namespace {

QString WrittenMessage(const TStreamlineList& lines, const char* what, const QString& path) {
    std::size_t samples = 0;
    for (const auto& line : lines) samples += line.size();
    return QStringLiteral("%1 %2 (%3 samples) written to %4")
        .arg(lines.size())
        .arg(QLatin1String(what))
        .arg(samples)
        .arg(QDir::toNativeSeparators(path));
}

}  // namespace

QString StreamlinesWrittenMessage(const TIntegrator& engine, const QString& path) {
    return WrittenMessage(StreamlinesOf(engine), "streamlines", path);
}

QString LinesWrittenMessage(const TStreamlineList& lines, const QString& path) {
    return WrittenMessage(lines, "lines", path);
}

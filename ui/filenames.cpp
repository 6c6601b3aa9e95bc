#include "ui/filenames.h"

#include <QByteArray>
#include <QCollator>

#include <memory>

namespace {

constexpr char16_t kEscapeBase = 0xDC00;  // + a byte that is not valid UTF-8
// Bytes below 0x80 are valid by themselves and never escaped, so escapes start at 0xDC80.
constexpr char16_t kFirstEscape = kEscapeBase + 0x80;
constexpr char16_t kLastEscape = kEscapeBase + 0xFF;

// Length of the valid UTF-8 sequence at bytes[at], or 0 when none starts there.
std::size_t ValidSequenceLength(const std::string& bytes, std::size_t at) {
    const auto byte = [&](std::size_t n) { return static_cast<unsigned char>(bytes[at + n]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no encoded surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
    } else {
        // A stray continuation byte, 0xC0, 0xC1 or anything above 0xF4 cannot begin a sequence.
        return 0;
    }
    // Must come before the later bytes are read; a sequence cut short by the end of the name
    // counts as invalid.
    if (at + length > bytes.size()) return 0;
    if (byte(1) < low || byte(1) > high) return 0;
    for (std::size_t n = 2; n < length; ++n)
        if (byte(n) < 0x80 || byte(n) > 0xBF) return 0;
    return length;
}

}  // namespace

QString FromFileName(const std::string& name) {
    QString text;
    text.reserve(static_cast<qsizetype>(name.size()));
    std::size_t at = 0;
    while (at < name.size()) {
        const std::size_t length = ValidSequenceLength(name, at);
        if (length == 0) {
            // Byte 0xE9 followed by "t" becomes U+DCE9; only that one byte is consumed, so the "t"
            // is still decoded normally.
            text.append(QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(name[at]))));
            ++at;
        } else {
            text.append(QString::fromUtf8(name.data() + at, static_cast<qsizetype>(length)));
            at += length;
        }
    }
    return text;
}

std::string ToFileName(const QString& text) {
    std::string name;
    name.reserve(static_cast<std::size_t>(text.size()));
    qsizetype runStart = 0;
    const auto flushRun = [&](qsizetype end) {
        if (end > runStart) name += text.mid(runStart, end - runStart).toUtf8().toStdString();
    };
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char16_t unit = text[at].unicode();
        if (unit < kFirstEscape || unit > kLastEscape) continue;
        flushRun(at);
        name += static_cast<char>(unit - kEscapeBase);
        runStart = at + 1;
    }
    // Writes what follows the last escape, or the whole text when there was none.
    flushRun(text.size());
    return name;
}

TFileNameText PlatformFileNameText() {
    auto collator = std::make_shared<QCollator>();  // the user's locale
    collator->setCaseSensitivity(Qt::CaseSensitive);
    collator->setNumericMode(false);
    TFileNameText text;
    text.StartsWithIgnoringCase = [](const std::string& name, const std::string& prefix) {
        return FromFileName(name).startsWith(FromFileName(prefix), Qt::CaseInsensitive);
    };
    text.Before = [collator](const std::string& a, const std::string& b) {
        return collator->compare(FromFileName(a), FromFileName(b)) < 0;
    };
    return text;
}


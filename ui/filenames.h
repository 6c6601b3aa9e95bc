#pragma once
// File names between the file system and the viewer's texts.
//
// The file system names files with bytes, which need not be valid UTF-8
// (a folder copied from an old Latin-1 system). A name is shown and handled
// as text, and must reach the file system again byte for byte, so every byte
// that is not part of valid UTF-8 is carried in the text as the lone
// surrogate U+DC00 + byte (which no valid name decodes to) and written back
// as that byte.

#include <QString>

#include <string>

QString FromFileName(const std::string& name);
std::string ToFileName(const QString& text);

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

#include "dataset/timestepfiles.h"

QString FromFileName(const std::string& name);
std::string ToFileName(const QString& text);

// File names compared as the user's platform compares them as text: case
// ignored as Unicode folds it, ordered with the user's locale-aware,
// case-sensitive collation, digits compared as text (run10 before run2).
TFileNameText PlatformFileNameText();


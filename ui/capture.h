#pragma once
// Timeline frames as files: their names, their saving, and the picture of a
// top-level window as it is shown.

#include <QByteArray>
#include <QImage>
#include <QString>

class QWidget;

inline constexpr const char* kBitmapSuffix = "bmp";
inline constexpr const char* kPngSuffix = "png";

// folder/"video" + position with at least two digits + "." + suffix:
// video00.bmp, video07.bmp, video42.bmp, video123.bmp.
QString CaptureFileName(const QString& folder, int position, const QString& suffix);

// Removes the temporaries that a capture killed while writing its frames left
// in folder (.video00.bmp.XXXXXX, ...): called as a capture into it starts.
void RemoveStaleFrameTemporaries(const QString& folder);

// Writes frame to path in the format its suffix names, completely or not at
// all: an existing file is replaced only by a complete one. Raises
// "Cannot write file "path": <reason>" when that fails.
//
// A frame of a series (one per timestep) is written with the fastest PNG
// compression: encoding at the default level costs several times the
// composition of the frame, while the files grow by only a third or so. A
// single frame keeps the default, smaller encoding. BMP is never compressed.
enum class TFrameEncoding { Single, Series };
void SaveFrame(const QImage& frame, const QString& path,
               TFrameEncoding encoding = TFrameEncoding::Single);
// The whole file SaveFrame writes, encoded in memory.
QByteArray EncodeFrame(const QImage& frame, const QString& path, TFrameEncoding encoding);

// The window as it is shown, at its outer size: its contents rendered by Qt
// at their place inside the frame, the frame strips (drawn by the platform,
// not by Qt) in the window's background colour. Unlike a copy of the screen,
// other windows that cover it do not appear in the picture.
QImage GrabWindowFrame(QWidget* window);

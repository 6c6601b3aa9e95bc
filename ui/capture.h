#pragma once
// Timeline frames as files: their names, their saving, and the picture of a
// top-level window as it is shown.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <exception>
#include <future>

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
// compression, each row filtered by its difference from the pixel to the
// left: encoding at the default level, trying every filter on every row,
// costs several times the composition of the frame, while the files grow by
// less than half. A single frame keeps the default, smaller encoding.
// BMP is never compressed.
enum class TFrameEncoding { Single, Series };
void SaveFrame(const QImage& frame, const QString& path,
               TFrameEncoding encoding = TFrameEncoding::Single);
// The whole file SaveFrame writes, encoded in memory.
QByteArray EncodeFrame(const QImage& frame, const QString& path, TFrameEncoding encoding);

// Saves the frames of a series (TFrameEncoding::Series) one behind the
// caller: each is encoded and written on a worker thread while the caller
// makes the next, and the frames take their names in the order given.
class TFrameSeriesSaver {
public:
    TFrameSeriesSaver() = default;
    TFrameSeriesSaver(const TFrameSeriesSaver&) = delete;
    TFrameSeriesSaver& operator=(const TFrameSeriesSaver&) = delete;
    // Waits for the frame on its way, which keeps its name when it is written.
    ~TFrameSeriesSaver();

    // Waits for the frame before (raising its failure, with this one not
    // saved), then starts saving frame to path as SaveFrame does.
    void Save(const QImage& frame, const QString& path);
    // Waits for the frame on its way; raises its failure.
    void Finish();
    // The frames saved so far, after waiting for the one on its way; its
    // failure is kept for Save or Finish to raise.
    int Saved();

private:
    void Settle();

    std::future<void> FSaving;     // of the frame on its way
    std::exception_ptr FFailure;  // of the frame before, not raised yet
    int FSaved = 0;
};

// The window as it is shown, at its outer size: its contents rendered by Qt
// at their place inside the frame, the frame strips (drawn by the platform,
// not by Qt) in the window's background colour. Unlike a copy of the screen,
// other windows that cover it do not appear in the picture.
QImage GrabWindowFrame(QWidget* window);

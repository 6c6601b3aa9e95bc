#pragma once
// A timeline as one MP4 video, H.264 through FFmpeg's libraries (libx264;
// where the library lacks it, the MPEG-4 Visual (mpeg4) encoder, named by
// VideoEncoderName). The video is written to a temporary file beside the
// target, which takes the target's name only when Finish has written all of
// it: a failed, cancelled or interrupted capture leaves no partial video,
// and an earlier file of that name as it was.
//
// FFmpeg's libraries are opened when the first video file is made, not as
// the program starts; without them a video cannot be written, and says why.
//
// Frames are W x H images of any format; the video is of the first frame's
// size made even in both directions (the encoder's colour planes are
// subsampled by 2), every frame scaled to it, in BT.601 YUV 4:2:0.

#include <QImage>
#include <QString>

#include <memory>
#include <string>

inline constexpr const char* kVideoSuffix = "mp4";
inline constexpr int kDefaultVideoFps = 25;
inline constexpr int kLargestVideoFps = 240;

// True when path names an MP4 video (its suffix, in any case).
bool IsVideoFile(const QString& path);

// The encoder videos are written with: "libx264", or "mpeg4" without it;
// "none" without FFmpeg's libraries.
std::string VideoEncoderName();

class TVideoFile {
public:
    // Raises EQuorvelError "Cannot write file "path": <reason>" when the
    // temporary file cannot be created.
    TVideoFile(const QString& path, int fps);
    ~TVideoFile();
    TVideoFile(const TVideoFile&) = delete;
    TVideoFile& operator=(const TVideoFile&) = delete;

    // Encodes the next frame; the first one fixes the video's size.
    void AddFrame(const QImage& frame);
    // Writes the rest and gives the file its name.
    void Finish();
    int FramesWritten() const { return FFrames; }

private:
    struct TCodec;
    void Open(int width, int height);
    void Encode(bool flush);
    [[noreturn]] void Fail(const std::string& reason) const;

    QString FPath;
    std::string FFileName;   // FPath as a file name
    std::string FTemporary;  // removed unless Finish renamed it
    int FFps;
    int FFrames = 0;
    std::unique_ptr<TCodec> FCodec;
};

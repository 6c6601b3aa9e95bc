#include "ui/videofile.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "geometry/error.h"
#include "ui/filenames.h"
#include "ui/filewrite.h"

namespace {

constexpr const char* kH264Encoder = "libx264";
// x264's constant-quality scale: 18 looks the same as the frames to most eyes.
constexpr const char* kH264Quality = "18";
// MPEG-4 Visual (mpeg4) at a fixed quantiser: 2 is close to the frames.
constexpr int kMpeg4Quantiser = 2;
constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask, as open() would
// One key frame a second keeps seeking quick.
constexpr int kKeyFramesPerSecond = 1;

// The functions of FFmpeg's libraries that videos are written with, each
// with the library it is found in.
#define QUORVEL_FFMPEG_FUNCTIONS(X)                                                                   \
    X(Util, av_log_set_level)                                                                         \
    X(Util, av_strerror)                                                                              \
    X(Util, av_opt_set)                                                                               \
    X(Util, av_frame_alloc)                                                                           \
    X(Util, av_frame_free)                                                                            \
    X(Util, av_frame_get_buffer)                                                                      \
    X(Util, av_frame_make_writable)                                                                   \
    X(Codec, avcodec_find_encoder_by_name)                                                            \
    X(Codec, avcodec_find_encoder)                                                                    \
    X(Codec, avcodec_alloc_context3)                                                                  \
    X(Codec, avcodec_free_context)                                                                    \
    X(Codec, avcodec_open2)                                                                           \
    X(Codec, avcodec_parameters_from_context)                                                         \
    X(Codec, avcodec_send_frame)                                                                      \
    X(Codec, avcodec_receive_packet)                                                                  \
    X(Codec, av_packet_alloc)                                                                         \
    X(Codec, av_packet_free)                                                                          \
    X(Codec, av_packet_rescale_ts)                                                                    \
    X(Format, avformat_alloc_output_context2)                                                         \
    X(Format, avformat_free_context)                                                                  \
    X(Format, avformat_new_stream)                                                                    \
    X(Format, avformat_write_header)                                                                  \
    X(Format, av_interleaved_write_frame)                                                             \
    X(Format, av_write_trailer)                                                                       \
    X(Format, avio_open)                                                                              \
    X(Format, avio_closep)                                                                            \
    X(Scale, sws_getCachedContext)                                                                    \
    X(Scale, sws_scale)                                                                               \
    X(Scale, sws_freeContext)

#define QUORVEL_SONAME(name, major) "lib" name ".so." AV_STRINGIFY(major)

// FFmpeg's libraries, opened when the first video is written rather than as
// the program starts: loading them, and the hundred libraries they bring
// along, took some 20 ms of every start of the program, render and info
// included, of 40 in all.
class TFFmpeg {
public:
    enum TLibrary { Util, Codec, Format, Scale, kLibraries };

#define QUORVEL_DECLARE_FUNCTION(library, name) decltype(&::name) name = nullptr;
    QUORVEL_FFMPEG_FUNCTIONS(QUORVEL_DECLARE_FUNCTION)
#undef QUORVEL_DECLARE_FUNCTION

    // The libraries, opened on the first call from any thread; null when
    // they cannot be, the reason then in *why.
    static const TFFmpeg* Open(std::string* why = nullptr) {
        static const TFFmpeg libraries;
        if (libraries.FError.empty()) return &libraries;
        if (why) *why = libraries.FError;
        return nullptr;
    }

private:
    TFFmpeg() {
        constexpr const char* kNames[kLibraries] = {
            QUORVEL_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR), QUORVEL_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
            QUORVEL_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR),
            QUORVEL_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR)};
        void* handles[kLibraries] = {};
        for (int library = 0; library < kLibraries && FError.empty(); ++library)
            if (!(handles[library] = ::dlopen(kNames[library], RTLD_NOW | RTLD_LOCAL)))
                FError = ::dlerror();
        if (!FError.empty()) return;
#define QUORVEL_FIND_FUNCTION(library, name)                                                          \
    if (FError.empty()) name = reinterpret_cast<decltype(name)>(Find(handles[library], #name));
        QUORVEL_FFMPEG_FUNCTIONS(QUORVEL_FIND_FUNCTION)
#undef QUORVEL_FIND_FUNCTION
    }

    void* Find(void* handle, const char* name) {
        void* function = ::dlsym(handle, name);
        if (!function) FError = std::string("no ") + name + " in FFmpeg's libraries";
        return function;
    }

    std::string FError;  // why the libraries could not be opened; empty when they were
};

// The libraries once a video file has opened them (TVideoFile's constructor).
const TFFmpeg& Av() { return *TFFmpeg::Open(); }

// The libraries' chatter (encoder statistics) would mix with the progress line.
void QuietLibraries() {
    static std::once_flag quiet;
    std::call_once(quiet, [] { Av().av_log_set_level(AV_LOG_ERROR); });
}

const AVCodec* VideoEncoder() {
    if (const AVCodec* h264 = Av().avcodec_find_encoder_by_name(kH264Encoder)) return h264;
    return Av().avcodec_find_encoder(AV_CODEC_ID_MPEG4);
}

std::string LibraryError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    Av().av_strerror(code, text, sizeof text);
    return text;
}

int Even(int length) { return length + (length & 1); }

// A fresh temporary name beside fileName (".name.XXXXXX"), the file created.
std::string TemporaryBeside(const std::string& fileName) {
    const std::size_t slash = fileName.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : fileName.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    std::string temporary = folder + "." + name + ".XXXXXX";
    const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0) throw EQuorvelError(CannotWriteMessage(fileName, std::strerror(errno)));
    // The permissions a new file gets under the umask, as the frames get them.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const bool permitted = ::fchmod(descriptor, kNewFileMode & ~mask) == 0;
    const int error = errno;
    ::close(descriptor);
    if (!permitted) {
        ::unlink(temporary.c_str());
        throw EQuorvelError(CannotWriteMessage(fileName, std::strerror(error)));
    }
    return temporary;
}

}  // namespace

struct TVideoFile::TCodec {
    AVFormatContext* Format = nullptr;
    AVCodecContext* Context = nullptr;
    AVStream* Stream = nullptr;
    AVFrame* Frame = nullptr;
    AVPacket* Packet = nullptr;
    SwsContext* Scaler = nullptr;

    ~TCodec() {
        Av().sws_freeContext(Scaler);
        Av().av_packet_free(&Packet);
        Av().av_frame_free(&Frame);
        Av().avcodec_free_context(&Context);
        if (Format) {
            if (Format->pb) Av().avio_closep(&Format->pb);
            Av().avformat_free_context(Format);
        }
    }
};

bool IsVideoFile(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String(kVideoSuffix), Qt::CaseInsensitive) == 0;
}

std::string VideoEncoderName() {
    if (!TFFmpeg::Open()) return "none";
    const AVCodec* encoder = VideoEncoder();
    return encoder ? encoder->name : "none";
}

TVideoFile::TVideoFile(const QString& path, int fps)
    : FPath(path), FFileName(ToFileName(path)), FFps(fps) {
    std::string why;
    if (!TFFmpeg::Open(&why)) Fail("the FFmpeg libraries cannot be loaded (" + why + ")");
    QuietLibraries();
    FTemporary = TemporaryBeside(FFileName);
}

TVideoFile::~TVideoFile() {
    FCodec.reset();
    if (!FTemporary.empty()) ::unlink(FTemporary.c_str());
}

void TVideoFile::Fail(const std::string& reason) const {
    throw EQuorvelError(CannotWriteMessage(FFileName, reason));
}

void TVideoFile::Open(int width, int height) {
    auto codec = std::make_unique<TCodec>();
    const AVCodec* encoder = VideoEncoder();
    if (!encoder) Fail("the FFmpeg libraries offer no H.264 or MPEG-4 encoder");
    if (Av().avformat_alloc_output_context2(&codec->Format, nullptr, kVideoSuffix, FTemporary.c_str()) < 0)
        Fail("the FFmpeg libraries cannot write MP4");
    codec->Context = Av().avcodec_alloc_context3(encoder);
    codec->Packet = Av().av_packet_alloc();
    codec->Frame = Av().av_frame_alloc();
    if (!codec->Context || !codec->Packet || !codec->Frame) Fail("out of memory");
    AVCodecContext* context = codec->Context;
    context->width = Even(width);
    context->height = Even(height);
    context->time_base = AVRational{1, FFps};
    context->framerate = AVRational{FFps, 1};
    context->gop_size = FFps * kKeyFramesPerSecond;
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    if (codec->Format->oformat->flags & AVFMT_GLOBALHEADER) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (std::strcmp(encoder->name, kH264Encoder) == 0) {
        Av().av_opt_set(context->priv_data, "crf", kH264Quality, 0);
    } else {
        context->flags |= AV_CODEC_FLAG_QSCALE;
        context->global_quality = FF_QP2LAMBDA * kMpeg4Quantiser;
    }
    if (const int code = Av().avcodec_open2(context, encoder, nullptr); code < 0) Fail(LibraryError(code));
    codec->Stream = Av().avformat_new_stream(codec->Format, nullptr);
    if (!codec->Stream) Fail("out of memory");
    codec->Stream->time_base = context->time_base;
    if (const int code = Av().avcodec_parameters_from_context(codec->Stream->codecpar, context); code < 0)
        Fail(LibraryError(code));
    if (const int code = Av().avio_open(&codec->Format->pb, FTemporary.c_str(), AVIO_FLAG_WRITE); code < 0)
        Fail(LibraryError(code));
    if (const int code = Av().avformat_write_header(codec->Format, nullptr); code < 0) Fail(LibraryError(code));
    codec->Frame->format = context->pix_fmt;
    codec->Frame->width = context->width;
    codec->Frame->height = context->height;
    if (const int code = Av().av_frame_get_buffer(codec->Frame, 0); code < 0) Fail(LibraryError(code));
    FCodec = std::move(codec);
}

void TVideoFile::AddFrame(const QImage& frame) {
    if (frame.isNull()) Fail("a frame is empty");
    if (!FCodec) Open(frame.width(), frame.height());
    const QImage rgb = frame.convertToFormat(QImage::Format_RGB888);
    TCodec& codec = *FCodec;
    codec.Scaler = Av().sws_getCachedContext(codec.Scaler, rgb.width(), rgb.height(), AV_PIX_FMT_RGB24,
                                        codec.Context->width, codec.Context->height, AV_PIX_FMT_YUV420P,
                                        SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!codec.Scaler) Fail("the frames cannot be converted for the encoder");
    if (const int code = Av().av_frame_make_writable(codec.Frame); code < 0) Fail(LibraryError(code));
    const uint8_t* source[] = {rgb.constBits()};
    const int sourceStride[] = {static_cast<int>(rgb.bytesPerLine())};
    Av().sws_scale(codec.Scaler, source, sourceStride, 0, rgb.height(), codec.Frame->data, codec.Frame->linesize);
    codec.Frame->pts = FFrames;
    if (const int code = Av().avcodec_send_frame(codec.Context, codec.Frame); code < 0) Fail(LibraryError(code));
    Encode(false);
    ++FFrames;
}

void TVideoFile::Encode(bool flush) {
    TCodec& codec = *FCodec;
    for (;;) {
        const int code = Av().avcodec_receive_packet(codec.Context, codec.Packet);
        if (code == AVERROR(EAGAIN) && !flush) return;
        if (code == AVERROR_EOF) return;
        if (code < 0) Fail(LibraryError(code));
        // Each frame lasts one frame time; without it the last frame of the
        // video would have no duration and players would drop it.
        if (codec.Packet->duration == 0) codec.Packet->duration = 1;
        Av().av_packet_rescale_ts(codec.Packet, codec.Context->time_base, codec.Stream->time_base);
        codec.Packet->stream_index = codec.Stream->index;
        if (const int written = Av().av_interleaved_write_frame(codec.Format, codec.Packet); written < 0)
            Fail(LibraryError(written));
    }
}

void TVideoFile::Finish() {
    if (!FCodec) Fail("the video has no frames");
    TCodec& codec = *FCodec;
    if (const int code = Av().avcodec_send_frame(codec.Context, nullptr); code < 0) Fail(LibraryError(code));
    Encode(true);
    if (const int code = Av().av_write_trailer(codec.Format); code < 0) Fail(LibraryError(code));
    if (const int code = Av().avio_closep(&codec.Format->pb); code < 0) Fail(LibraryError(code));
    // On disk before it takes the name, as every frame file is.
    const int descriptor = ::open(FTemporary.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0 || ::fsync(descriptor) != 0) {
        const int error = errno;
        if (descriptor >= 0) ::close(descriptor);
        Fail(std::strerror(error));
    }
    ::close(descriptor);
    if (::rename(FTemporary.c_str(), FFileName.c_str()) != 0) Fail(std::strerror(errno));
    FTemporary.clear();
}

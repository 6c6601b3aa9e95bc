#include "ui/videofile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <mutex>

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

// The libraries' chatter (encoder statistics) would mix with the progress line.
void QuietLibraries() {
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_ERROR); });
}

const AVCodec* VideoEncoder() {
    if (const AVCodec* h264 = avcodec_find_encoder_by_name(kH264Encoder)) return h264;
    return avcodec_find_encoder(AV_CODEC_ID_MPEG4);
}

std::string LibraryError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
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
        sws_freeContext(Scaler);
        av_packet_free(&Packet);
        av_frame_free(&Frame);
        avcodec_free_context(&Context);
        if (Format) {
            if (Format->pb) avio_closep(&Format->pb);
            avformat_free_context(Format);
        }
    }
};

bool IsVideoFile(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String(kVideoSuffix), Qt::CaseInsensitive) == 0;
}

std::string VideoEncoderName() {
    const AVCodec* encoder = VideoEncoder();
    return encoder ? encoder->name : "none";
}

TVideoFile::TVideoFile(const QString& path, int fps)
    : FPath(path), FFileName(ToFileName(path)), FFps(fps) {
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
    if (avformat_alloc_output_context2(&codec->Format, nullptr, kVideoSuffix, FTemporary.c_str()) < 0)
        Fail("the FFmpeg libraries cannot write MP4");
    codec->Context = avcodec_alloc_context3(encoder);
    codec->Packet = av_packet_alloc();
    codec->Frame = av_frame_alloc();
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
        av_opt_set(context->priv_data, "crf", kH264Quality, 0);
    } else {
        context->flags |= AV_CODEC_FLAG_QSCALE;
        context->global_quality = FF_QP2LAMBDA * kMpeg4Quantiser;
    }
    if (const int code = avcodec_open2(context, encoder, nullptr); code < 0) Fail(LibraryError(code));
    codec->Stream = avformat_new_stream(codec->Format, nullptr);
    if (!codec->Stream) Fail("out of memory");
    codec->Stream->time_base = context->time_base;
    if (const int code = avcodec_parameters_from_context(codec->Stream->codecpar, context); code < 0)
        Fail(LibraryError(code));
    if (const int code = avio_open(&codec->Format->pb, FTemporary.c_str(), AVIO_FLAG_WRITE); code < 0)
        Fail(LibraryError(code));
    if (const int code = avformat_write_header(codec->Format, nullptr); code < 0) Fail(LibraryError(code));
    codec->Frame->format = context->pix_fmt;
    codec->Frame->width = context->width;
    codec->Frame->height = context->height;
    if (const int code = av_frame_get_buffer(codec->Frame, 0); code < 0) Fail(LibraryError(code));
    FCodec = std::move(codec);
}

void TVideoFile::AddFrame(const QImage& frame) {
    if (frame.isNull()) Fail("a frame is empty");
    if (!FCodec) Open(frame.width(), frame.height());
    const QImage rgb = frame.convertToFormat(QImage::Format_RGB888);
    TCodec& codec = *FCodec;
    codec.Scaler = sws_getCachedContext(codec.Scaler, rgb.width(), rgb.height(), AV_PIX_FMT_RGB24,
                                        codec.Context->width, codec.Context->height, AV_PIX_FMT_YUV420P,
                                        SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!codec.Scaler) Fail("the frames cannot be converted for the encoder");
    if (const int code = av_frame_make_writable(codec.Frame); code < 0) Fail(LibraryError(code));
    const uint8_t* source[] = {rgb.constBits()};
    const int sourceStride[] = {static_cast<int>(rgb.bytesPerLine())};
    sws_scale(codec.Scaler, source, sourceStride, 0, rgb.height(), codec.Frame->data, codec.Frame->linesize);
    codec.Frame->pts = FFrames;
    if (const int code = avcodec_send_frame(codec.Context, codec.Frame); code < 0) Fail(LibraryError(code));
    Encode(false);
    ++FFrames;
}

void TVideoFile::Encode(bool flush) {
    TCodec& codec = *FCodec;
    for (;;) {
        const int code = avcodec_receive_packet(codec.Context, codec.Packet);
        if (code == AVERROR(EAGAIN) && !flush) return;
        if (code == AVERROR_EOF) return;
        if (code < 0) Fail(LibraryError(code));
        // Each frame lasts one frame time; without it the last frame of the
        // video would have no duration and players would drop it.
        if (codec.Packet->duration == 0) codec.Packet->duration = 1;
        av_packet_rescale_ts(codec.Packet, codec.Context->time_base, codec.Stream->time_base);
        codec.Packet->stream_index = codec.Stream->index;
        if (const int written = av_interleaved_write_frame(codec.Format, codec.Packet); written < 0)
            Fail(LibraryError(written));
    }
}

void TVideoFile::Finish() {
    if (!FCodec) Fail("the video has no frames");
    TCodec& codec = *FCodec;
    if (const int code = avcodec_send_frame(codec.Context, nullptr); code < 0) Fail(LibraryError(code));
    Encode(true);
    if (const int code = av_write_trailer(codec.Format); code < 0) Fail(LibraryError(code));
    if (const int code = avio_closep(&codec.Format->pb); code < 0) Fail(LibraryError(code));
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

#pragma once
// Reads back a video file with FFmpeg's demuxer: its codec, size, rate and
// number of frames.

#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

// What the demuxer finds in the first video stream of a file.
struct TVideoInfo {
    std::string Codec;
    int Width = 0;
    int Height = 0;
    double Fps = 0;
    int Frames = 0;  // packets of the stream: one per frame
};

inline TVideoInfo ReadVideo(const std::string& path) {
    TVideoInfo info;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return info;
    if (avformat_find_stream_info(format, nullptr) >= 0) {
        const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (stream >= 0) {
            const AVCodecParameters* parameters = format->streams[stream]->codecpar;
            info.Codec = avcodec_get_name(parameters->codec_id);
            info.Width = parameters->width;
            info.Height = parameters->height;
            info.Fps = av_q2d(format->streams[stream]->avg_frame_rate);
            AVPacket* packet = av_packet_alloc();
            while (av_read_frame(format, packet) >= 0) {
                if (packet->stream_index == stream) ++info.Frames;
                av_packet_unref(packet);
            }
            av_packet_free(&packet);
        }
    }
    avformat_close_input(&format);
    return info;
}


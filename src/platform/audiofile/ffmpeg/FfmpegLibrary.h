#pragma once
// FFmpeg's libraries, opened on first use. Linked to the program, they and what they need (some
// ninety libraries of codecs and their helpers) were mapped and bound at every start, before
// main, though most runs never read or write a compressed file.

#include <QString>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace zv::ffmpeg {

// The functions the audio files use.
#define ZV_FFMPEG_FUNCTIONS(X)                                                                               \
    X(av_channel_layout_copy)                                                                                \
    X(av_channel_layout_default)                                                                             \
    X(av_dict_free)                                                                                          \
    X(av_dict_set)                                                                                           \
    X(av_dict_set_int)                                                                                       \
    X(av_find_best_stream)                                                                                   \
    X(av_frame_alloc)                                                                                        \
    X(av_frame_free)                                                                                         \
    X(av_frame_get_buffer)                                                                                   \
    X(av_frame_unref)                                                                                        \
    X(av_interleaved_write_frame)                                                                            \
    X(av_log_format_line2)                                                                                   \
    X(av_log_set_callback)                                                                                   \
    X(av_packet_alloc)                                                                                       \
    X(av_packet_free)                                                                                        \
    X(av_packet_rescale_ts)                                                                                  \
    X(av_packet_unref)                                                                                       \
    X(av_read_frame)                                                                                         \
    X(av_rescale_q)                                                                                          \
    X(av_strerror)                                                                                           \
    X(av_write_trailer)                                                                                      \
    X(avcodec_alloc_context3)                                                                                \
    X(avcodec_find_encoder)                                                                                  \
    X(avcodec_free_context)                                                                                  \
    X(avcodec_open2)                                                                                         \
    X(avcodec_parameters_from_context)                                                                       \
    X(avcodec_parameters_to_context)                                                                         \
    X(avcodec_receive_frame)                                                                                 \
    X(avcodec_receive_packet)                                                                                \
    X(avcodec_send_frame)                                                                                    \
    X(avcodec_send_packet)                                                                                   \
    X(avformat_alloc_output_context2)                                                                        \
    X(avformat_close_input)                                                                                  \
    X(avformat_find_stream_info)                                                                             \
    X(avformat_free_context)                                                                                 \
    X(avformat_new_stream)                                                                                   \
    X(avformat_open_input)                                                                                   \
    X(avformat_write_header)                                                                                 \
    X(avio_closep)                                                                                           \
    X(avio_open)                                                                                             \
    X(swr_alloc_set_opts2)                                                                                   \
    X(swr_convert)                                                                                           \
    X(swr_free)                                                                                              \
    X(swr_init)

struct Library {
#define ZV_FFMPEG_POINTER(name) decltype(&::name) name = nullptr;
    ZV_FFMPEG_FUNCTIONS(ZV_FFMPEG_POINTER)
#undef ZV_FFMPEG_POINTER
};

// The libraries' functions, opened once by the first caller on any thread; null when a library
// or one of its functions is missing, with the reason in `why`. Once opened, the libraries' own
// messages go to our log ("AudioFiles"), warnings and worse only: left to themselves they write
// every message to standard error, the encoder's statistics of each recording among them.
const Library* library(QString* why = nullptr);

} // namespace zv::ffmpeg

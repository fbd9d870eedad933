#pragma once
// The calls the movie decoder makes into FFmpeg's libraries, bound when the
// first movie opens. Loaded with the program, those libraries and the
// codecs under them cost every start about a hundred shared libraries,
// 200 ms and 27 MiB, for movies that most runs never play.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

// Every call, with the library that holds it.
#define QUORRAL_FFMPEG_CALLS(X)                                                          \
  X(avutil, av_channel_layout_compare) X(avutil, av_channel_layout_copy)                  \
  X(avutil, av_channel_layout_default)                                                   \
  X(avutil, av_channel_layout_uninit) X(avutil, av_frame_alloc) X(avutil, av_frame_free) \
  X(avutil, av_frame_move_ref) X(avutil, av_frame_unref) X(avutil, av_log_set_level)     \
  X(avutil, av_malloc) X(avutil, av_freep) X(avutil, av_dict_set) X(avutil, av_dict_free)  \
  X(avcodec, av_packet_alloc) X(avcodec, av_packet_free)                                 \
  X(avcodec, av_packet_unref) X(avcodec, avcodec_alloc_context3)                         \
  X(avcodec, avcodec_find_decoder) X(avcodec, avcodec_free_context)                      \
  X(avcodec, avcodec_open2) X(avcodec, avcodec_parameters_to_context)                    \
  X(avcodec, avcodec_receive_frame) X(avcodec, avcodec_send_packet)                      \
  X(avformat, av_find_best_stream) X(avformat, av_read_frame)                            \
  X(avformat, avformat_close_input) X(avformat, avformat_find_stream_info)               \
  X(avformat, avformat_open_input) X(avformat, avformat_alloc_context)                    \
  X(avformat, avio_alloc_context) X(avformat, avio_context_free)                         \
  X(avformat, av_probe_input_buffer2) X(swresample, swr_alloc_set_opts2)                 \
  X(swresample, swr_convert) X(swresample, swr_free) X(swresample, swr_get_delay)        \
  X(swresample, swr_get_out_samples) X(swresample, swr_init) X(swresample, swr_set_matrix) \
  X(swscale, sws_freeContext)                                                             \
  X(swscale, sws_getCachedContext) X(swscale, sws_scale)

struct FfmpegCalls {
#define QUORRAL_FFMPEG_MEMBER(library, name) decltype(&::name) name = nullptr;
  QUORRAL_FFMPEG_CALLS(QUORRAL_FFMPEG_MEMBER)
#undef QUORRAL_FFMPEG_MEMBER
};

// The calls, the libraries loaded on the first use; null when a library or
// a call cannot be found (then no movie plays). Safe from any thread.
const FfmpegCalls* LoadFfmpeg();

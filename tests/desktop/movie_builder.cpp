#include "tests/desktop/movie_builder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

namespace {

// One stream being written: its encoder and where its packets go.
struct Track {
  AVCodecContext* encoder = nullptr;
  AVStream* stream = nullptr;
};

bool OpenTrack(AVFormatContext* out, AVCodecID id, Track* track,
               void (*configure)(AVCodecContext*, const MovieShape&), const MovieShape& shape) {
  const AVCodec* codec = avcodec_find_encoder(id);
  if (!codec) return false;
  track->encoder = avcodec_alloc_context3(codec);
  track->stream = avformat_new_stream(out, nullptr);
  if (!track->encoder || !track->stream) return false;
  configure(track->encoder, shape);
  if (out->oformat->flags & AVFMT_GLOBALHEADER) track->encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(track->encoder, codec, nullptr) < 0) return false;
  if (avcodec_parameters_from_context(track->stream->codecpar, track->encoder) < 0) return false;
  track->stream->time_base = track->encoder->time_base;
  return true;
}

void ConfigurePictures(AVCodecContext* c, const MovieShape& shape) {
  c->width = shape.width;
  c->height = shape.height;
  c->pix_fmt = AV_PIX_FMT_0RGB32;  // blue, green, red, unused: lossless in FFV1
  c->time_base = AVRational{1, shape.framesPerSecond};
  c->framerate = AVRational{shape.framesPerSecond, 1};
}

void ConfigureSound(AVCodecContext* c, const MovieShape& shape) {
  c->sample_fmt = AV_SAMPLE_FMT_S16;
  c->sample_rate = shape.soundRate;
  c->ch_layout = AV_CHANNEL_LAYOUT_MONO;
  c->time_base = AVRational{1, shape.soundRate};
}

// Sends frame (null: the end) and writes every packet that comes out.
bool Encode(AVFormatContext* out, Track& track, AVFrame* frame) {
  if (avcodec_send_frame(track.encoder, frame) < 0) return false;
  AVPacket* packet = av_packet_alloc();
  while (avcodec_receive_packet(track.encoder, packet) == 0) {
    // Each picture lasts one frame, so the movie's length counts the last.
    if (packet->duration == 0 && track.encoder->codec_type == AVMEDIA_TYPE_VIDEO) packet->duration = 1;
    av_packet_rescale_ts(packet, track.encoder->time_base, track.stream->time_base);
    packet->stream_index = track.stream->index;
    av_interleaved_write_frame(out, packet);
  }
  av_packet_free(&packet);
  return true;
}

void FillPicture(AVFrame* frame, uint32_t colour) {
  for (int y = 0; y < frame->height; ++y) {
    uint8_t* row = frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0];
    for (int x = 0; x < frame->width; ++x) {
      row[4 * x] = (colour >> 16) & 0xFF;
      row[4 * x + 1] = (colour >> 8) & 0xFF;
      row[4 * x + 2] = colour & 0xFF;
      row[4 * x + 3] = 0;
    }
  }
}

bool WriteTracks(AVFormatContext* out, Track& pictures, Track* sound, const MovieShape& shape) {
  AVFrame* picture = av_frame_alloc();
  picture->format = AV_PIX_FMT_0RGB32;
  picture->width = shape.width;
  picture->height = shape.height;
  if (av_frame_get_buffer(picture, 0) < 0) return false;
  AVFrame* samples = av_frame_alloc();
  const int perPicture = shape.soundRate / shape.framesPerSecond;
  bool ok = true;
  for (size_t i = 0; i < shape.colours.size() && ok; ++i) {
    av_frame_make_writable(picture);
    FillPicture(picture, shape.colours[i]);
    picture->pts = static_cast<int64_t>(i);
    ok = Encode(out, pictures, picture);
    if (!sound || !ok) continue;
    av_frame_unref(samples);
    samples->format = AV_SAMPLE_FMT_S16;
    samples->sample_rate = shape.soundRate;
    samples->ch_layout = AV_CHANNEL_LAYOUT_MONO;
    samples->nb_samples = perPicture;
    if (av_frame_get_buffer(samples, 0) < 0) break;
    auto* level = reinterpret_cast<int16_t*>(samples->data[0]);
    for (int k = 0; k < perPicture; ++k) level[k] = shape.soundLevel;
    samples->pts = static_cast<int64_t>(i) * perPicture;
    ok = Encode(out, *sound, samples);
  }
  ok = ok && Encode(out, pictures, nullptr) && (!sound || Encode(out, *sound, nullptr));
  av_frame_free(&samples);
  av_frame_free(&picture);
  return ok;
}

}  // namespace

bool WriteMovie(const std::string& path, const MovieShape& shape) {
  AVFormatContext* out = nullptr;
  if (avformat_alloc_output_context2(&out, nullptr, "matroska", path.c_str()) < 0) return false;
  Track pictures;
  Track sound;
  const bool withSound = shape.soundRate > 0;
  bool ok = OpenTrack(out, AV_CODEC_ID_FFV1, &pictures, ConfigurePictures, shape) &&
            (!withSound || OpenTrack(out, AV_CODEC_ID_PCM_S16LE, &sound, ConfigureSound, shape)) &&
            avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 &&
            avformat_write_header(out, nullptr) >= 0;
  ok = ok && WriteTracks(out, pictures, withSound ? &sound : nullptr, shape);
  if (ok) ok = av_write_trailer(out) == 0;
  if (out->pb) avio_closep(&out->pb);
  avcodec_free_context(&pictures.encoder);
  avcodec_free_context(&sound.encoder);
  avformat_free_context(out);
  return ok;
}

/*
 * Builds media files for the tests with FFmpeg's libraries. WriteMovie encodes a list of solid
 * colours as FFV1 pictures, with optional mono 16-bit PCM sound, into Matroska. WriteEncodedMedia
 * encodes noisy grey pictures and a 440 Hz tone with named encoders into a named container; when
 * sound lags, it keeps the packets and writes them itself as an MPEG-1 program stream.
 * WriteTinyAacFrames writes long runs of 11-byte AAC frames, either behind a hand-built Matroska
 * header or bare, and the last functions join files or produce playlist, file-list and manifest
 * text. Every encoding path sends its frames through Encode.
 */
#include "tests/desktop/movie_builder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// One stream being written: its encoder and where its packets go: into the
// file, or, when kept is set, into that list in the encoder's time base.
struct Track {
  AVCodecContext* encoder = nullptr;
  AVStream* stream = nullptr;
  // When set, packets stay in the encoder's time base and are not written; the clones pushed here
  // must be freed by whoever set the list.
  std::vector<AVPacket*>* kept = nullptr;
};

// Allocates the encoder and a stream, lets configure set size, format and time base, then opens
// the encoder and copies its parameters to the stream. It returns false at the first failure and
// leaves the allocated encoder for the caller to free.
bool OpenTrack(AVFormatContext* out, AVCodecID id, Track* track,
               void (*configure)(AVCodecContext*, const MovieShape&), const MovieShape& shape) {
  const AVCodec* codec = avcodec_find_encoder(id);
  if (!codec) return false;
  track->encoder = avcodec_alloc_context3(codec);
  track->stream = avformat_new_stream(out, nullptr);
  if (!track->encoder || !track->stream) return false;
  configure(track->encoder, shape);
  // Containers that flag global headers need the codec's headers out of band, so the encoder must
  // be told before it is opened.
  if (out->oformat->flags & AVFMT_GLOBALHEADER) track->encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(track->encoder, codec, nullptr) < 0) return false;
  if (avcodec_parameters_from_context(track->stream->codecpar, track->encoder) < 0) return false;
  // The muxer may replace this time base when the header is written, which is why Encode rescales
  // each packet.
  track->stream->time_base = track->encoder->time_base;
  return true;
}

void ConfigurePictures(AVCodecContext* c, const MovieShape& shape) {
  c->width = shape.width;
  c->height = shape.height;
  c->pix_fmt = AV_PIX_FMT_0RGB32;  // blue, green, red, unused: lossless in FFV1
  // With a time base of one frame, a picture's pts is simply its index.
  c->time_base = AVRational{1, shape.framesPerSecond};
  c->framerate = AVRational{shape.framesPerSecond, 1};
}

void ConfigureSound(AVCodecContext* c, const MovieShape& shape) {
  c->sample_fmt = AV_SAMPLE_FMT_S16;
  c->sample_rate = shape.soundRate;
  c->ch_layout = AV_CHANNEL_LAYOUT_MONO;
  // With a time base of one sample, sound pts count samples.
  c->time_base = AVRational{1, shape.soundRate};
}

// Sends frame (null: the end) and writes every packet that comes out.
bool Encode(AVFormatContext* out, Track& track, AVFrame* frame) {
  // A null frame flushes the encoder, and the loop then drains every packet it still holds.
  if (avcodec_send_frame(track.encoder, frame) < 0) return false;
  AVPacket* packet = av_packet_alloc();
  while (avcodec_receive_packet(track.encoder, packet) == 0) {
    // Each picture lasts one frame, so the movie's length counts the last.
    if (packet->duration == 0 && track.encoder->codec_type == AVMEDIA_TYPE_VIDEO) packet->duration = 1;
    // A kept packet is cloned so that this one packet object can be reused for the next receive.
    if (track.kept) {
      track.kept->push_back(av_packet_clone(packet));
      av_packet_unref(packet);
      continue;
    }
    // The packet's stamps go from the encoder's time base to the stream's before the interleaving
    // write, which may hold packets back to keep the streams in time order.
    av_packet_rescale_ts(packet, track.encoder->time_base, track.stream->time_base);
    packet->stream_index = track.stream->index;
    av_interleaved_write_frame(out, packet);
  }
  av_packet_free(&packet);
  return true;
}

// The colour's low byte lands in byte 2, the red one by the format's comment: 0x0000FF is stored
// as 0, 0, 255, 0, which is a red picture.
void FillPicture(AVFrame* frame, uint32_t colour) {
  for (int y = 0; y < frame->height; ++y) {
    // Rows advance by linesize, which may exceed 4 × width because of padding, and the product is
    // taken in pointer width.
    uint8_t* row = frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0];
    for (int x = 0; x < frame->width; ++x) {
      row[4 * x] = (colour >> 16) & 0xFF;
      row[4 * x + 1] = (colour >> 8) & 0xFF;
      row[4 * x + 2] = colour & 0xFF;
      row[4 * x + 3] = 0;
    }
  }
}

// The stretches of a movie's sound; a movie that names none sounds at its
// level for its length.
std::vector<SoundPiece> PiecesOf(const MovieShape& shape) {
  if (!shape.soundPieces.empty()) return shape.soundPieces;
  // The length is counted in whole milliseconds, multiplied before it is divided: 5 colours at 25
  // frames a second give 200 ms.
  const auto ms = static_cast<int32_t>(shape.colours.size()) * 1000 / shape.framesPerSecond;
  return {SoundPiece{0, ms, shape.soundLevel}};
}

// Each stretch of sound in packets of one level, stamped where it lies.
bool WriteRawSound(AVFormatContext* out, Track& sound, const MovieShape& shape) {
  // Each piece starts at sample startMs × rate / 1000 and is cut into packets of packetMs, or of
  // one picture's worth when packetMs is unset. At 8000 Hz and 25 frames a second, that is 320
  // samples. The last packet of a piece is shorter if the count runs out.
  AVFrame* samples = av_frame_alloc();
  bool ok = samples != nullptr;
  for (const SoundPiece& piece : PiecesOf(shape)) {
    const int64_t first = int64_t{piece.startMs} * shape.soundRate / 1000;
    const int64_t count = int64_t{piece.lengthMs} * shape.soundRate / 1000;
    const int64_t packet = piece.packetMs > 0 ? int64_t{piece.packetMs} * shape.soundRate / 1000
                                              : shape.soundRate / shape.framesPerSecond;
    for (int64_t at = 0; ok && at < count; at += packet) {
      // The frame is unreferenced before it is refilled, because av_frame_get_buffer needs a frame
      // without a buffer, and the encoder may still hold the old one.
      av_frame_unref(samples);
      samples->format = AV_SAMPLE_FMT_S16;
      samples->sample_rate = shape.soundRate;
      samples->ch_layout = AV_CHANNEL_LAYOUT_MONO;
      samples->nb_samples = static_cast<int>(std::min(packet, count - at));
      if (av_frame_get_buffer(samples, 0) < 0) break;
      auto* level = reinterpret_cast<int16_t*>(samples->data[0]);
      std::fill(level, level + samples->nb_samples, piece.level);
      // Stamps are in samples, since the sound time base is one sample.
      samples->pts = first + at;
      ok = Encode(out, sound, samples);
    }
  }
  av_frame_free(&samples);
  return ok;
}

// All pictures are encoded and flushed before any sound. Putting the two streams in time order is
// left to the interleaving write inside Encode.
bool WriteTracks(AVFormatContext* out, Track& pictures, Track* sound, const MovieShape& shape) {
  AVFrame* picture = av_frame_alloc();
  picture->format = AV_PIX_FMT_0RGB32;
  picture->width = shape.width;
  picture->height = shape.height;
  if (av_frame_get_buffer(picture, 0) < 0) return false;
  bool ok = true;
  for (size_t i = 0; i < shape.colours.size() && ok; ++i) {
    // The encoder may still reference the previous picture's buffer, so the frame is made writable
    // before it is filled.
    av_frame_make_writable(picture);
    FillPicture(picture, shape.colours[i]);
    picture->pts = static_cast<int64_t>(i);
    ok = Encode(out, pictures, picture);
  }
  ok = ok && Encode(out, pictures, nullptr);
  if (sound) ok = ok && WriteRawSound(out, *sound, shape) && Encode(out, *sound, nullptr);
  av_frame_free(&picture);
  return ok;
}

}  // namespace

bool WriteMovie(const std::string& path, const MovieShape& shape) {
  AVFormatContext* out = nullptr;
  if (avformat_alloc_output_context2(&out, nullptr, "matroska", path.c_str()) < 0) return false;
  // Normally the muxer shifts stamps so none is below zero; disabling that keeps a shape's stamps
  // before zero as they are.
  if (shape.stampsBeforeZero) out->avoid_negative_ts = AVFMT_AVOID_NEG_TS_DISABLED;
  Track pictures;
  Track sound;
  const bool withSound = shape.soundRate > 0;
  // The order matters: both encoders are opened before the file, and the header needs every
  // stream's parameters in place.
  bool ok = OpenTrack(out, AV_CODEC_ID_FFV1, &pictures, ConfigurePictures, shape) &&
            (!withSound || OpenTrack(out, AV_CODEC_ID_PCM_S16LE, &sound, ConfigureSound, shape)) &&
            avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 &&
            avformat_write_header(out, nullptr) >= 0;
  ok = ok && WriteTracks(out, pictures, withSound ? &sound : nullptr, shape);
  if (ok) ok = av_write_trailer(out) == 0;
  // pb is closed whenever it was opened, even after a failure, before the contexts are freed.
  if (out->pb) avio_closep(&out->pb);
  avcodec_free_context(&pictures.encoder);
  avcodec_free_context(&sound.encoder);
  avformat_free_context(out);
  return ok;
}

namespace {

constexpr double kTwoPi = 6.283185307179586;

// An empty name gives null, which the callers read as "no such stream" and not as a missing
// encoder.
const AVCodec* EncoderNamed(const std::string& name) {
  return name.empty() ? nullptr : avcodec_find_encoder_by_name(name.c_str());
}

// One stream of an encoded medium with what it has sent so far.
struct EncodedTrack {
  Track track;
  AVFrame* frame = nullptr;
  // sent also sets the phase of the tone and the grey of the next picture.
  int64_t sent = 0;       // pictures, or sound frames
  int64_t firstPts = 0;   // where its stamps start, in its time base
  double rightLevel = 1;  // of a right channel, to the left's
};

// 4:2:0, or grey where the encoder takes no 4:2:0 (GIF).
AVPixelFormat PictureFormatOf(const AVCodec* codec) {
  // A codec that lists no formats gets YUV420P; one that lists formats without YUV420P gets GRAY8.
  if (!codec->pix_fmts) return AV_PIX_FMT_YUV420P;
  for (const AVPixelFormat* f = codec->pix_fmts; *f != AV_PIX_FMT_NONE; ++f) {
    if (*f == AV_PIX_FMT_YUV420P) return *f;
  }
  return AV_PIX_FMT_GRAY8;
}

// The encoder's sample format of this many bits, else its first.
AVSampleFormat SampleFormatOf(const AVCodec* codec, int32_t bits) {
  // With 16 bits, this picks whichever of S16 or S16P the codec lists first; with no match, it
  // takes the codec's first format.
  if (!codec->sample_fmts) return AV_SAMPLE_FMT_S16;
  for (const AVSampleFormat* f = codec->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f) {
    if (av_get_bytes_per_sample(*f) * 8 == bits) return *f;
  }
  return codec->sample_fmts[0];
}

bool OpenEncoded(AVFormatContext* out, const AVCodec* codec, const EncodedMedia& media,
                 EncodedTrack* encoded) {
  Track& t = encoded->track;
  t.encoder = avcodec_alloc_context3(codec);
  t.stream = avformat_new_stream(out, nullptr);
  encoded->frame = av_frame_alloc();
  if (!t.encoder || !t.stream || !encoded->frame) return false;
  AVCodecContext* c = t.encoder;
  if (codec->type == AVMEDIA_TYPE_VIDEO) {
    c->width = media.width;
    c->height = media.height;
    c->pix_fmt = PictureFormatOf(codec);
    c->time_base = AVRational{1, media.framesPerSecond};
    c->framerate = AVRational{media.framesPerSecond, 1};
    // A key frame every half second: at 25 frames a second that is every 12 pictures.
    c->gop_size = media.framesPerSecond / 2;
    c->bit_rate = 1000000;
  } else {
    c->sample_fmt = SampleFormatOf(codec, media.sampleBits);
    c->sample_rate = media.soundRate;
    av_channel_layout_default(&c->ch_layout, media.channels);
    c->time_base = AVRational{1, media.soundRate};
    c->bit_rate = 64000;
  }
  if (out->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  c->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;  // FFmpeg's own vorbis encoder
  if (avcodec_open2(c, codec, nullptr) < 0) return false;
  if (avcodec_parameters_from_context(t.stream->codecpar, c) < 0) return false;
  t.stream->time_base = c->time_base;
  // av_rescale gives startMs × den / (1000 × num), rounded: 200 ms at 1/25 is pts 5.
  encoded->firstPts = av_rescale(media.startMs, c->time_base.den, int64_t{1000} * c->time_base.num);
  encoded->rightLevel = media.rightLevel;
  return true;
}

// Each picture gets a fresh buffer, so a reference the encoder holds to the last one is left
// alone.
bool SendPicture(AVFormatContext* out, EncodedTrack& video) {
  AVFrame* f = video.frame;
  av_frame_unref(f);
  f->format = video.track.encoder->pix_fmt;
  f->width = video.track.encoder->width;
  f->height = video.track.encoder->height;
  if (av_frame_get_buffer(f, 0) < 0) return false;
  // Noise over the grey, so the pictures take bytes as real ones do.
  const int grey = static_cast<int>(16 + (video.sent * 8) % 200);
  uint32_t noise = static_cast<uint32_t>(video.sent) * 2654435761u + 1;
  const int planes = f->format == AV_PIX_FMT_GRAY8 ? 1 : 3;
  for (int plane = 0; plane < planes; ++plane) {
    // In 4:2:0, chroma planes have half the rows, rounded up: 5 rows give 3. GRAY8 has the luma
    // plane only.
    const int rows = plane == 0 ? f->height : (f->height + 1) / 2;
    for (int y = 0; y < rows; ++y) {
      uint8_t* row = f->data[plane] + static_cast<ptrdiff_t>(y) * f->linesize[plane];
      // The fill runs over the whole linesize, padding included, so every stored byte is set.
      for (int x = 0; x < f->linesize[plane]; ++x) {
        noise = noise * 1103515245u + 12345u;
        row[x] = static_cast<uint8_t>((plane == 0 ? grey : 128) + (noise >> 28));
      }
    }
  }
  // The post-increment stamps this picture with its index before counting it.
  f->pts = video.firstPts + video.sent++;
  return Encode(out, video.track, f);
}

double ToneAt(int64_t frame, int32_t rate, int16_t peak) {
  // The amplitude is peak / 32768 of full scale, so the default peak of 8192 gives a quarter.
  return peak / 32768.0 * std::sin(kTwoPi * 440.0 * static_cast<double>(frame) / rate);
}

// The tone's next frames, stamped at pts (in sound frames), at this peak.
bool SendSound(AVFormatContext* out, EncodedTrack& audio, int64_t frames, int64_t pts,
               int16_t peak) {
  AVCodecContext* c = audio.track.encoder;
  AVFrame* f = audio.frame;
  av_frame_unref(f);
  f->format = c->sample_fmt;
  f->sample_rate = c->sample_rate;
  if (av_channel_layout_copy(&f->ch_layout, &c->ch_layout) < 0) return false;
  f->nb_samples = static_cast<int>(frames);
  if (av_frame_get_buffer(f, 0) < 0) return false;
  const int channels = c->ch_layout.nb_channels;
  const bool planar = av_sample_fmt_is_planar(c->sample_fmt) != 0;
  for (int i = 0; i < f->nb_samples; ++i) {
    const double tone = ToneAt(audio.sent + i, c->sample_rate, peak);
    for (int channel = 0; channel < channels; ++channel) {
      // Only channel 1 is scaled by rightLevel; every other channel gets the tone as it is.
      const double v = channel == 1 ? tone * audio.rightLevel : tone;
      uint8_t* plane = f->data[planar ? channel : 0];
      // Planar formats give each channel a plane of its own; packed formats interleave the
      // channels, so sample i of channel c sits at i × channels + c.
      const int at = planar ? i : i * channels + channel;
      // Taking the packed form lets one switch serve both S16 and S16P and the like; any other
      // format fails the whole write.
      switch (av_get_packed_sample_fmt(c->sample_fmt)) {
        case AV_SAMPLE_FMT_S16:
          reinterpret_cast<int16_t*>(plane)[at] = static_cast<int16_t>(v * 32767);
          break;
        case AV_SAMPLE_FMT_S32:
          reinterpret_cast<int32_t*>(plane)[at] = static_cast<int32_t>(v * 2147483647.0);
          break;
        case AV_SAMPLE_FMT_FLT:
          reinterpret_cast<float*>(plane)[at] = static_cast<float>(v);
          break;
        default:
          return false;
      }
    }
  }
  f->pts = audio.firstPts + pts;
  audio.sent += frames;
  return Encode(out, audio.track, f);
}

// The stretches of the tone; media that name none sound for their length.
std::vector<SoundPiece> TonePieces(const EncodedMedia& media) {
  if (!media.soundPieces.empty()) return media.soundPieces;
  // By default there is one stretch from 0 for the medium's length at peak 8192.
  return {SoundPiece{0, media.milliseconds, 8192}};
}

// Pictures and sound in order of time, each stream in the pieces its
// encoder takes; a stretch of the tone ends with its encoder's last whole
// piece, as only the stream's last may be short.
bool WriteEncodedTracks(AVFormatContext* out, EncodedTrack* video, EncodedTrack* audio,
                        const EncodedMedia& media) {
  // The number of pictures is whole frames of the length: 1000 ms at 25 frames a second gives 25.
  const int64_t pictures = int64_t{media.milliseconds} * media.framesPerSecond / 1000;
  const int64_t piece =
      audio && audio->track.encoder->frame_size > 0 ? audio->track.encoder->frame_size : 1024;
  const std::vector<SoundPiece> stretches = audio ? TonePieces(media) : std::vector<SoundPiece>{};
  size_t stretch = 0;
  int64_t sentOfStretch = 0;  // sound frames of the stretch sent
  bool ok = true;
  for (;;) {
    // A stretch of 100 ms at 44100 Hz is 4410 frames. Unless it is the last, it is sent as five
    // pieces of 1024, 5120 frames, and only then moves on.
    if (stretch < stretches.size() &&
        sentOfStretch >= int64_t{stretches[stretch].lengthMs} * media.soundRate / 1000) {
      ++stretch;
      sentOfStretch = 0;
      continue;
    }
    const bool picturesLeft = video && video->sent < pictures;
    const bool soundLeft = stretch < stretches.size();
    if (!ok || (!picturesLeft && !soundLeft)) break;
    const double pictureMs =
        picturesLeft ? 1000.0 * static_cast<double>(video->sent) / media.framesPerSecond : 1e300;
    const int64_t soundAt =
        soundLeft ? int64_t{stretches[stretch].startMs} * media.soundRate / 1000 + sentOfStretch : 0;
    const double soundMs = soundLeft ? 1000.0 * static_cast<double>(soundAt) / media.soundRate : 1e300;
    if (pictureMs <= soundMs) {
      ok = SendPicture(out, *video);
    } else {
      const bool last = stretch + 1 == stretches.size();
      const int64_t left = int64_t{stretches[stretch].lengthMs} * media.soundRate / 1000 - sentOfStretch;
      const int64_t frames = last ? std::min(piece, left) : piece;
      ok = SendSound(out, *audio, frames, soundAt, stretches[stretch].level);
      sentOfStretch += frames;
    }
  }
  // Both encoders are flushed at the end, so their last packets are written or kept.
  if (video) ok = ok && Encode(out, video->track, nullptr);
  if (audio) ok = ok && Encode(out, audio->track, nullptr);
  return ok;
}

// An MPEG-1 program stream written pack by pack, one packet (or a piece of
// one) a pack: every picture at its time, and the sound of each moment
// stored lag milliseconds of pictures later, as some muxers interleave.
class ProgramStreamWriter {
 public:
  explicit ProgramStreamWriter(std::FILE* file) : file_(file) {}

  // The stamp is moved to 90 kHz and offset by kStart. A packet larger than kMostPayload is split:
  // 130000 bytes go out as 60000, 60000 and 10000, each behind its own pack header. Only the first
  // piece carries the five-byte stamp, which is why its length is size + 5 and the others' size +
  // 1.
  void Write(uint8_t streamId, const AVPacket* packet, AVRational timeBase) {
    const int64_t pts = av_rescale_q(packet->pts, timeBase, AVRational{1, 90000}) + kStart;
    for (int size = 0, at = 0; at < packet->size; at += size) {
      size = std::min(packet->size - at, kMostPayload);
      PackHeader(pts);
      const bool first = at == 0;
      const int length = size + (first ? 5 : 1);
      const uint8_t head[] = {0, 0, 1, streamId, static_cast<uint8_t>(length >> 8),
                              static_cast<uint8_t>(length)};
      Put(head, sizeof head);
      if (first) {
        PutStamp(0x20, pts);
      } else {
        const uint8_t none = 0x0F;
        Put(&none, 1);
      }
      Put(packet->data + at, static_cast<size_t>(size));
    }
  }

  void End() {
    const uint8_t end[] = {0, 0, 1, 0xB9};
    Put(end, sizeof end);
  }

 private:
  // This keeps size + 5 inside the 16-bit length field.
  static constexpr int kMostPayload = 60000;
  static constexpr int64_t kStart = 45000;  // half a second, as muxers start

  void Put(const void* bytes, size_t count) { std::fwrite(bytes, 1, count, file_); }

  // A 33-bit time in 5 bytes behind a 4-bit tag, with its marker bits.
  void PutStamp(uint8_t tag, int64_t t) {
    // The 33 bits go in three groups of 3, 15 and 15, each followed by a marker bit of 1.
    const uint8_t b[] = {static_cast<uint8_t>(tag | ((t >> 29) & 0x0E) | 1),
                         static_cast<uint8_t>(t >> 22), static_cast<uint8_t>(((t >> 14) & 0xFE) | 1),
                         static_cast<uint8_t>(t >> 7), static_cast<uint8_t>(((t << 1) & 0xFE) | 1)};
    Put(b, sizeof b);
  }

  void PackHeader(int64_t pts) {
    const uint8_t start[] = {0, 0, 1, 0xBA};
    Put(start, sizeof start);
    // The pack's clock is the stamp less kStart, never below 0, so each packet arrives half a
    // second before it is due.
    PutStamp(0x20, std::max<int64_t>(pts - kStart, 0));
    // 50000 units of 50 bytes is 2,500,000 bytes a second.
    const uint32_t rate = 50000;  // in 50 bytes a second
    const uint8_t muxRate[] = {static_cast<uint8_t>(0x80 | (rate >> 15)),
                               static_cast<uint8_t>(rate >> 7),
                               static_cast<uint8_t>((rate << 1) | 1)};
    Put(muxRate, sizeof muxRate);
  }

  std::FILE* file_;
};

double PacketMs(const AVPacket* packet, AVRational timeBase) {
  // pts 10 at a time base of 1/25 is 400 ms.
  return 1000.0 * static_cast<double>(packet->pts) * av_q2d(timeBase);
}

bool WriteLaggingProgramStream(const std::string& path, const std::vector<AVPacket*>& pictures,
                               AVRational pictureBase, const std::vector<AVPacket*>& sound,
                               AVRational soundBase, int32_t lagMs) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  ProgramStreamWriter writer(file);
  size_t next = 0;
  for (const AVPacket* picture : pictures) {
    // Before each picture, every sound packet up to that picture's time less the lag is written.
    // With a lag of 500, the picture at 1000 ms is preceded by sound up to 500 ms, so each
    // moment's sound lands half a second of pictures late. Sound left after the last picture
    // follows it.
    const double due = PacketMs(picture, pictureBase) - lagMs;
    for (; next < sound.size() && PacketMs(sound[next], soundBase) <= due; ++next) {
      writer.Write(0xC0, sound[next], soundBase);
    }
    writer.Write(0xE0, picture, pictureBase);
  }
  for (; next < sound.size(); ++next) writer.Write(0xC0, sound[next], soundBase);
  writer.End();
  return std::fclose(file) == 0;
}

void FreeEncoded(EncodedTrack& encoded) {
  // The stream belongs to the format context and goes with it; only the frame and the encoder are
  // freed here.
  av_frame_free(&encoded.frame);
  avcodec_free_context(&encoded.track.encoder);
}

}  // namespace

std::string MissingEncoder(const EncodedMedia& media) {
  // Empty names mean no stream and never count as missing; the first named encoder that cannot be
  // found is returned, otherwise the result is empty.
  for (const std::string* name : {&media.videoEncoder, &media.audioEncoder}) {
    if (!name->empty() && !EncoderNamed(*name)) return *name;
  }
  return "";
}

bool WriteEncodedMedia(const std::string& path, const EncodedMedia& media) {
  const AVCodec* videoCodec = EncoderNamed(media.videoEncoder);
  const AVCodec* audioCodec = EncoderNamed(media.audioEncoder);
  // At least one stream must be named, and a lagging medium needs both.
  if (!MissingEncoder(media).empty() || (!videoCodec && !audioCodec)) return false;
  const bool lagging = media.soundLagMs > 0;
  if (lagging && (!videoCodec || !audioCodec)) return false;
  // This quiets the library for the whole process, not just this write.
  av_log_set_level(AV_LOG_ERROR);
  AVFormatContext* out = nullptr;
  // A lagging medium is kept in an output context of the mpeg kind only so its encoders can be set
  // up; no file is opened and no header is written through it.
  const char* container = lagging ? "mpeg" : media.container.c_str();
  if (avformat_alloc_output_context2(&out, nullptr, container, path.c_str()) < 0) return false;
  EncodedTrack video;
  EncodedTrack audio;
  std::vector<AVPacket*> pictures;
  std::vector<AVPacket*> sound;
  if (lagging) {
    video.track.kept = &pictures;
    audio.track.kept = &sound;
  }
  bool ok = (!videoCodec || OpenEncoded(out, videoCodec, media, &video)) &&
            (!audioCodec || OpenEncoded(out, audioCodec, media, &audio));
  if (!lagging) {
    ok = ok && avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 &&
         avformat_write_header(out, nullptr) >= 0;
  }
  ok = ok && WriteEncodedTracks(out, videoCodec ? &video : nullptr, audioCodec ? &audio : nullptr,
                                media);
  if (lagging) {
    // Kept packets stay in the encoders' time bases, so those time bases are passed along with
    // them.
    ok = ok && WriteLaggingProgramStream(path, pictures, video.track.encoder->time_base, sound,
                                         audio.track.encoder->time_base, media.soundLagMs);
  } else if (ok) {
    ok = av_write_trailer(out) == 0;
  }
  // Every kept clone is freed, whether or not the write succeeded.
  for (AVPacket*& packet : pictures) av_packet_free(&packet);
  for (AVPacket*& packet : sound) av_packet_free(&packet);
  if (out->pb) avio_closep(&out->pb);
  FreeEncoded(video);
  FreeEncoded(audio);
  avformat_free_context(out);
  return ok;
}

namespace {

constexpr int kAacFrameBytes = 11;
// 1024 samples at 44100 Hz: about 23.22 ms a frame.
constexpr double kAacFrameMs = 1024 * 1000.0 / 44100;
// A frame of silence: one channel of no bands, then the end, padded to 11
// bytes in Matroska; behind the 7 bytes of its header in ADTS.
constexpr uint8_t kSilence[kAacFrameBytes] = {0, 0, 0, 7};

void PutBigEndian(std::vector<uint8_t>& out, uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// An EBML element: its id, its size in eight bytes, its payload.
std::vector<uint8_t> Element(uint32_t id, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> out;
  // The id takes only its own bytes, while the size always takes eight: a 3-byte payload gets the
  // size bytes 01 00 00 00 00 00 00 03.
  PutBigEndian(out, id, id > 0xFFFFFF ? 4 : id > 0xFFFF ? 3 : id > 0xFF ? 2 : 1);
  PutBigEndian(out, (uint64_t{1} << 56) | payload.size(), 8);
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

std::vector<uint8_t> Unsigned(uint64_t value) {
  std::vector<uint8_t> out;
  PutBigEndian(out, value, 8);
  return out;
}

std::vector<uint8_t> Text(const char* text) { return {text, text + std::strlen(text)}; }

// The double's raw bits, written big-endian in eight bytes.
std::vector<uint8_t> Float(double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return Unsigned(bits);
}

std::vector<uint8_t> Joined(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const std::vector<uint8_t>& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// The header of a Matroska file of one AAC track, its segment of no stated
// size running to the file's end.
std::vector<uint8_t> MatroskaHead(double durationMs) {
  const std::vector<uint8_t> ebml = Element(
      0x1A45DFA3, Joined({Element(0x4286, Unsigned(1)), Element(0x42F7, Unsigned(1)),
                          Element(0x42F2, Unsigned(4)), Element(0x42F3, Unsigned(8)),
                          Element(0x4282, Text("matroska")), Element(0x4287, Unsigned(4)),
                          Element(0x4285, Unsigned(2))}));
  const std::vector<uint8_t> info = Element(
      0x1549A966, Joined({Element(0x2AD7B1, Unsigned(1000000)), Element(0x4489, Float(durationMs)),
                          Element(0x4D80, Text("quorral")), Element(0x5741, Text("quorral"))}));
  const std::vector<uint8_t> audio =
      Element(0xE1, Joined({Element(0xB5, Float(44100)), Element(0x9F, Unsigned(1))}));
  const std::vector<uint8_t> track = Element(
      0xAE, Joined({Element(0xD7, Unsigned(1)), Element(0x73C5, Unsigned(1)),
                    Element(0x83, Unsigned(2)), Element(0x86, Text("A_AAC")),
                    Element(0x63A2, {0x12, 0x08}), audio}));  // AAC-LC, 44.1 kHz, mono
  // The segment's size bytes are appended by hand because an Element would state the size of a
  // payload.
  std::vector<uint8_t> head = Joined({ebml, {0x18, 0x53, 0x80, 0x67}});
  PutBigEndian(head, 0x01FFFFFFFFFFFFFF, 8);
  return Joined({head, info, Element(0x1654AE6B, track)});
}

// A cluster of frames from frame first on, each a simple block of 11 bytes.
std::vector<uint8_t> MatroskaCluster(int64_t first, int64_t count, bool decodable) {
  // The cluster's time is its first frame's time rounded to whole ms; each block stores its own
  // time relative to it. At 1000 frames a cluster, the last offset is about 23197, within a signed
  // 16-bit value.
  const auto clusterMs = static_cast<int64_t>(std::llround(static_cast<double>(first) * kAacFrameMs));
  std::vector<uint8_t> blocks = Element(0xE7, Unsigned(static_cast<uint64_t>(clusterMs)));
  for (int64_t frame = first; frame < first + count; ++frame) {
    const int64_t ms = std::llround(static_cast<double>(frame) * kAacFrameMs) - clusterMs;
    // Each block is 6 bytes of head and 11 of frame, 17 bytes in all; its size byte is 4 + 11 =
    // 15.
    const uint8_t block[] = {0xA3, 0x80 | (4 + kAacFrameBytes), 0x81,
                             static_cast<uint8_t>(ms >> 8), static_cast<uint8_t>(ms), 0x80};
    blocks.insert(blocks.end(), block, block + sizeof block);
    blocks.insert(blocks.end(), kSilence, kSilence + sizeof kSilence);
    // A frame that should not decode has the byte set to 7 in kSilence zeroed.
    if (!decodable) blocks[blocks.size() - kAacFrameBytes + 3] = 0;
  }
  return Element(0x1F43B675, blocks);
}

}  // namespace

bool WriteTinyAacFrames(const std::string& path, int64_t bytes, bool matroska, bool decodable) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = true;
  if (matroska) {
    constexpr int64_t kClusterFrames = 1000;  // 23 s: block times stay within 16 bits
    // At 17 bytes a frame, 100 MiB gives 104857600 / 17 = 6168094 whole frames; the header's
    // duration is that count times kAacFrameMs.
    const int64_t frames = bytes / (kAacFrameBytes + 6);
    const std::vector<uint8_t> head = MatroskaHead(static_cast<double>(frames) * kAacFrameMs);
    ok = std::fwrite(head.data(), 1, head.size(), file) == head.size();
    for (int64_t first = 0; ok && first < frames; first += kClusterFrames) {
      const std::vector<uint8_t> cluster =
          MatroskaCluster(first, std::min(kClusterFrames, frames - first), decodable);
      ok = std::fwrite(cluster.data(), 1, cluster.size(), file) == cluster.size();
    }
  } else {
    // ADTS, no checksum: AAC-LC, 44.1 kHz, mono, 11 bytes a frame.
    const uint8_t frame[kAacFrameBytes] = {0xFF, 0xF1, 0x50, 0x40, 0x01, 0x7F, 0xFC,
                                           0,    0,    0,    decodable ? uint8_t{7} : uint8_t{0}};
    // A stretch is 65536 frames, 720896 bytes. Whole stretches are written until bytes is reached,
    // so 100 MiB becomes 146 stretches, 105250816 bytes.
    std::vector<uint8_t> stretch;
    for (int i = 0; i < 65536; ++i) stretch.insert(stretch.end(), frame, frame + sizeof frame);
    for (int64_t written = 0; ok && written < bytes; written += static_cast<int64_t>(stretch.size())) {
      ok = std::fwrite(stretch.data(), 1, stretch.size(), file) == stretch.size();
    }
  }
  // The file is closed first, so it is closed even when a write has failed.
  return std::fclose(file) == 0 && ok;
}

// Parts are appended in order. A part that cannot be opened stops the join with false, leaving
// what was already written; an empty list makes an empty file.
bool JoinFiles(const std::string& path, const std::vector<std::string>& parts) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  bool ok = true;
  for (const std::string& part : parts) {
    std::FILE* in = std::fopen(part.c_str(), "rb");
    if (!in) {
      ok = false;
      break;
    }
    char bytes[65536];
    while (size_t got = std::fread(bytes, 1, sizeof bytes, in)) {
      ok = ok && std::fwrite(bytes, 1, got, out) == got;
    }
    std::fclose(in);
  }
  return std::fclose(out) == 0 && ok;
}

// This lists one one-second segment; ended adds the line that marks the list finished.
std::string PlaylistNaming(const std::string& segment, bool ended) {
  return "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:0\n"
         "#EXTINF:1.0,\n" +
         segment + "\n" + (ended ? "#EXT-X-ENDLIST\n" : "");
}

std::string FileListNaming(const std::string& file) {
  return "ffconcat version 1.0\nfile " + file + "\n";
}

// A static one-second manifest whose single representation names the segment as its base address.
std::string ManifestNaming(const std::string& segment) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
         "<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" type=\"static\" "
         "profiles=\"urn:mpeg:dash:profile:isoff-on-demand:2011\" "
         "mediaPresentationDuration=\"PT1S\" minBufferTime=\"PT1S\">\n"
         "<Period><AdaptationSet mimeType=\"video/mp2t\"><Representation id=\"1\" "
         "bandwidth=\"100000\"><BaseURL>" +
         segment + "</BaseURL></Representation></AdaptationSet></Period></MPD>\n";
}

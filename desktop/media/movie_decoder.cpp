#include "desktop/media/movie_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>

#include "desktop/media/ffmpeg_calls.h"
#include "desktop/media/movie_sound_converter.h"

namespace {

// Only a decoder that opened uses the calls, and it opened through them.
const FfmpegCalls& Ff() { return *LoadFfmpeg(); }

// Pictures decoded ahead while sound is wanted: containers store sound
// behind the pictures of the same moment (an MPEG program stream up to 0.7 s
// behind, an AVI often a second), so two seconds of them, as long as they
// take no more memory than this; beyond that the sound has to wait for the
// pictures to be shown.
constexpr double kWaitingPicturesMs = 2000;
constexpr size_t kMostWaitingPictureBytes = size_t{128} << 20;
// Sound decoded ahead while a picture is wanted.
constexpr size_t kMostWaitingSoundSeconds = 2;
// A length is measured from the stamps of at most this many packets, or
// the packets in this many bytes: a few tenths of a second of the library's
// reading, and the whole of a movie of up to half an hour (some 4,000
// packets and 8 MB a minute). A longer movie's length is its container's.
constexpr int64_t kScanPackets = 200000;
constexpr int64_t kScanBytes = int64_t{256} << 20;
// Sound whose stamp is further than this from where the sound before it
// ends starts where its stamp says: a late start, a hole, an overlap. Closer
// stamps are taken as rounding, and the sound follows on unbroken.
constexpr int64_t kSoundSlackMs = 15;

AVCodecContext* OpenCodec(const AVStream* stream) {
  const AVCodec* codec = Ff().avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) return nullptr;
  AVCodecContext* context = Ff().avcodec_alloc_context3(codec);
  if (!context) return nullptr;
  if (Ff().avcodec_parameters_to_context(context, stream->codecpar) < 0 ||
      Ff().avcodec_open2(context, codec, nullptr) < 0) {
    Ff().avcodec_free_context(&context);
    return nullptr;
  }
  context->pkt_timebase = stream->time_base;
  return context;
}

// A count of frames at rate for a time in seconds; any stamp of a broken
// file gives a count a movie's arithmetic cannot overflow.
int64_t FramesIn(double seconds, uint32_t rate) {
  constexpr double kFar = 1e15;  // over 600 years at 48 kHz
  const double frames = std::round(seconds * rate);
  if (!(frames > -kFar)) return static_cast<int64_t>(-kFar);
  return static_cast<int64_t>(std::min(frames, kFar));
}

// The memory a decoded picture holds.
size_t BytesOf(const AVFrame* frame) {
  size_t bytes = 0;
  for (const AVBufferRef* buffer : frame->buf) {
    if (buffer) bytes += buffer->size;
  }
  return bytes;
}

}  // namespace

std::unique_ptr<MovieDecoder> MovieDecoder::Open(const char* fileName, const char** refusal) {
  if (!fileName || !LoadFfmpeg()) {
    if (refusal) *refusal = "no movie library to play it";
    return nullptr;
  }
  std::unique_ptr<MovieDecoder> decoder = OpenFile(MovieInput::Open(fileName, refusal), refusal);
  if (decoder && !decoder->MeasureLength(refusal)) return nullptr;
  if (decoder && refusal) *refusal = nullptr;
  return decoder;
}

std::unique_ptr<MovieDecoder> MovieDecoder::OpenAgain() const {
  std::unique_ptr<MovieDecoder> decoder = OpenFile(input_->Again(nullptr), nullptr);
  if (decoder) decoder->lengthMs_ = lengthMs_;
  return decoder;
}

std::unique_ptr<MovieDecoder> MovieDecoder::OpenFile(std::unique_ptr<MovieInput> input,
                                                     const char** refusal) {
  if (!input) return nullptr;
  // A movie that cannot be played is reported once, by its player, not by
  // the library's own log.
  Ff().av_log_set_level(AV_LOG_QUIET);
  std::unique_ptr<MovieDecoder> decoder(new (std::nothrow) MovieDecoder);
  if (!decoder) return nullptr;
  decoder->input_ = std::move(input);
  decoder->format_ = decoder->input_->Format();
  if (!decoder->OpenStreams(refusal)) return nullptr;
  return decoder;
}

bool MovieDecoder::OpenStreams(const char** refusal) {
  // What a step cut at its bound found is not what the file holds.
  const bool found = input_->FindStreamInfo() && !input_->CutAtBound();
  if (refusal) {
    *refusal = input_->CutAtBound() ? MovieInput::kCutAtBound
                                    : "no picture or sound this machine decodes";
  }
  if (!found) return false;
  videoStream_ = Ff().av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  audioStream_ = Ff().av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (videoStream_ >= 0) video_ = OpenCodec(format_->streams[videoStream_]);
  if (audioStream_ >= 0) audio_ = OpenCodec(format_->streams[audioStream_]);
  if (!video_) videoStream_ = -1;
  if (!audio_) audioStream_ = -1;
  if (!video_ && !audio_) return false;
  packet_ = Ff().av_packet_alloc();
  received_ = Ff().av_frame_alloc();
  if (!packet_ || !received_) return false;

  // Time counts from the first picture; a movie of sound alone from its sound.
  originStream_ = video_ ? videoStream_ : audioStream_;
  const int64_t start = format_->streams[originStream_]->start_time;
  originStamp_ = start == AV_NOPTS_VALUE ? 0 : start;
  if (video_) {
    const AVRational rate = format_->streams[videoStream_]->avg_frame_rate;
    if (rate.num > 0 && rate.den > 0) pictureStepMs_ = 1000.0 * rate.den / rate.num;
  }
  return true;
}

bool MovieDecoder::MeasureLength(const char** refusal) {
  // The same file read anew the same way numbers its streams as format_ does.
  const std::unique_ptr<MovieInput> scan = input_->Again(refusal);
  AVPacket* packet = Ff().av_packet_alloc();
  if (!scan || !packet || !scan->FindStreamInfo()) {
    Ff().av_packet_free(&packet);
    if (refusal) *refusal = "cannot be read again";
    return false;
  }
  double endMs = 0;
  int64_t packets = 0;
  bool whole = false;
  while (packets < kScanPackets && scan->BytesRead() < kScanBytes) {
    if (scan->ReadFrame(packet) < 0) {
      whole = true;
      break;
    }
    endMs = std::max(endMs, EndMsOf(*packet));
    Ff().av_packet_unref(packet);
    ++packets;
  }
  Ff().av_packet_free(&packet);
  if (scan->CutAtBound()) {
    if (refusal) *refusal = MovieInput::kCutAtBound;
    return false;
  }
  if (!whole) {
    // Too long to scan: the length its container tells, where it tells one.
    const double containerMs = ContainerEndMs();
    if (!(containerMs > 0)) {
      if (refusal) *refusal = "too long to measure, and its container tells no length";
      return false;
    }
    endMs = std::max(endMs, containerMs);
  }
  lengthMs_ = static_cast<int32_t>(std::min(std::round(endMs), double{INT32_MAX}));
  return true;
}

double MovieDecoder::ContainerEndMs() const {
  // A length the library guessed from the bit rate is not the container's.
  if (format_->duration == AV_NOPTS_VALUE || format_->duration <= 0 ||
      format_->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE) {
    return 0;
  }
  const int64_t start = format_->start_time == AV_NOPTS_VALUE ? 0 : format_->start_time;
  const double endSeconds = (static_cast<double>(start) + static_cast<double>(format_->duration)) /
                            AV_TIME_BASE;
  return (endSeconds - OriginSeconds()) * 1000.0;
}

double MovieDecoder::EndMsOf(const AVPacket& packet) const {
  const int stream = packet.stream_index;
  if (stream != videoStream_ && stream != audioStream_) return 0;
  const int64_t stamp = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
  if (stamp == AV_NOPTS_VALUE) return 0;
  const double startMs = SecondsOf(stamp, stream) * 1000.0;
  if (packet.duration > 0) {
    const double lastsMs = static_cast<double>(packet.duration) *
                           av_q2d(format_->streams[stream]->time_base) * 1000.0;
    return startMs + lastsMs;
  }
  // A picture without a duration lasts until the next one would come.
  return stream == videoStream_ ? startMs + pictureStepMs_ : startMs;
}

MovieDecoder::~MovieDecoder() {
  for (WaitingPicture& picture : waiting_) Ff().av_frame_free(&picture.frame);
  Ff().av_frame_free(&current_);
  Ff().av_frame_free(&received_);
  Ff().av_packet_free(&packet_);
  Ff().sws_freeContext(scaler_);
  Ff().avcodec_free_context(&video_);
  Ff().avcodec_free_context(&audio_);
}

int32_t MovieDecoder::Width() const { return video_ ? video_->width : 0; }
int32_t MovieDecoder::Height() const { return video_ ? video_->height : 0; }

bool MovieDecoder::EnableSound(uint32_t rate) {
  if (!audio_ || rate == 0) return false;
  converter_ = std::make_unique<MovieSoundConverter>(rate);
  return true;
}

double MovieDecoder::OriginSeconds() const {
  return static_cast<double>(originStamp_) * av_q2d(format_->streams[originStream_]->time_base);
}

// In floating point: a broken file's stamps may be anything.
double MovieDecoder::SecondsOf(int64_t stamp, int stream) const {
  return static_cast<double>(stamp) * av_q2d(format_->streams[stream]->time_base) - OriginSeconds();
}

double MovieDecoder::TimeOf(const AVFrame* frame) {
  const int64_t stamp = frame->best_effort_timestamp;
  if (stamp == AV_NOPTS_VALUE) {
    lastPictureMs_ += pictureStepMs_;
    return lastPictureMs_;
  }
  lastPictureMs_ = SecondsOf(stamp, videoStream_) * 1000.0;
  return lastPictureMs_;
}

void MovieDecoder::ReceivePictures() {
  while (Ff().avcodec_receive_frame(video_, received_) == 0) {
    AVFrame* picture = Ff().av_frame_alloc();
    if (!picture) {
      Ff().av_frame_unref(received_);
      continue;
    }
    Ff().av_frame_move_ref(picture, received_);
    waitingBytes_ += BytesOf(picture);
    waiting_.push_back({picture, TimeOf(picture)});
  }
}

void MovieDecoder::KeepSound(const AVFrame& frame) {
  // Where the frame's shape changes, what the conversion held of the sound
  // before follows that sound.
  std::vector<int16_t> flushed;
  const bool convertible = converter_->Follow(frame, &flushed);
  if (!flushed.empty()) {
    const int64_t at = soundFollowsAt_;
    soundFollowsAt_ += static_cast<int64_t>(flushed.size() / 2);
    PlaceSound(at, std::move(flushed));
  }
  if (!convertible) return;
  const int64_t at = WhereSoundGoes(frame);
  std::vector<int16_t> stereo = converter_->Convert(frame);
  if (stereo.empty()) return;
  soundFollowsAt_ = at + static_cast<int64_t>(stereo.size() / 2);
  PlaceSound(at, std::move(stereo));
}

int64_t MovieDecoder::WhereSoundGoes(const AVFrame& frame) const {
  const int64_t stamp = frame.best_effort_timestamp;
  if (stamp == AV_NOPTS_VALUE) return soundFollowsAt_;
  // What the conversion still holds of the sound before comes out first.
  const uint32_t rate = converter_->Rate();
  const int64_t stamped = FramesIn(SecondsOf(stamp, audioStream_), rate) - converter_->Delay();
  const int64_t slack = kSoundSlackMs * rate / 1000;
  return std::llabs(stamped - soundFollowsAt_) > slack ? stamped : soundFollowsAt_;
}

void MovieDecoder::PlaceSound(int64_t at, std::vector<int16_t> stereo) {
  const int64_t end = at + static_cast<int64_t>(stereo.size() / 2);
  const int64_t from = std::max({at, soundKnownTo_, soundTakenTo_});
  if (end <= from) return;
  stereo.erase(stereo.begin(), stereo.begin() + (from - at) * 2);
  soundKeptFrames_ += static_cast<size_t>(end - from);
  soundKnownTo_ = end;
  sound_.push_back({from, std::move(stereo)});
}

void MovieDecoder::ReceiveSound() {
  while (Ff().avcodec_receive_frame(audio_, received_) == 0) {
    if (converter_) KeepSound(*received_);
    Ff().av_frame_unref(received_);
  }
}

bool MovieDecoder::DecodeMore() {
  if (drained_) return false;
  if (!endOfFile_) {
    if (input_->ReadFrame(packet_) >= 0) {
      if (packet_->stream_index == videoStream_ && Ff().avcodec_send_packet(video_, packet_) >= 0) {
        ReceivePictures();
      } else if (packet_->stream_index == audioStream_ && converter_ &&
                 Ff().avcodec_send_packet(audio_, packet_) >= 0) {
        ReceiveSound();
      }
      Ff().av_packet_unref(packet_);
      return true;
    }
    endOfFile_ = true;
  }
  // The end: what the decoders still hold comes out.
  if (video_ && Ff().avcodec_send_packet(video_, nullptr) >= 0) ReceivePictures();
  if (audio_ && converter_ && Ff().avcodec_send_packet(audio_, nullptr) >= 0) ReceiveSound();
  drained_ = true;
  return true;
}

bool MovieDecoder::DecodeUntilPictureWaits() {
  const size_t soundCap = converter_ ? size_t{converter_->Rate()} * kMostWaitingSoundSeconds : 0;
  while (waiting_.empty()) {
    if (converter_ && soundKeptFrames_ > soundCap) return false;
    if (!DecodeMore()) return false;
  }
  return true;
}

bool MovieDecoder::AdvancePictureTo(double ms) {
  bool changed = false;
  while (DecodeUntilPictureWaits() && waiting_.front().ms <= ms) {
    Ff().av_frame_free(&current_);
    current_ = waiting_.front().frame;
    waitingBytes_ -= std::min(waitingBytes_, BytesOf(current_));
    waiting_.pop_front();
    changed = true;
  }
  return changed;
}

bool MovieDecoder::ConvertPicture(int32_t width, int32_t height, uint8_t* rgba) {
  if (!current_ || width <= 0 || height <= 0) return false;
  scaler_ = Ff().sws_getCachedContext(scaler_, current_->width, current_->height,
                                 static_cast<AVPixelFormat>(current_->format), width, height,
                                 AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!scaler_) return false;
  uint8_t* planes[4] = {rgba, nullptr, nullptr, nullptr};
  int strides[4] = {width * 4, 0, 0, 0};
  return Ff().sws_scale(scaler_, current_->data, current_->linesize, 0, current_->height, planes,
                   strides) == height;
}

bool MovieDecoder::MorePicturesMayWait() const {
  if (waiting_.empty()) return true;
  const double span = waiting_.back().ms - waiting_.front().ms;
  return span < kWaitingPicturesMs && waitingBytes_ < kMostWaitingPictureBytes;
}

uint32_t MovieDecoder::TakeSound(int16_t* stereo, uint32_t frames) {
  const int64_t end = soundTakenTo_ + frames;
  while (soundKnownTo_ < end && MorePicturesMayWait()) {
    if (!DecodeMore()) break;
  }
  std::fill(stereo, stereo + size_t{frames} * 2, int16_t{0});
  while (!sound_.empty() && sound_.front().at < end) {
    const KeptSound& kept = sound_.front();
    const auto keptFrames = static_cast<int64_t>(kept.stereo.size() / 2);
    const int64_t from = std::max(kept.at, soundTakenTo_);
    const int64_t to = std::min(kept.at + keptFrames, end);
    std::copy(kept.stereo.begin() + (from - kept.at) * 2, kept.stereo.begin() + (to - kept.at) * 2,
              stereo + (from - soundTakenTo_) * 2);
    if (to < kept.at + keptFrames) break;
    soundKeptFrames_ -= static_cast<size_t>(keptFrames);
    sound_.pop_front();
  }
  const int64_t known = std::clamp<int64_t>(soundKnownTo_ - soundTakenTo_, 0, frames);
  soundTakenTo_ = end;
  return static_cast<uint32_t>(known);
}

bool MovieDecoder::Finished() const { return drained_ && waiting_.empty() && sound_.empty(); }

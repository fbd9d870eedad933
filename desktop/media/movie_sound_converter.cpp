/*
 * MovieSoundConverter turns decoded sound frames into interleaved 16-bit stereo at rate_ through
 * one resampling context. Before each frame the caller calls Follow, which compares the frame's
 * rate, sample format and channel layout with those resampler_ was set up for; on a change it
 * drains what the old context held into the caller's vector and sets up a new one. Convert then
 * runs the frame through that context, and Delay reports the output frames still held inside it.
 */
#include "desktop/media/movie_sound_converter.h"

#include <new>

#include "desktop/media/ffmpeg_calls.h"

namespace {

// Only a decoder that opened uses the calls, and it opened through them.
const FfmpegCalls& Ff() { return *LoadFfmpeg(); }

// A frame's layout; one whose channels have no stated places is taken in
// the usual places of their count.
bool LayoutOf(const AVFrame& frame, AVChannelLayout* layout) {
  // Such a layout keeps only its channel count, so it is replaced by the default layout of that
  // count: two channels become plain stereo.
  if (frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
    Ff().av_channel_layout_default(layout, frame.ch_layout.nb_channels);
    return true;
  }
  return Ff().av_channel_layout_copy(layout, &frame.ch_layout) >= 0;
}

// Takes the pointer by reference so it is nulled after freeing; on null it does nothing.
void FreeLayout(AVChannelLayout*& layout) {
  if (!layout) return;
  Ff().av_channel_layout_uninit(layout);
  delete layout;
  layout = nullptr;
}

}  // namespace

MovieSoundConverter::~MovieSoundConverter() {
  Ff().swr_free(&resampler_);
  FreeLayout(layout_);
}

bool MovieSoundConverter::SameShape(const AVFrame& frame) const {
  if (!resampler_ || frame.sample_rate != inputRate_ || frame.format != format_) return false;
  AVChannelLayout layout{};
  // The frame's layout is built in a temporary so an unspecified order compares as the default
  // SetUp stored; the temporary is released on every path.
  const bool same = LayoutOf(frame, &layout) && Ff().av_channel_layout_compare(&layout, layout_) == 0;
  Ff().av_channel_layout_uninit(&layout);
  return same;
}

bool MovieSoundConverter::Follow(const AVFrame& frame, std::vector<int16_t>* flushed) {
  if (SameShape(frame)) return true;
  // The held samples belong to the earlier shape and SetUp frees the context, so they are drained
  // first or the tail of the earlier sound would be lost.
  if (resampler_) Flush(flushed);
  return SetUp(frame);
}

bool MovieSoundConverter::SetUp(const AVFrame& frame) {
  Ff().swr_free(&resampler_);
  FreeLayout(layout_);
  // Held by pointer, since the header only declares AVChannelLayout.
  layout_ = new (std::nothrow) AVChannelLayout{};
  if (!layout_ || frame.ch_layout.nb_channels <= 0 || frame.sample_rate <= 0 ||
      !LayoutOf(frame, layout_)) {
    // With no resampler left, SameShape matches nothing, so the next frame tries SetUp again.
    FreeLayout(layout_);
    return false;
  }
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  const auto format = static_cast<AVSampleFormat>(frame.format);
  const int made = Ff().swr_alloc_set_opts2(&resampler_, &stereo, AV_SAMPLE_FMT_S16,
                                            static_cast<int>(rate_), layout_, format,
                                            frame.sample_rate, 0, nullptr);
  // Mono plays at its full level on both sides, as mono effects do.
  static constexpr double kMonoOnBothSides[2] = {1.0, 1.0};
  // Weight 1.0 into both outputs from the one channel; the matrix is set before swr_init, which
  // takes it.
  if (made >= 0 && layout_->nb_channels == 1) Ff().swr_set_matrix(resampler_, kMonoOnBothSides, 1);
  if (made < 0 || Ff().swr_init(resampler_) < 0) {
    Ff().swr_free(&resampler_);
    FreeLayout(layout_);
    return false;
  }
  // The shape is stored only after swr_init succeeds, so SameShape never matches a failed context.
  inputRate_ = frame.sample_rate;
  format_ = frame.format;
  return true;
}

int64_t MovieSoundConverter::Delay() const {
  // In output frames, as rate_ is the base: 441 input frames held at 44100 Hz, going to 48000 Hz,
  // report about 480.
  return resampler_ ? Ff().swr_get_delay(resampler_, rate_) : 0;
}

int MovieSoundConverter::Room(int frames) const {
  // An upper bound on output for this much input plus what is held; Room(0) is only what is held.
  return Ff().swr_get_out_samples(resampler_, frames);
}

void MovieSoundConverter::Flush(std::vector<int16_t>* stereo) {
  const int room = Room(0);
  if (room <= 0) return;
  const size_t had = stereo->size();
  stereo->resize(had + static_cast<size_t>(room) * 2);
  uint8_t* out = reinterpret_cast<uint8_t*>(stereo->data() + had);
  // No input drains the context; the vector is then cut to what was made, and a failure below 0
  // adds nothing.
  const int made = Ff().swr_convert(resampler_, &out, room, nullptr, 0);
  stereo->resize(had + static_cast<size_t>(made > 0 ? made : 0) * 2);
}

std::vector<int16_t> MovieSoundConverter::Convert(const AVFrame& frame) {
  std::vector<int16_t> stereo;
  if (!resampler_) return stereo;
  const int room = Room(frame.nb_samples);
  if (room <= 0) return stereo;
  stereo.resize(static_cast<size_t>(room) * 2);
  uint8_t* out = reinterpret_cast<uint8_t*>(stereo.data());
  // Sized by Room and trimmed to the count returned: 1024 frames at 48000 Hz into 44100 Hz give
  // about 940 frames, 1880 values.
  const int made = Ff().swr_convert(resampler_, &out, room,
                                    const_cast<const uint8_t**>(frame.extended_data),
                                    frame.nb_samples);
  stereo.resize(static_cast<size_t>(made > 0 ? made : 0) * 2);
  return stereo;
}

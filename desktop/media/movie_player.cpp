/*
 * MoviePlayer plays a movie on the thread that calls it: each call first runs Update, which reads
 * the renderer's clock, has the decoder advance its picture to the elapsed time and shows it at
 * destination_, then has the sound track feed itself from the decoder. Time is held as startMs_,
 * the clock at position 0, while playing, and as position_ while stopped; Play and Stop convert
 * one into the other. Load opens the decoder, or reopens it with OpenAgain, and rewinds the track;
 * SeekToStart goes back to the start through Load.
 */
#include "desktop/media/movie_player.h"

#include <new>

#include "core/basic_number.h"
#include "desktop/media/movie_decoder.h"
#include "desktop/media/movie_sound_track.h"
#include "desktop/renderer/zeza_ro_zaderozi.h"

namespace {

// The window's calls return 0 when they succeed and this when they fail.
constexpr int32_t kFailed = 1;

}  // namespace

MoviePlayer* MoviePlayer::Open(const char* fileName, ZezaROZaderozi* renderer, AudioDevice* sound,
                               const char** refusal) {
  if (!fileName || !renderer) {
    if (refusal) *refusal = "no screen to show it on";
    return nullptr;
  }
  MoviePlayer* player = new (std::nothrow) MoviePlayer(fileName, renderer, sound);
  if (player && player->Load(refusal)) return player;
  // Deleting a null player does nothing, so a failed allocation and a failed Load both end here.
  delete player;
  return nullptr;
}

MoviePlayer::MoviePlayer(std::string fileName, ZezaROZaderozi* renderer, AudioDevice* sound)
    : fileName_(std::move(fileName)), renderer_(renderer), sound_(sound) {}

MoviePlayer::~MoviePlayer() = default;

// Opens the file from its start, with the sound track fresh.
bool MoviePlayer::Load(const char** refusal) {
  // The file is opened once, and its length measured then.
  std::unique_ptr<MovieDecoder> decoder =
      decoder_ ? decoder_->OpenAgain() : MovieDecoder::Open(fileName_.c_str(), refusal);
  // A failed reopen leaves the old decoder_ in place, so Update and GetSource still have one to
  // ask.
  if (!decoder) return false;
  decoder_ = std::move(decoder);
  length_ = decoder_->LengthMs();
  // The track is kept across reloads; Rewind clears its buffer and counts so the sound starts over
  // with the new decoder.
  if (!track_) track_ = MovieSoundTrack::Open(sound_);
  if (track_) {
    track_->Rewind();
    track_->SetVolume(volume_);
    // A decoder that cannot give sound at the track's rate leaves the movie silent until a later
    // Load makes a new track.
    if (!decoder_->EnableSound(track_->Rate())) track_.reset();
  }
  // Only an empty or inverted destination takes the picture's own size at the top left; a
  // destination set by PutDestination is kept.
  if (destination_.right <= destination_.left && decoder_->HasPicture()) {
    destination_ = MediaRect{0, 0, decoder_->Width(), decoder_->Height()};
  }
  return true;
}

double MoviePlayer::ClockMs() const { return renderer_->NowMilliseconds(); }

void MoviePlayer::ShowPicture() {
  const int32_t w = destination_.right - destination_.left;
  const int32_t h = destination_.bottom - destination_.top;
  if (w <= 0 || h <= 0) return;
  // Four bytes a pixel at the destination's size: a 640x360 destination needs 921600 bytes, and
  // the buffer is reused between frames.
  picture_.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  if (!decoder_->ConvertPicture(w, h, picture_.data())) return;
  renderer_->DrawMovieFrame(picture_.data(), w, h, destination_.left, destination_.top);
}

void MoviePlayer::Update() {
  if (state_ != State::kPlaying) return;
  // Movie time in ms: the clock now, less the clock at position 0.
  const double at = ClockMs() - startMs_;
  if (decoder_->AdvancePictureTo(at)) ShowPicture();
  if (track_) track_->Feed(*decoder_);
  // A known length ends the movie at that time even if the decoder has more; with length_ 0 it
  // ends when the decoder has finished.
  const bool past = length_ > 0 ? at >= length_ : decoder_->Finished();
  if (!past) return;
  // Played out: it stays at the end, silent, until sought to the start.
  state_ = State::kStopped;
  ended_ = true;
  position_ = length_ > 0 ? length_ : ToInt32(at);
  if (track_) track_->Stop();
}

int32_t MoviePlayer::Play() {
  Update();
  if (state_ == State::kPlaying) return 0;
  // Only SeekToStart clears ended_.
  if (ended_) return 0;
  // Chosen so that ClockMs() - startMs_ equals position_: stopped at 5000 ms with the clock at
  // 120000, startMs_ becomes 115000.
  startMs_ = ClockMs() - position_;
  state_ = State::kPlaying;
  if (track_) {
    // The sound is written ahead before the buffer starts, so it holds the lead when playing
    // begins.
    track_->Feed(*decoder_);
    track_->Play();
  }
  // Shows the picture due at the resumed position at once.
  Update();
  return 0;
}

int32_t MoviePlayer::SeekToStart() {
  state_ = State::kStopped;
  ended_ = false;
  position_ = 0;
  if (track_) track_->Stop();
  if (Load(nullptr)) return 0;
  // It cannot be read again: the movie stays where it ended.
  ended_ = true;
  return kFailed;
}

int32_t MoviePlayer::Stop() {
  Update();
  if (state_ != State::kPlaying) return 0;
  // The elapsed time is frozen into position_ for Play to resume from.
  position_ = ToInt32(ClockMs() - startMs_);
  state_ = State::kStopped;
  if (track_) track_->Stop();
  return 0;
}

int32_t MoviePlayer::GetLength() { return length_; }

int32_t MoviePlayer::GetPosition() {
  Update();
  if (state_ != State::kPlaying) return position_;
  return ToInt32(ClockMs() - startMs_);
}

int32_t MoviePlayer::SetVolume(int32_t level) {
  volume_ = level;
  // volume_ is kept so a track made by a later Load gets it too.
  if (track_) track_->SetVolume(level);
  return 0;
}

int32_t MoviePlayer::GetSource(MediaRect* rect) {
  if (!rect) return kFailed;
  *rect = MediaRect{};
  // The rectangle was zeroed first, so a movie with no picture fails with an empty source.
  if (!decoder_->HasPicture()) return kFailed;
  rect->right = decoder_->Width();
  rect->bottom = decoder_->Height();
  return 0;
}

int32_t MoviePlayer::PutDestination(const MediaRect& rect) {
  destination_ = rect;
  return 0;
}

#pragma once
// AudioOutput: where the mixed sound goes. The SDL back end plays it on the
// machine's audio device; the pull back end lets tests take it sample by
// sample.

class AudioMixer;

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;

  // Sets the mixer's output rate and starts taking its sound; false when no
  // output can be had.
  virtual bool Start(AudioMixer* mixer) = 0;

  // Stops taking sound; the mixer is not used afterwards.
  virtual void Stop() = 0;
};

#pragma once
// The image readers' and writers' files. Every open and create of an image
// file goes through here, so the file layer of the run-time core (and the
// handheld's case-insensitive look-up) has one place to hook in.

#include "core/replacing_file.h"
#include "core/system_files.h"
#include "desktop/image/image_sink.h"
#include "desktop/image/image_source.h"

class ImageFileSource final : public ImageSource {
 public:
  ImageFileSource() = default;
  ImageFileSource(const ImageFileSource&) = delete;
  ImageFileSource& operator=(const ImageFileSource&) = delete;
  ~ImageFileSource() override { Close(); }

  // Opens path for reading (closing what was open) as the engine opens every
  // file: the name found as the core's files find it, the file held without
  // sharing. False when it cannot be opened or its length cannot be learned.
  bool Open(const char* path);
  void Close();
  bool IsOpen() const { return file_ != nullptr; }

  bool Read(void* destination, size_t count) override;
  int64_t Length() const override { return length_; }
  int64_t Remaining() const override { return length_ - position_; }

 private:
  SystemFile* file_ = nullptr;
  int64_t length_ = 0;
  int64_t position_ = 0;
};

class ImageFileSink final : public ImageSink {
 public:
  ImageFileSink() = default;
  ImageFileSink(const ImageFileSink&) = delete;
  ImageFileSink& operator=(const ImageFileSink&) = delete;

  // Starts the new file beside the old one, as the engine writes every file
  // (names as the core's files find them, the old file held without
  // sharing meanwhile); false when it cannot be created.
  bool Create(const char* path);
  // The new file takes the old one's place; false, with the old file kept,
  // when a write failed or the place cannot be taken. A sink dropped
  // without Commit leaves the old file as it was.
  bool Commit() { return file_.Commit(); }

  bool Write(const void* data, size_t count) override;

 private:
  ReplacingFile file_;
};

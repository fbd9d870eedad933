#pragma once
// Files of this machine (not the device's) that the model writes for its
// user, frame dumps and frame sums, written as careful tools write one: the
// bytes go to a new file beside the name, made exclusively under a name
// nobody can foresee (never through a link) and private until whole, which
// then takes the usual mode (0666 less the umask) and is renamed over the
// name. A link under the name is replaced itself, never followed, so no
// link another user plants in a folder it may write leads a write into
// someone's file.

#include <cstdio>
#include <string>

class CarefulHostFile {
 public:
  CarefulHostFile() = default;
  CarefulHostFile(const CarefulHostFile&) = delete;
  CarefulHostFile& operator=(const CarefulHostFile&) = delete;
  ~CarefulHostFile() { Abandon(); }

  // Makes the new file beside path; false when path names what a new file
  // may not replace (a folder, a device, a pipe) or it cannot be made.
  bool Begin(const std::string& path);
  // The new file's stream, null before Begin.
  std::FILE* Stream() const { return stream_; }
  // Closes the new file and puts it in place; false (the new file gone, the
  // name as it was) when it could not be stored whole or renamed.
  bool Commit();
  // Puts the new file in place as it is now and hands its stream over, for
  // a file written on while the program runs; null (the new file gone)
  // when it cannot be renamed.
  std::FILE* CommitAndKeepOpen();
  // Closes and removes the new file; the name stays as it was.
  void Abandon();

 private:
  bool PutInPlace();

  std::FILE* stream_ = nullptr;
  std::string path_;
  std::string newName_;
};

// The stream of a file of lines written while the program runs (the frame
// sums): a device or a pipe, named or reached through a link, as it is
// (never made, emptied or waited on); a regular file or nothing, replaced
// at once by a new empty file of the user's, as CarefulHostFile replaces
// it; null for anything else (a link to a file, or to nothing, a folder).
std::FILE* OpenOutputStream(const std::string& path);

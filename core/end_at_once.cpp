#include "core/end_at_once.h"

#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/system_files.h"

namespace {

// The thread that runs the program's start, and so the engine: the one
// that writes files. Told before main runs.
const pthread_t mainThread = pthread_self();

// Writes being put in place, and the signal that came meanwhile.
std::atomic<int> putting{0};
std::atomic<int> pendingSignal{0};

// The records of unfinished writes, newest first, linked through next_.
std::atomic<MadeFileRecord*> records{nullptr};

// Ends the process by signal's default action: at once, or, in a handler
// of it (which blocks it), as the handler returns.
void EndBy(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  raise(signal);
}

}  // namespace

void MadeFileRecord::RemoveAll() {
  for (const MadeFileRecord* record = records.load(); record; record = record->next_.load()) {
    // Only while the name still names the file made: what another user
    // put there since stays.
    struct stat info;
    if (lstat(record->path_.c_str(), &info) == 0 && info.st_dev == record->device_ &&
        info.st_ino == record->inode_) {
      unlink(record->path_.c_str());
    }
  }
}

void EndAtOnce(int signal) {
  if (!pthread_equal(pthread_self(), mainThread)) {
    // Whatever the main thread does is stopped where it stands first.
    pthread_kill(mainThread, signal);
    return;
  }
  if (putting.load() > 0) {
    pendingSignal.store(signal);
    return;
  }
  MadeFileRecord::RemoveAll();
  EndBy(signal);
}

PuttingInPlace::PuttingInPlace() { putting.fetch_add(1); }

PuttingInPlace::~PuttingInPlace() {
  if (putting.fetch_sub(1) != 1) return;
  const int signal = pendingSignal.exchange(0);
  if (signal == 0) return;
  MadeFileRecord::RemoveAll();
  EndBy(signal);
  // Where the program blocks the signal, it ends as the signal would.
  _exit(128 + signal);
}

void MadeFileRecord::Record(const char* name, SystemFile* file) {
  Forget();
  FileIdentity identity;
  path_ = WholeSystemName(name);
  if (path_.empty() || !GetFileIdentity(file, &identity)) return;
  device_ = static_cast<dev_t>(identity.device);
  inode_ = static_cast<ino_t>(identity.inode);
  // Linked whole, in one store: a handler that runs meanwhile sees it
  // whole or not at all.
  next_.store(records.load());
  records.store(this);
  recorded_ = true;
}

void MadeFileRecord::Forget() {
  if (!recorded_) return;
  for (std::atomic<MadeFileRecord*>* link = &records; MadeFileRecord* at = link->load();
       link = &at->next_) {
    if (at == this) {
      link->store(next_.load());
      break;
    }
  }
  recorded_ = false;
}

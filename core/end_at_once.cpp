#include "core/end_at_once.h"

#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include "core/system_files.h"

namespace {

// The thread that runs the program's start, and so the engine: the one
// that writes files. Told before main runs.
const pthread_t mainThread = pthread_self();

// Every write and every end at once runs on the main thread (a handler on
// another hands its signal on), so what a handler reads here was changed,
// if at all, by the code it stopped: plain values the compiler keeps in
// order serve, as the processor's atomics may not be free of locks.

// Writes being put in place, and the signal that came meanwhile.
volatile sig_atomic_t putting = 0;
volatile sig_atomic_t pendingSignal = 0;

// The records of unfinished writes, newest first, linked through next_.
MadeFileRecord* volatile records = nullptr;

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
  for (const MadeFileRecord* record = records; record; record = record->next_) {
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
  if (putting > 0) {
    pendingSignal = signal;
    return;
  }
  MadeFileRecord::RemoveAll();
  EndBy(signal);
}

PuttingInPlace::PuttingInPlace() {
  putting = putting + 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

PuttingInPlace::~PuttingInPlace() {
  std::atomic_signal_fence(std::memory_order_seq_cst);
  putting = putting - 1;
  if (putting > 0) return;
  const int signal = pendingSignal;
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
  next_ = records;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  records = this;
  recorded_ = true;
}

void MadeFileRecord::Forget() {
  if (!recorded_) return;
  for (MadeFileRecord* volatile* link = &records; MadeFileRecord* at = *link; link = &at->next_) {
    if (at == this) {
      *link = next_;
      break;
    }
  }
  std::atomic_signal_fence(std::memory_order_seq_cst);
  recorded_ = false;
}

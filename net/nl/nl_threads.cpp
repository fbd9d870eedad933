#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <mutex>

#include "net/nl/nl_back_end.h"
#include "net/nl/nl_layer.h"

// The holder is tracked here rather than left to the system's checking
// mutex, so a refused call never reaches the mutex at all.
struct NlMutexObject {
  std::mutex mutex;
  std::atomic<const void*> holder{nullptr};
};

namespace {

// A token unique to the calling thread.
const void* ThisThread() {
  thread_local const char token = 0;
  return &token;
}

}  // namespace

bool nlThreadCreate(NlThreadFunction function, void* data, bool joinable, NlThread* thread) {
  if (!function) {
    SetNlError(kNlBadArgument);
    return false;
  }
  if (ActiveNlBackEnd().ThreadStartFails()) {
    SetNlError(kNlNoThread);
    return false;
  }
  pthread_t id;
  if (pthread_create(&id, nullptr, function, data) != 0) {
    SetNlError(kNlNoThread);
    return false;
  }
  if (!joinable) pthread_detach(id);
  if (thread) {
    thread->id = id;
    thread->joinable = joinable;
  }
  return true;
}

bool nlThreadJoin(NlThread thread, void** result) {
  if (!thread.joinable || pthread_join(thread.id, result) != 0) {
    SetNlError(kNlBadArgument);
    return false;
  }
  return true;
}

bool nlMutexInit(NlMutex* mutex) {
  if (!mutex) {
    SetNlError(kNlBadArgument);
    return false;
  }
  *mutex = new NlMutexObject;
  return true;
}

bool nlMutexLock(NlMutex* mutex) {
  if (!mutex || !*mutex) {
    SetNlError(kNlBadArgument);
    return false;
  }
  NlMutexObject& object = **mutex;
  if (object.holder.load() == ThisThread()) {
    SetNlError(kNlMutexRefused);  // would wait for itself for ever
    return false;
  }
  object.mutex.lock();
  object.holder.store(ThisThread());
  return true;
}

bool nlMutexUnlock(NlMutex* mutex) {
  if (!mutex || !*mutex) {
    SetNlError(kNlBadArgument);
    return false;
  }
  NlMutexObject& object = **mutex;
  if (object.holder.load() != ThisThread()) {
    SetNlError(kNlMutexRefused);
    return false;
  }
  object.holder.store(nullptr);
  object.mutex.unlock();
  return true;
}

bool nlMutexDestroy(NlMutex* mutex) {
  if (!mutex || !*mutex) {
    SetNlError(kNlBadArgument);
    return false;
  }
  if ((*mutex)->holder.load() != nullptr) {
    SetNlError(kNlMutexRefused);  // still held: destroying it would strand its holder
    return false;
  }
  delete *mutex;
  *mutex = nullptr;
  return true;
}

#include <pthread.h>

#include <cerrno>

#include "net/nl/nl_back_end.h"
#include "net/nl/nl_layer.h"

struct NlMutexObject {
  pthread_mutex_t mutex;
};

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
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ERRORCHECK);
  auto* object = new NlMutexObject;
  const int result = pthread_mutex_init(&object->mutex, &attributes);
  pthread_mutexattr_destroy(&attributes);
  if (result != 0) {
    delete object;
    SetNlError(kNlSystemError);
    return false;
  }
  *mutex = object;
  return true;
}

bool nlMutexLock(NlMutex* mutex) {
  if (!mutex || !*mutex) {
    SetNlError(kNlBadArgument);
    return false;
  }
  const int result = pthread_mutex_lock(&(*mutex)->mutex);
  if (result == 0) return true;
  SetNlError(result == EDEADLK ? kNlMutexRefused : kNlSystemError);
  return false;
}

bool nlMutexUnlock(NlMutex* mutex) {
  if (!mutex || !*mutex) {
    SetNlError(kNlBadArgument);
    return false;
  }
  const int result = pthread_mutex_unlock(&(*mutex)->mutex);
  if (result == 0) return true;
  SetNlError(result == EPERM ? kNlMutexRefused : kNlSystemError);
  return false;
}

bool nlMutexDestroy(NlMutex* mutex) {
  if (!mutex || !*mutex) {
    SetNlError(kNlBadArgument);
    return false;
  }
  if (pthread_mutex_destroy(&(*mutex)->mutex) != 0) {
    SetNlError(kNlMutexRefused);  // still held: destroying it would strand its holder
    return false;
  }
  delete *mutex;
  *mutex = nullptr;
  return true;
}

/*
 * Keeps the layer's settings in one static set of atomics, so GetNlLayerSettings and
 * SetNlLayerSettings may run on any threads without a lock. Each field is stored on its own, so a
 * reader racing a set may see some fields old and some new.
 */
#include "net/nl/nl_layer_settings.h"

#include <atomic>

namespace {

// Read by any thread at any time, so each one is an atomic of its own.
struct StoredSettings {
  // Each starts from the default of a freshly built NlLayerSettings, so a process that never calls
  // SetNlLayerSettings reads the defaults.
  std::atomic<int32_t> connectTimeoutMs{NlLayerSettings{}.connectTimeoutMs};
  std::atomic<int32_t> blockingTimeoutMs{NlLayerSettings{}.blockingTimeoutMs};
  std::atomic<int32_t> backlogBytes{NlLayerSettings{}.backlogBytes};
  std::atomic<int32_t> sendBufferBytes{NlLayerSettings{}.sendBufferBytes};
  std::atomic<bool> loopbackOnly{NlLayerSettings{}.loopbackOnly};
};

StoredSettings& Stored() {
  // A function-local static is built on first use, and the language makes that first construction
  // happen once even when threads race to it.
  static StoredSettings settings;
  return settings;
}

}  // namespace

NlLayerSettings GetNlLayerSettings() {
  const StoredSettings& s = Stored();
  NlLayerSettings out;
  out.connectTimeoutMs = s.connectTimeoutMs.load();
  out.blockingTimeoutMs = s.blockingTimeoutMs.load();
  out.backlogBytes = s.backlogBytes.load();
  out.sendBufferBytes = s.sendBufferBytes.load();
  out.loopbackOnly = s.loopbackOnly.load();
  return out;
}

void SetNlLayerSettings(const NlLayerSettings& settings) {
  StoredSettings& s = Stored();
  s.connectTimeoutMs = settings.connectTimeoutMs;
  s.blockingTimeoutMs = settings.blockingTimeoutMs;
  s.backlogBytes = settings.backlogBytes;
  s.sendBufferBytes = settings.sendBufferBytes;
  s.loopbackOnly = settings.loopbackOnly;
}

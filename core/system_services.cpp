/*
 * A back end set by UseSystemServices is used in place of the platform's own.
 */
#include "core/system_services.h"

namespace {
SystemServices* replacement = nullptr;
}

SystemServices& ActiveSystemServices() {
  return replacement ? *replacement : PlatformSystemServices();
}

void UseSystemServices(SystemServices* services) { replacement = services; }

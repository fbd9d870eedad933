/*
 * Hands every caller one shared set of screen hooks, made on the first call.
 */
#include "core/screen_hooks.h"

ScreenHooks& ActiveScreenHooks() {
  // A function-local static, so each caller reads and fills the same entries.
  static ScreenHooks hooks;
  return hooks;
}

#pragma once
// QUORRAL_LEAK_CHECKER is defined in a build with the address sanitizer's
// leak checker, whose interface is then at hand.

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORRAL_LEAK_CHECKER 1
#endif
#endif
#if !defined(QUORRAL_LEAK_CHECKER) && defined(__SANITIZE_ADDRESS__)
#define QUORRAL_LEAK_CHECKER 1
#endif
#ifdef QUORRAL_LEAK_CHECKER
#include <sanitizer/lsan_interface.h>
#endif

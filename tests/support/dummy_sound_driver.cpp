// Test programs play into SDL's silent driver unless told otherwise, also
// when they run outside CTest on a machine without a sound card.
#include <cstdlib>

namespace {

[[maybe_unused]] const bool chosen = setenv("SDL_AUDIODRIVER", "dummy", 0) == 0;

}  // namespace

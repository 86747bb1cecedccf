#include "filter/paths.h"

#include <string_view>

namespace hwkref {

namespace {

const conversion_path *const PATHS[] = {
    &PORTABLE_PATH,
#if defined(__SSE2__)
    &SSE2_PATH,
#endif
#if HWKREF_WIDE_PATHS
    &AVX2_PATH,
    &AVX512_PATH,
#elif HWKREF_NEON_PATH
    &NEON_PATH,
#endif
};

// The widest path the program may take. Only a build for measuring a
// narrower path on a processor that has a wider one names it; any other
// takes its path from the processor alone.
#ifdef HWKREF_WIDEST_PATH
constexpr std::string_view WIDEST_ALLOWED = HWKREF_WIDEST_PATH;
#else
constexpr std::string_view WIDEST_ALLOWED = "";
#endif

} // namespace

std::span<const conversion_path *const> all_paths() { return PATHS; }

// The processor is asked each time: the program asks once, when it starts.
const conversion_path &chosen_path() {
#if HWKREF_WIDE_PATHS
  // This may run before the run-time library has read the processor's
  // features for itself.
  __builtin_cpu_init();
#endif
  const conversion_path *widest = PATHS[0];
  for (const conversion_path *path : PATHS) {
    if (path->supported())
      widest = path;
    if (path->name == WIDEST_ALLOWED)
      break;
  }
  return *widest;
}

} // namespace hwkref

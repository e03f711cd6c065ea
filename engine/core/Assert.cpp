#include "engine/core/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace Engine::Detail {

void AssertionFailed(const char* condition, const char* message, const char* file, int line) {
    // Straight to stderr: the console's sink may be what is broken, and the process ends here.
    std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", file, line, message, condition);
    std::fflush(stderr);
    std::abort();
}

}  // namespace Engine::Detail

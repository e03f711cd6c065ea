#pragma once

// ENGINE_ASSERT(condition, message): a precondition of an engine or game API, a programmer's error
// when false. Builds without NDEBUG (the dev and tsan presets) write "assertion failed" with the
// condition, the message, file and line to stderr and abort, so a test fails at the call that broke
// the contract; release builds do not evaluate the condition.
namespace Engine::Detail {
[[noreturn]] void AssertionFailed(const char* condition, const char* message, const char* file, int line);
}  // namespace Engine::Detail

#ifdef NDEBUG
#define ENGINE_ASSERT(condition, message) static_cast<void>(0)
#else
#define ENGINE_ASSERT(condition, message) \
    ((condition) ? static_cast<void>(0)   \
                 : ::Engine::Detail::AssertionFailed(#condition, message, __FILE__, __LINE__))
#endif

#pragma once
#include <stdlib.h>

#include <optional>
#include <string>

namespace PlatformTests {

// Sets (or, with nullopt, removes) one environment variable and restores its old value at the end.
class ScopedEnvironment final {
public:
    ScopedEnvironment(std::string variableName, const std::optional<std::string>& value)
        : name(std::move(variableName)) {
        if (const char* old = ::getenv(name.c_str())) {
            previous = old;
        }
        Apply(value);
    }
    ~ScopedEnvironment() { Apply(previous); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    void Apply(const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }

    std::string name;
    std::optional<std::string> previous;
};

}  // namespace PlatformTests

#pragma once
#include "engine/core/Math.h"

#include <array>
#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace Utils {

// One argument of Format, converted at the call. Text arguments are viewed, not copied: a FormatArg
// lives only for the Format call that it is passed to.
class FormatArg final {
public:
    FormatArg(bool value) : kind(Kind::Bool), boolValue(value) {}
    FormatArg(char value) : kind(Kind::Text), charValue(value), text(&charValue, 1) {}
    template <std::signed_integral T>
    requires(!std::same_as<T, char> && !std::same_as<T, bool>) FormatArg(T value)
        : kind(Kind::Signed), signedValue(value) {}
    template <std::unsigned_integral T>
    requires(!std::same_as<T, char> && !std::same_as<T, bool>) FormatArg(T value)
        : kind(Kind::Unsigned), unsignedValue(value) {}
    FormatArg(float value) : kind(Kind::Float), doubleValue(value) {}
    FormatArg(double value) : kind(Kind::Double), doubleValue(value) {}
    FormatArg(std::string_view value) : kind(Kind::Text), text(value) {}
    FormatArg(const std::string& value) : kind(Kind::Text), text(value) {}
    // A null pointer formats as nothing, as a missing text does.
    FormatArg(const char* value)
        : kind(Kind::Text), text(value ? std::string_view(value) : std::string_view()) {}
    FormatArg(std::nullptr_t) : kind(Kind::Text) {}
    template <typename T>
    FormatArg(const std::optional<T>& value) : FormatArg(value ? FormatArg(*value) : FormatArg(nullptr)) {}
    // Enumerations have no implicit text: give their name or their number explicitly.
    template <typename T>
    requires std::is_enum_v<T> FormatArg(T)
    = delete;

    FormatArg(const FormatArg& other);
    FormatArg& operator=(const FormatArg&) = delete;

    // Writes the value with formatSpec (the part after ':' of a placeholder; empty for none).
    void AppendTo(std::string& out, std::string_view formatSpec) const;

private:
    enum class Kind { Bool, Signed, Unsigned, Float, Double, Text };
    Kind kind;
    bool boolValue = false;
    char charValue = '\0';
    std::int64_t signedValue = 0;
    std::uint64_t unsignedValue = 0;
    double doubleValue = 0.0;
    std::string_view text;
};

// Composite formatting with numbered placeholders, as the program's log and UI texts are written:
// "{0}" is replaced by the first argument, "{1,5}" right-aligns the second in five columns, "{0:F2}"
// applies a format ("F2", "N0", "D2", "X", or a custom pattern such as "0.#"). "{{" and "}}" write
// one brace. A placeholder whose index has no argument, or that is malformed, is left as written.
// Values: bool as "True"/"False"; integers in decimal; floats and doubles in their shortest
// round-trip form ("0.1", "10", "1E-05", "1E+15"); texts as they are; a missing text as nothing.
std::string FormatWith(std::string_view format, std::span<const FormatArg> args);

template <typename... Args>
std::string Format(std::string_view format, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return FormatWith(format, {});
    } else {
        const std::array<FormatArg, sizeof...(Args)> converted{FormatArg(args)...};
        return FormatWith(format, converted);
    }
}

// One value as Format writes it for "{0}".
template <typename T>
std::string ToText(const T& value) {
    return Format("{0}", value);
}

// A position as log lines write it: "(1.00, -2.50, 0.00)", two decimals per coordinate.
std::string PositionText(Engine::Vector3 position);

}  // namespace Utils

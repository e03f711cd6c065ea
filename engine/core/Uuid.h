#pragma once
#include <string>
#include <string_view>

// Version 4 (random) UUIDs in the 8-4-4-4-12 hexadecimal text form. Any thread.
namespace Engine::Uuid {

inline constexpr std::string_view NIL = "00000000-0000-0000-0000-000000000000";

// A new random UUID in lower case. The bits come from the system's random device (the kernel's
// generator on Linux), so ids are not predictable from earlier ones.
std::string NewV4();

// Whether text has the 8-4-4-4-12 hexadecimal form, in either letter case (any version).
bool IsValid(std::string_view text);

}  // namespace Engine::Uuid

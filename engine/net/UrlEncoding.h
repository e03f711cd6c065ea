#pragma once
#include <string>
#include <string_view>

namespace Engine::Net {

// Percent-encodes everything but the unreserved characters (letters, digits, "-._~"), so the text
// is safe as one path segment or one query value.
std::string PercentEncode(std::string_view text);

}  // namespace Engine::Net

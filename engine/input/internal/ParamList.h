#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine::Input::Internal {

// "Name(key=value,key=value)" as processors and composites write their parameters.
struct NameWithParams {
    std::string name;
    std::vector<std::pair<std::string, std::string>> params;
};

// Splits "a;b(c=1);d" at the semicolons, dropping empty items and surrounding spaces.
std::vector<std::string> SplitList(std::string_view text);
// Throws std::invalid_argument when the text is not of that form.
NameWithParams ParseNameWithParams(std::string_view text);
// A finite number; throws std::invalid_argument naming the parameter otherwise.
float ParseFloatParam(const std::string& key, const std::string& value);

}  // namespace Engine::Input::Internal

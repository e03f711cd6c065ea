#pragma once
// Shared by the style sheet's own sources only: no other file includes this header.
#include "engine/ui/StyleSheet.h"

#include <string>
#include <string_view>
#include <vector>

namespace Engine::Ui::Internal {

// Splits a value at top-level white space (not inside parentheses or quotes).
std::vector<std::string> SplitWords(const std::string& text);
// A plain number ("12", "-0.5"); false for anything else.
bool ParseNumber(std::string_view text, float& value);
bool ParseLength(const std::string& text, Length& length);
bool ParseFloatValue(const std::string& text, float& value);
// A function argument that is a quoted or bare string: url("x"), resource('y'), url(z).
bool ParseFunctionArgument(const std::string& text, const std::string& function, std::string& argument);
// Parses the text of one selector; false when it is malformed.
bool ParseSelector(const std::string& text, ComplexSelector& selector);

}  // namespace Engine::Ui::Internal

#pragma once
#include <string>
#include <string_view>

namespace Ui {

// text without leading and trailing white space (ASCII blanks and controls, and the Unicode space
// separators such as the no-break space), as typed input is trimmed before it is sent.
std::string TrimWhiteSpace(std::string_view text);

}  // namespace Ui

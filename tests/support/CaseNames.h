#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace TestSupport {

// A text as a test-name part: letters and digits kept, every other byte an underscore, "Empty" for
// nothing. Used for cases named by a text of their own (a URL, an option, a colour).
inline std::string CaseName(std::string_view text) {
    if (text.empty()) {
        return "Empty";
    }
    std::string name;
    name.reserve(text.size());
    for (const char c : text) {
        name.push_back(std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_');
    }
    return name;
}

// Name generator for suites whose parameter is a case record with a `name` field.
struct ByName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return CaseName(info.param.name);
    }
};

// Name generator for suites whose parameter is itself a text.
struct ByText {
    template <typename Text>
    std::string operator()(const ::testing::TestParamInfo<Text>& info) const {
        return CaseName(std::string_view(info.param));
    }
};

}  // namespace TestSupport

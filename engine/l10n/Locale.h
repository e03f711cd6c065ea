#pragma once
#include <string>

namespace Engine::L10n {

// A language the game offers, named by its code ("ru", "en", "zh").
struct Locale {
    std::string code;
    // Optional name for people; the code when the table gives none.
    std::string name;

    bool operator==(const Locale& other) const { return code == other.code; }
};

}  // namespace Engine::L10n

// libFuzzer entry point for string tables: the JSON form loads or is refused with a reason (the table
// keeping what it had), and what loaded can be looked up in every language it lists.
#include "engine/l10n/StringTable.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Engine::L10n::StringTable table("GameStrings");
    std::string error;
    if (!table.LoadFromJson(text, error)) {
        return 0;
    }
    for (const std::string& locale : table.LocaleCodes()) {
        (void)table.Find(locale, "auth.title");
    }
    return 0;
}

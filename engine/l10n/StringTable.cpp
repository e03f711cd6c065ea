/*
 * Keeps texts by locale and key, filled from JSON or entry by entry through Set. The locale codes
 * are also kept in a separate list, because the map sorts them while LocalizationSettings offers
 * them in file order and may fall back to the first.
 */
#include "engine/l10n/StringTable.h"

#include <nlohmann/json.hpp>

namespace Engine::L10n {

bool StringTable::LoadFromJson(const std::string& text, std::string& error) {
    // ordered_json keeps object members in the order of the text; the plain json type would sort
    // them.
    nlohmann::ordered_json document;
    try {
        document = nlohmann::ordered_json::parse(text);
    } catch (const nlohmann::json::exception& exception) {
        error = exception.what();
        return false;
    }
    if (!document.is_object()) {
        error = "the table is not a JSON object of locales";
        return false;
    }
    // Everything is built in locals and moved into the members after the last check, so an error
    // halfway leaves the table untouched.
    std::vector<std::string> codes;
    std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> parsed;
    for (const auto& [code, entries] : document.items()) {
        if (!entries.is_object()) {
            error = "the entries of locale \"" + code + "\" are not a JSON object";
            return false;
        }
        // Creates the entry even for a locale without texts, so texts and the code list name the
        // same locales.
        auto& target = parsed[code];
        for (const auto& [key, value] : entries.items()) {
            if (!value.is_string()) {
                error = "the text of \"" + key + "\" in locale \"" + code + "\" is not a string";
                return false;
            }
            target[key] = value.get<std::string>();
        }
        codes.push_back(code);
    }
    localeCodes = std::move(codes);
    texts = std::move(parsed);
    return true;
}

// An empty text counts as found, so callers can tell it from a missing key and do not fall back.
std::optional<std::string> StringTable::Find(const std::string& localeCode, const std::string& key) const {
    const auto locale = texts.find(localeCode);
    if (locale == texts.end()) {
        return std::nullopt;
    }
    const auto entry = locale->second.find(key);
    if (entry == locale->second.end()) {
        return std::nullopt;
    }
    return entry->second;
}

void StringTable::Set(const std::string& localeCode, const std::string& key, std::string text) {
    // This test must precede the assignment below, whose operator[] creates the locale; afterwards
    // a new code would never be listed.
    if (texts.find(localeCode) == texts.end()) {
        localeCodes.push_back(localeCode);
    }
    texts[localeCode][key] = std::move(text);
}

}  // namespace Engine::L10n

#pragma once
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Engine::L10n {

// The texts of one table in every language. Its JSON form is one object per locale code, each mapping
// keys to texts:  { "ru": { "auth.title": "Вход" }, "en": { "auth.title": "Sign in" } }.
class StringTable final {
public:
    explicit StringTable(std::string tableName = {}) : name(std::move(tableName)) {}

    // Parses the JSON form. On malformed input: false, with the reason in error, and the table keeps
    // what it had.
    bool LoadFromJson(const std::string& text, std::string& error);

    const std::string& Name() const { return name; }
    // Locale codes in the order of the JSON text.
    const std::vector<std::string>& LocaleCodes() const { return localeCodes; }
    std::optional<std::string> Find(const std::string& localeCode, const std::string& key) const;
    void Set(const std::string& localeCode, const std::string& key, std::string text);

private:
    std::string name;
    std::vector<std::string> localeCodes;
    std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> texts;
};

}  // namespace Engine::L10n

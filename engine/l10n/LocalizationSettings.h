#pragma once
#include "engine/l10n/ILocaleSelector.h"
#include "engine/l10n/Locale.h"
#include "engine/l10n/StringTable.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Engine::L10n {

// The localization facility: the offered locales, the start-up selectors, the selected locale with its
// change notification, and the string tables. One instance per engine runtime (Get); tests make their
// own or get a fresh one with a fresh runtime. Main thread only.
class LocalizationSettings final {
public:
    using LocaleChangedHandler = std::function<void(const Locale&)>;
    using SubscriptionId = std::size_t;

    // The table the game's texts live in.
    static constexpr const char* GAME_STRINGS = "GameStrings";

    LocalizationSettings() = default;
    LocalizationSettings(const LocalizationSettings&) = delete;
    LocalizationSettings& operator=(const LocalizationSettings&) = delete;

    // The current runtime's instance.
    static LocalizationSettings& Get();

    // Where string tables are read from: "<folder>/<table>.json".
    void SetStringTablesFolder(std::filesystem::path folder) { tablesFolder = std::move(folder); }
    const std::filesystem::path& StringTablesFolder() const { return tablesFolder; }

    // The offered locales. When none were added, Initialize offers the locales of the "GameStrings"
    // table, in its order.
    void AddLocale(Locale locale);
    const std::vector<Locale>& AvailableLocales() const { return availableLocales; }
    std::optional<Locale> FindLocale(const std::string& code) const;

    // The facility's own choice when no selector decides; the first offered locale when unset or not
    // offered.
    void SetDefaultLocale(std::string code) { defaultLocaleCode = std::move(code); }
    // Texts missing in the selected locale are looked up in this one before falling back to the key.
    void SetFallbackLocale(std::string code) { fallbackLocaleCode = std::move(code); }

    void AddStartupSelector(std::shared_ptr<ILocaleSelector> selector);
    const std::vector<std::shared_ptr<ILocaleSelector>>& StartupSelectors() const { return selectors; }

    // Loads "GameStrings" (when it is not loaded yet), asks the selectors in order, selects the first
    // answer (or the default), then runs every selector's PostInitialization. Runs once; later calls
    // return at once. False when no locale could be selected (nothing offered), with a console error.
    bool Initialize();
    bool IsInitialized() const { return initialized; }

    // None until initialized.
    const std::optional<Locale>& SelectedLocale() const { return selectedLocale; }
    // Selects a locale: a code that is not offered is refused with a console warning. Selecting the
    // locale in force does nothing; any other change notifies the subscribers. Selecting before
    // Initialize counts as the start-up choice (selectors are then not asked).
    bool SetSelectedLocale(const std::string& code);

    // Called with the new locale after every change of the selected locale. Handlers may subscribe or
    // unsubscribe while they are being called; a handler added then hears the next change.
    SubscriptionId SubscribeSelectedLocaleChanged(LocaleChangedHandler handler);
    void UnsubscribeSelectedLocaleChanged(SubscriptionId id);

    // Reads "<folder>/<table>.json". A missing or malformed file is reported on the console and leaves
    // the table empty (lookups then fall back to the key). True when the file was read.
    bool LoadTable(const std::string& tableName);
    // Adds or replaces a table (tests, tables from bundles).
    void SetTable(StringTable table);
    const StringTable* FindTable(const std::string& tableName) const;

    // The text of key in the selected locale, else in the fallback locale, else the key itself (a
    // console warning names each key missing from a locale once). The key itself also before
    // initialization.
    std::string GetLocalizedString(const std::string& tableName, const std::string& key);

private:
    void Notify();

    std::filesystem::path tablesFolder = "content";
    std::vector<Locale> availableLocales;
    std::string defaultLocaleCode;
    std::string fallbackLocaleCode;
    std::vector<std::shared_ptr<ILocaleSelector>> selectors;
    std::optional<Locale> selectedLocale;
    bool initialized = false;
    std::map<std::string, StringTable, std::less<>> tables;
    std::set<std::pair<std::string, std::string>> reportedMissing;
    struct Subscription {
        SubscriptionId id;
        LocaleChangedHandler handler;
    };
    std::vector<Subscription> subscriptions;
    SubscriptionId nextSubscriptionId = 1;
};

}  // namespace Engine::L10n

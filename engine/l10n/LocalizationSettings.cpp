/*
 * Holds the language state of a runtime and answers text lookups from it. Initialize makes sure
 * there is a table, derives the offered locales if needed, settles the selected locale and then
 * announces it; SetSelectedLocale changes it later through the same Notify. Lookups read the
 * selected locale on each call and load tables on first use, so they need no table prepared
 * beforehand.
 */
#include "engine/l10n/LocalizationSettings.h"

#include "engine/core/Console.h"
#include "engine/core/Runtime.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace Engine::L10n {

LocalizationSettings& LocalizationSettings::Get() {
    return Engine::Runtime::Current().Get<LocalizationSettings>();
}

void LocalizationSettings::AddLocale(Locale locale) {
    if (locale.name.empty()) {
        locale.name = locale.code;
    }
    // The first locale added under a code wins; a later one is dropped together with its name.
    // This keeps codes unique, so FindLocale has one possible answer.
    if (!FindLocale(locale.code)) {
        availableLocales.push_back(std::move(locale));
    }
}

std::optional<Locale> LocalizationSettings::FindLocale(const std::string& code) const {
    const auto found = std::find_if(availableLocales.begin(), availableLocales.end(),
                                    [&code](const Locale& locale) { return locale.code == code; });
    if (found == availableLocales.end()) {
        return std::nullopt;
    }
    return *found;
}

void LocalizationSettings::AddStartupSelector(std::shared_ptr<ILocaleSelector> selector) {
    if (selector) {
        selectors.push_back(std::move(selector));
    }
}

bool LocalizationSettings::Initialize() {
    if (initialized) {
        return true;
    }
    // A table put in earlier with SetTable is kept. The empty table left by a failed load also
    // counts as present, so a repeated Initialize does not read the file again.
    if (tables.find(GAME_STRINGS) == tables.end()) {
        LoadTable(GAME_STRINGS);
    }
    if (availableLocales.empty()) {
        if (const StringTable* table = FindTable(GAME_STRINGS)) {
            for (const std::string& code : table->LocaleCodes()) {
                AddLocale({code, code});
            }
        }
    }
    // The order of choice is an earlier SetSelectedLocale, the selectors, the default code, then
    // the first offered locale. A selector answer that is not offered becomes empty here, and the
    // next selector is asked.
    if (!selectedLocale) {
        std::optional<Locale> chosen;
        for (const auto& selector : selectors) {
            chosen = selector->GetStartupLocale(availableLocales);
            if (chosen) {
                // A selector may only choose what is offered.
                chosen = FindLocale(chosen->code);
            }
            if (chosen) {
                break;
            }
        }
        if (!chosen) {
            chosen = FindLocale(defaultLocaleCode);
        }
        if (!chosen && !availableLocales.empty()) {
            chosen = availableLocales.front();
        }
        if (!chosen) {
            Console::Error("Localization: no locale is offered, so none can be selected");
            // initialized stays false, so a later call can succeed once a locale has been added.
            return false;
        }
        selectedLocale = chosen;
    }
    // Set before the callbacks run, so a selector that calls Initialize again returns at once
    // instead of recursing, and one that calls SetSelectedLocale notifies the subscribers.
    initialized = true;
    // Over a copy: a selector may change the list.
    const auto current = selectors;
    for (const auto& selector : current) {
        selector->PostInitialization(*this);
    }
    // Announces the start-up locale, including one selected before initialization, which
    // SetSelectedLocale stored without notifying.
    Notify();
    return true;
}

bool LocalizationSettings::SetSelectedLocale(const std::string& code) {
    const std::optional<Locale> locale = FindLocale(code);
    if (!locale) {
        Console::Warning("Localization: locale \"" + code + "\" is not offered");
        return false;
    }
    if (selectedLocale && selectedLocale->code == code) {
        return true;
    }
    selectedLocale = locale;
    if (initialized) {
        Notify();
    }
    return true;
}

LocalizationSettings::SubscriptionId LocalizationSettings::SubscribeSelectedLocaleChanged(
    LocaleChangedHandler handler) {
    // Ids start at 1 and count up, which leaves 0 free for LocalizedString to mean that it has no
    // subscription.
    const SubscriptionId id = nextSubscriptionId++;
    subscriptions.push_back({id, std::move(handler)});
    return id;
}

void LocalizationSettings::UnsubscribeSelectedLocaleChanged(SubscriptionId id) {
    std::erase_if(subscriptions, [id](const Subscription& subscription) { return subscription.id == id; });
}

void LocalizationSettings::Notify() {
    if (!selectedLocale) {
        return;
    }
    // The locale and the list are copied because a handler may change the selection or the
    // subscriptions, which would otherwise alter the reference or invalidate the loop.
    const Locale locale = *selectedLocale;
    const auto current = subscriptions;
    for (const Subscription& subscription : current) {
        // The copy may still hold a handler that an earlier one has just unsubscribed. Looking its
        // id up in the live list keeps it from being called after its removal.
        const bool stillSubscribed =
            std::any_of(subscriptions.begin(), subscriptions.end(),
                        [&subscription](const Subscription& s) { return s.id == subscription.id; });
        if (stillSubscribed) {
            subscription.handler(locale);
        }
    }
}

bool LocalizationSettings::LoadTable(const std::string& tableName) {
    const std::filesystem::path path = tablesFolder / (tableName + ".json");
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Console::Error("Localization: string table \"" + tableName + "\" not found at " + path.string());
        // Storing an empty table marks the name as tried, so GetLocalizedString does not open the
        // file and report the error on every lookup. A failed reload likewise replaces the texts
        // held before.
        tables.insert_or_assign(tableName, StringTable(tableName));
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    StringTable table(tableName);
    std::string error;
    if (!table.LoadFromJson(buffer.str(), error)) {
        Console::Error("Localization: string table " + path.string() + " is malformed: " + error);
        tables.insert_or_assign(tableName, StringTable(tableName));
        return false;
    }
    tables.insert_or_assign(tableName, std::move(table));
    return true;
}

void LocalizationSettings::SetTable(StringTable table) {
    // The name is copied out first because Name() refers into the table that is moved on the next
    // line.
    std::string name = table.Name();
    tables.insert_or_assign(std::move(name), std::move(table));
}

// The pointer stays valid while other tables are added, since std::map does not move its elements.
// Replacing the same table assigns in place, so the pointer then shows the new texts.
const StringTable* LocalizationSettings::FindTable(const std::string& tableName) const {
    const auto found = tables.find(tableName);
    return found == tables.end() ? nullptr : &found->second;
}

std::string LocalizationSettings::GetLocalizedString(const std::string& tableName, const std::string& key) {
    if (!selectedLocale) {
        return key;
    }
    if (tables.find(tableName) == tables.end()) {
        LoadTable(tableName);
    }
    const StringTable* table = FindTable(tableName);
    if (table != nullptr) {
        if (auto text = table->Find(selectedLocale->code, key)) {
            return *text;
        }
        // insert reports true just the first time a pair such as {"ru", "GameStrings/auth.title"}
        // goes in, which limits the warning to once per locale and key. It is issued even when the
        // fallback locale then supplies the text.
        if (reportedMissing.insert({selectedLocale->code, tableName + "/" + key}).second) {
            Console::Warning("Localization: no text for \"" + key + "\" of table \"" + tableName +
                             "\" in locale \"" + selectedLocale->code + "\"");
        }
        if (!fallbackLocaleCode.empty()) {
            if (auto text = table->Find(fallbackLocaleCode, key)) {
                return *text;
            }
        }
    }
    return key;
}

}  // namespace Engine::L10n

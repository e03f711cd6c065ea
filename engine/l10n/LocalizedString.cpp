/*
 * Ties one table key to any number of handlers through a single locale subscription. The first
 * handler attaches the object to its LocalizationSettings, each locale change reads the text once
 * and passes it to the handlers, and removing the last handler detaches it. localeSubscription is
 * 0 exactly while detached.
 */
#include "engine/l10n/LocalizedString.h"

#include "engine/l10n/LocalizationSettings.h"

#include <algorithm>

namespace Engine::L10n {

LocalizedString::LocalizedString(std::string tableName, std::string entryKey, LocalizationSettings* owner)
    : table(std::move(tableName)), key(std::move(entryKey)), settings(owner) {}

// The callback registered by Attach captures this, so it must be gone before the object is. The
// settings must still exist if handlers remain.
LocalizedString::~LocalizedString() {
    Detach();
}

// Handlers are left behind and localeSubscription stays 0, so the copy starts detached.
LocalizedString::LocalizedString(const LocalizedString& other)
    : table(other.table), key(other.key), settings(other.settings) {}

LocalizedString& LocalizedString::operator=(const LocalizedString& other) {
    if (this != &other) {
        table = other.table;
        key = other.key;
        if (settings != other.settings) {
            // Detach must run before settings changes, because it looks for the id in the settings
            // object that issued it.
            Detach();
            settings = other.settings;
            if (!handlers.empty()) {
                Attach();
            }
        }
        // Subscribers now follow the new key.
        if (!handlers.empty() && Settings().SelectedLocale()) {
            const std::string text = GetLocalizedString();
            const auto current = handlers;
            for (const Subscription& subscription : current) {
                subscription.handler(text);
            }
        }
    }
    return *this;
}

LocalizationSettings& LocalizedString::Settings() const {
    return settings != nullptr ? *settings : LocalizationSettings::Get();
}

std::string LocalizedString::GetLocalizedString() const {
    return Settings().GetLocalizedString(table, key);
}

LocalizedString::SubscriptionId LocalizedString::SubscribeStringChanged(Handler handler) {
    const SubscriptionId id = nextId++;
    handlers.push_back({id, handler});
    if (localeSubscription == 0) {
        Attach();
    }
    // Before initialization nothing is sent, even if a locale is already selected; the Notify at
    // the end of Initialize delivers the first text. The call uses the parameter, not the stored
    // copy, since the handler may subscribe others and make the vector reallocate.
    if (Settings().IsInitialized() && Settings().SelectedLocale()) {
        handler(GetLocalizedString());
    }
    return id;
}

void LocalizedString::UnsubscribeStringChanged(SubscriptionId id) {
    std::erase_if(handlers, [id](const Subscription& subscription) { return subscription.id == id; });
    if (handlers.empty()) {
        Detach();
    }
}

void LocalizedString::Attach() {
    // The locale passed in is ignored: the text is read from the settings, which already hold the
    // new selection.
    localeSubscription = Settings().SubscribeSelectedLocaleChanged([this](const Locale&) {
        const std::string text = GetLocalizedString();
        const auto current = handlers;
        for (const Subscription& subscription : current) {
            const bool still =
                std::any_of(handlers.begin(), handlers.end(),
                            [&subscription](const Subscription& s) { return s.id == subscription.id; });
            if (still) {
                subscription.handler(text);
            }
        }
    });
}

void LocalizedString::Detach() {
    // The test lets Detach run repeatedly, as when the last handler is removed and the object is
    // then destroyed.
    if (localeSubscription != 0) {
        Settings().UnsubscribeSelectedLocaleChanged(localeSubscription);
        localeSubscription = 0;
    }
}

}  // namespace Engine::L10n

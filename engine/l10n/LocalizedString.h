#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace Engine::L10n {

class LocalizationSettings;

// A key of a string table, read in the selected language. Copyable as a reference to the text; the
// subscriptions belong to the object and end with it. Main thread only.
class LocalizedString final {
public:
    using Handler = std::function<void(const std::string&)>;
    using SubscriptionId = std::size_t;

    // settings null means the process-wide LocalizationSettings::Get().
    LocalizedString(std::string tableName, std::string entryKey, LocalizationSettings* settings = nullptr);
    ~LocalizedString();
    LocalizedString(const LocalizedString& other);
    LocalizedString& operator=(const LocalizedString& other);

    const std::string& TableReference() const { return table; }
    const std::string& Key() const { return key; }

    // The text now: in the selected language, with the fallbacks of GetLocalizedString.
    std::string GetLocalizedString() const;

    // The handler receives the text as soon as a language is selected (at once when one already is)
    // and again after every change of the selected language.
    SubscriptionId SubscribeStringChanged(Handler handler);
    void UnsubscribeStringChanged(SubscriptionId id);

private:
    LocalizationSettings& Settings() const;
    void Attach();
    void Detach();

    std::string table;
    std::string key;
    LocalizationSettings* settings;
    struct Subscription {
        SubscriptionId id;
        Handler handler;
    };
    std::vector<Subscription> handlers;
    SubscriptionId nextId = 1;
    std::size_t localeSubscription = 0;
};

}  // namespace Engine::L10n

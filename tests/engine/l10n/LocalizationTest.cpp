/*
 * Checks which language is chosen at start, how texts are looked up in it and what subscribers
 * hear when it changes. Initialize() asks the selectors in the order they were added, then tries
 * the default locale and at last takes the first one offered, so selectors, default and folder
 * have to be set before it. The fixture's table folder offers "ru" first and "en" second, and the
 * expected results rest on that order. Selectors of one test write into one shared log, which
 * makes the order of their calls something to compare.
 */
#include "engine/l10n/LocalizationSettings.h"

#include "engine/core/Console.h"
#include "engine/l10n/LocaleSelectors.h"
#include "engine/l10n/LocalizedString.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace Engine::L10n {
namespace {

// Answers with a fixed code (or none) and records the calls it gets.
class ScriptedSelector final : public ILocaleSelector {
public:
    // The log is held by reference, so that several selectors add to the same list in the order
    // they are called.
    ScriptedSelector(std::optional<std::string> answerCode, std::vector<std::string>& callLog,
                     std::string selectorName)
        : answer(std::move(answerCode)), log(callLog), name(std::move(selectorName)) {}

    std::optional<Locale> GetStartupLocale(const std::vector<Locale>&) override {
        log.push_back(name + ".GetStartupLocale");
        // No answer hands the choice on to the next selector.
        if (!answer) {
            return std::nullopt;
        }
        // The code fills both fields; the tests compare the code alone.
        return Locale{*answer, *answer};
    }
    void PostInitialization(LocalizationSettings& settings) override {
        // Reads the selected locale without a check, so it can be called only after one was
        // chosen. Logging its code shows which one that was.
        log.push_back(name + ".PostInitialization:" + settings.SelectedLocale()->code);
    }

private:
    std::optional<std::string> answer;
    std::vector<std::string>& log;
    std::string name;
};

class Localization : public ::testing::Test {
protected:
    // Initialize() is left to the tests, which first add what they need.
    Localization() { settings.SetStringTablesFolder(L10N_FIXTURES); }
    LocalizationSettings settings;
    std::vector<std::string> log;
};

TEST_F(Localization, FirstSelectorWithAnAnswerDecidesAndAllArePostInitialized) {
    settings.AddStartupSelector(std::make_shared<ScriptedSelector>(std::nullopt, log, "none"));
    settings.AddStartupSelector(std::make_shared<ScriptedSelector>("ru", log, "ru"));
    settings.AddStartupSelector(std::make_shared<ScriptedSelector>("en", log, "en"));
    ASSERT_TRUE(settings.Initialize());

    // "none" gives no answer and "ru" decides, so "en" is not asked at all. PostInitialization
    // still reaches the three of them, each with "ru" already selected.
    EXPECT_EQ(settings.SelectedLocale()->code, "ru");
    EXPECT_EQ(log, (std::vector<std::string>{"none.GetStartupLocale", "ru.GetStartupLocale",
                                             "none.PostInitialization:ru", "ru.PostInitialization:ru",
                                             "en.PostInitialization:ru"}));
    // Locales come from the table when none were listed.
    ASSERT_EQ(settings.AvailableLocales().size(), 2u);
    EXPECT_EQ(settings.AvailableLocales()[1].code, "en");
}

TEST_F(Localization, AnswerThatIsNotOfferedIsPassedOverThenDefaultDecides) {
    settings.AddStartupSelector(std::make_shared<ScriptedSelector>("ko", log, "ko"));
    // "ko" is an answer, but the tables do not offer it. Choosing "en" also shows that the default
    // goes before the first offered locale, which would be "ru".
    settings.SetDefaultLocale("en");
    ASSERT_TRUE(settings.Initialize());
    EXPECT_EQ(settings.SelectedLocale()->code, "en");
}

TEST_F(Localization, WithoutSelectorsOrDefaultTheFirstOfferedLocaleIsSelected) {
    ASSERT_TRUE(settings.Initialize());
    EXPECT_EQ(settings.SelectedLocale()->code, "ru");
}

TEST_F(Localization, NothingOfferedFailsWithAnError) {
    // Replaces the folder set by the fixture. Without a table there are no locales to take from
    // it, and none were listed by hand.
    settings.SetStringTablesFolder("/nonexistent");
    ConsoleCapture capture;
    EXPECT_FALSE(settings.Initialize());
    EXPECT_TRUE(capture.Contains("GameStrings"));
    EXPECT_FALSE(settings.SelectedLocale());
}

TEST_F(Localization, LookupFallsBackToFallbackLocaleThenToTheKey) {
    settings.SetFallbackLocale("en");
    ASSERT_TRUE(settings.Initialize());
    // "ru" is selected here, being the first offered, and "en" is merely the fallback.
    EXPECT_EQ(settings.GetLocalizedString("GameStrings", "auth.title"), "Вход");
    ConsoleCapture capture;
    EXPECT_EQ(settings.GetLocalizedString("GameStrings", "auth.only_en"), "English only");
    EXPECT_EQ(settings.GetLocalizedString("GameStrings", "auth.nothing"), "auth.nothing");
    // The same miss a second time: the key comes back again, but the console hears of it once.
    EXPECT_EQ(settings.GetLocalizedString("GameStrings", "auth.nothing"), "auth.nothing");
    EXPECT_EQ(capture.Count("auth.nothing"), 1u);
}

TEST_F(Localization, MalformedTableIsReportedAndLookupsGiveTheKey) {
    ASSERT_TRUE(settings.Initialize());
    ConsoleCapture capture;
    EXPECT_FALSE(settings.LoadTable("Malformed"));
    EXPECT_TRUE(capture.Contains("Malformed.json is malformed"));
    // The failed load does not make later lookups fail; they answer with the key, as for a missing
    // text.
    EXPECT_EQ(settings.GetLocalizedString("Malformed", "auth.title"), "auth.title");
}

TEST_F(Localization, ChangeNotifiesSubscribersOnlyOnRealChanges) {
    ASSERT_TRUE(settings.Initialize());
    std::vector<std::string> heard;
    const auto id = settings.SubscribeSelectedLocaleChanged(
        [&heard](const Locale& locale) { heard.push_back(locale.code); });
    EXPECT_TRUE(settings.SetSelectedLocale("en"));
    // Selecting the current locale again counts as success but notifies nobody. "xx" is refused,
    // and "ru" comes after the unsubscribe, so one "en" is all that is heard.
    EXPECT_TRUE(settings.SetSelectedLocale("en"));
    ConsoleCapture capture;
    EXPECT_FALSE(settings.SetSelectedLocale("xx"));
    EXPECT_TRUE(capture.Contains("\"xx\""));
    settings.UnsubscribeSelectedLocaleChanged(id);
    settings.SetSelectedLocale("ru");
    EXPECT_EQ(heard, std::vector<std::string>{"en"});
}

TEST_F(Localization, LocalizedStringFollowsTheSelectedLanguage) {
    LocalizedString title("GameStrings", "auth.title", &settings);
    std::vector<std::string> texts;
    title.SubscribeStringChanged([&texts](const std::string& text) { texts.push_back(text); });
    EXPECT_TRUE(texts.empty());  // nothing selected yet

    // Initialize() itself sends the first text, as it selects "ru"; the change to "en" sends the
    // second.
    ASSERT_TRUE(settings.Initialize());
    settings.SetSelectedLocale("en");
    EXPECT_EQ(texts, (std::vector<std::string>{"Вход", "Sign in"}));

    // A late subscriber hears the current text at once.
    std::string late;
    title.SubscribeStringChanged([&late](const std::string& text) { late = text; });
    EXPECT_EQ(late, "Sign in");
    EXPECT_EQ(title.GetLocalizedString(), "Sign in");
}

TEST_F(Localization, DestroyedLocalizedStringStopsListening) {
    ASSERT_TRUE(settings.Initialize());
    int calls = 0;
    {
        LocalizedString guest("GameStrings", "auth.guest", &settings);
        // A locale is already selected, so subscribing calls back at once. That is the one call
        // counted below; the change to "en" after the block must not add another.
        guest.SubscribeStringChanged([&calls](const std::string&) { ++calls; });
    }
    settings.SetSelectedLocale("en");
    EXPECT_EQ(calls, 1);
}

TEST(SystemLocaleSelector, TakesTheLanguagePartOfSystemLocaleNames) {
    // The language is what stands before "_", "-" or ".", in lower case. "C" and "POSIX" name no
    // language and give an empty string.
    EXPECT_EQ(SystemLocaleSelector::LanguageOf("ru_RU.UTF-8"), "ru");
    EXPECT_EQ(SystemLocaleSelector::LanguageOf("pt-BR"), "pt");
    EXPECT_EQ(SystemLocaleSelector::LanguageOf("EN"), "en");
    EXPECT_EQ(SystemLocaleSelector::LanguageOf("C.UTF-8"), "");
    EXPECT_EQ(SystemLocaleSelector::LanguageOf("POSIX"), "");
}

TEST(SpecificLocaleSelector, ChoosesItsLocaleOnlyWhenOffered) {
    SpecificLocaleSelector selector("en");
    // The selector looks for its code in the list it is given: "en" is found beside "ru", but a
    // list of "ru" alone gets no answer.
    EXPECT_EQ(selector.GetStartupLocale({{"ru", "ru"}, {"en", "en"}})->code, "en");
    EXPECT_FALSE(selector.GetStartupLocale({{"ru", "ru"}}));
}

}  // namespace
}  // namespace Engine::L10n

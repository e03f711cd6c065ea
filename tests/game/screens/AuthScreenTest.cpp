/*
 * Drives the sign-in screen through its buttons and text fields and checks the calls that reach a
 * fake metaserver. A submit either fails the form check, leaving an error in the status line and
 * no call, or records a call and disables the submit buttons. The test then answers with Succeed
 * or Fail and steps a frame so that the screen can handle the reply. A success hides the screen
 * and raises OnAuthSuccess, which the fixture counts; a failure fills the status line of the panel
 * that sent the request.
 */
#include "engine/core/Console.h"
#include "engine/ui/Label.h"
#include "engine/ui/TextField.h"
#include "game/screens/Auth/AuthScreenController.h"
#include "tests/game/screens/ScreenFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ScreensTest {
namespace {

using Ui::Auth::AuthScreenController;

// Buttons that start a request, spread over the main, login and register panels. They are switched
// off and on together, so a request begun on one panel blocks the others as well.
const char* const SUBMIT_BUTTONS[] = {"btn-login-submit", "btn-guest", "btn-login-panel-submit",
                                      "btn-register-submit"};

class AuthScreen : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        screen = &MakeScreen<AuthScreenController>("AuthScreen");
        // The active flag is sampled inside the handler, because the order of hiding and raising
        // can no longer be told once both have happened.
        screen->OnAuthSuccess += [this] {
            ++successes;
            objectActiveAtSuccess = screen->gameObject().ActiveSelf();
        };
    }

    // Uses the fields on the main panel, so that panel has to be showing. A failed ASSERT here
    // leaves just this helper; the calling test carries on.
    void SubmitLogin(const std::string& email, const std::string& password) {
        ASSERT_TRUE(driver.Type("login-email", email)) << driver.LastError();
        ASSERT_TRUE(driver.Type("login-password", password)) << driver.LastError();
        ASSERT_TRUE(driver.Click("btn-login-submit")) << driver.LastError();
    }

    // Opens the register panel itself, so call it from the main panel. An empty username leaves
    // its field untouched instead of typing nothing into it.
    void SubmitRegistration(const std::string& email, const std::string& password,
                            const std::string& username) {
        ASSERT_TRUE(driver.Click("btn-register")) << driver.LastError();
        ASSERT_TRUE(driver.Type("register-email", email)) << driver.LastError();
        ASSERT_TRUE(driver.Type("register-password", password)) << driver.LastError();
        if (!username.empty()) {
            ASSERT_TRUE(driver.Type("register-username", username)) << driver.LastError();
        }
        ASSERT_TRUE(driver.Click("btn-register-submit")) << driver.LastError();
    }

    void ExpectSubmitButtonsEnabled(bool enabled) {
        for (const char* name : SUBMIT_BUTTONS) {
            EXPECT_EQ(driver.IsEnabled(name), enabled) << name;
        }
    }

    AuthScreenController* screen = nullptr;
    int successes = 0;
    // Starts as true so that a check for false also fails when the event was not raised at all.
    bool objectActiveAtSuccess = true;
};

TEST_F(AuthScreen, ShowsTheMainPanelWithTextsOfTheSelectedLanguage) {
    EXPECT_TRUE(driver.IsVisible("main-panel"));
    // The other panels are part of the tree from the start and are hidden by a class, so the test
    // looks for the class and not for a missing element.
    EXPECT_TRUE(driver.HasClass("login-panel", "hidden"));
    EXPECT_TRUE(driver.HasClass("register-panel", "hidden"));
    EXPECT_EQ(driver.Text("title"), "ТАЙГА");
    EXPECT_EQ(driver.Text("btn-login-submit"), "Войти");
    EXPECT_EQ(driver.Text("btn-guest"), "Играть как гость");
    EXPECT_EQ(driver.Find<Engine::Ui::TextField>("login-email")->Placeholder(), "Электронная почта");
    EXPECT_EQ(driver.Find<Engine::Ui::TextField>("register-username")->Placeholder(),
              "Имя игрока (необязательно)");
    EXPECT_TRUE(driver.Find<Engine::Ui::TextField>("login-password")->IsPasswordField());
    EXPECT_EQ(driver.Text("status"), "");
    ExpectSubmitButtonsEnabled(true);
}

// The two sent values are compared only when sent is true, so refused cases leave them empty.
struct LoginValidationCase {
    const char* name;
    const char* email;
    const char* password;
    bool sent;
    const char* sentEmail;
    const char* sentPassword;
};

class AuthScreenLoginValidation : public AuthScreen,
                                  public ::testing::WithParamInterface<LoginValidationCase> {};

TEST_P(AuthScreenLoginValidation, SendsOnlyAnEmailAndAPassword) {
    const LoginValidationCase& c = GetParam();
    SubmitLogin(c.email, c.password);
    if (c.sent) {
        // This has to be an ASSERT: the lines below index calls[0], which would be out of range if
        // nothing had been sent.
        ASSERT_EQ(metaserver->calls.size(), 1u);
        EXPECT_EQ(metaserver->calls[0].method, "login");
        EXPECT_EQ(metaserver->calls[0].email, c.sentEmail);
        EXPECT_EQ(metaserver->calls[0].password, c.sentPassword);
        EXPECT_EQ(driver.Text("status"), "Входим…");
        EXPECT_FALSE(driver.HasClass("status", "status-error"));
    } else {
        EXPECT_TRUE(metaserver->calls.empty());
        EXPECT_EQ(driver.Text("status"), "Введите почту и пароль");
        EXPECT_TRUE(driver.HasClass("status", "status-error"));
        ExpectSubmitButtonsEnabled(true);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AuthScreenLoginValidation,
                         ::testing::Values(LoginValidationCase{"EmptyEmail", "", "secret", false, "", ""},
                                           LoginValidationCase{"EmptyPassword", "a@b.c", "", false, "", ""},
                                           LoginValidationCase{"BlankEmail", "   ", "secret", false, "", ""},
                                           LoginValidationCase{"EmailTrimmedPasswordKept", "  a@b.c \u00a0",
                                                               "  pw  ", true, "a@b.c", "  pw  "},
                                           LoginValidationCase{"BlankPasswordIsAPassword", "a@b.c", "   ",
                                                               true, "a@b.c", "   "}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// A non-null error doubles as the expected status text. sentUsername matters only when error is
// null.
struct RegisterValidationCase {
    const char* name;
    const char* email;
    const char* password;
    const char* username;
    const char* error;  // null: sent
    const char* sentUsername;
};

class AuthScreenRegisterValidation : public AuthScreen,
                                     public ::testing::WithParamInterface<RegisterValidationCase> {};

TEST_P(AuthScreenRegisterValidation, ChecksTheFormBeforeSending) {
    const RegisterValidationCase& c = GetParam();
    SubmitRegistration(c.email, c.password, c.username);
    if (c.error == nullptr) {
        ASSERT_EQ(metaserver->calls.size(), 1u);
        EXPECT_EQ(metaserver->calls[0].method, "register");
        EXPECT_EQ(metaserver->calls[0].password, c.password);
        EXPECT_EQ(metaserver->calls[0].username, c.sentUsername);
        EXPECT_EQ(driver.Text("register-status"), "Создаём аккаунт…");
        EXPECT_FALSE(driver.HasClass("register-status", "status-error"));
    } else {
        EXPECT_TRUE(metaserver->calls.empty());
        EXPECT_EQ(driver.Text("register-status"), c.error);
        EXPECT_TRUE(driver.HasClass("register-status", "status-error"));
        ExpectSubmitButtonsEnabled(true);
    }
}

// The password limit is six, counted without trimming: "12345" is refused, while "123456" and six
// blanks pass. Missing fields give the same message as on the login form, even though an empty
// password is also too short. The username is optional and trimmed, so "  Лис " is sent as "Лис"
// and a blank one as an empty string.
INSTANTIATE_TEST_SUITE_P(
    Cases, AuthScreenRegisterValidation,
    ::testing::Values(RegisterValidationCase{"EmptyEmail", "", "secret1", "", "Введите почту и пароль", ""},
                      RegisterValidationCase{"EmptyPassword", "a@b.c", "", "", "Введите почту и пароль", ""},
                      RegisterValidationCase{"FiveCharacters", "a@b.c", "12345", "",
                                             "Пароль должен быть не короче 6 символов", ""},
                      RegisterValidationCase{"SixCharacters", "a@b.c", "123456", "", nullptr, ""},
                      RegisterValidationCase{"SixBlanks", "a@b.c", "      ", "", nullptr, ""},
                      // Five code points of which one lies beyond the basic plane: six UTF-16 units.
                      RegisterValidationCase{"CountsUtf16Units", "a@b.c", "ab🌲cd", "", nullptr, ""},
                      RegisterValidationCase{"UsernameTrimmed", "a@b.c", "123456", "  Лис ", nullptr, "Лис"},
                      RegisterValidationCase{"BlankUsernameIsNone", "a@b.c", "123456", "   ", nullptr, ""}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(AuthScreen, DisablesTheSubmitButtonsWhileARequestIsInFlight) {
    SubmitLogin("a@b.c", "secret");
    ExpectSubmitButtonsEnabled(false);
    // Moving between panels stays possible during a request, which is how a reply can arrive after
    // the player has left the panel that asked for it.
    EXPECT_TRUE(driver.IsEnabled("btn-register-back"));
    EXPECT_TRUE(driver.IsEnabled("btn-login-back"));
    EXPECT_TRUE(driver.IsEnabled("btn-register"));

    // A second press while the first is in flight reaches nothing.
    driver.Click("btn-login-submit");
    // The results of these clicks are not checked; what counts is that the number of calls stays
    // at one.
    driver.Click("btn-guest");
    EXPECT_EQ(metaserver->calls.size(), 1u);
}

// An empty serverError stands for a failure that brings no message, for which the screen must show
// its own localized text.
struct FailureCase {
    const char* name;
    const char* serverError;
    const char* shown;
};

class AuthScreenFailure : public AuthScreen, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(AuthScreenFailure, ShowsTheServerErrorOrTheLocalizedFallbackAndAllowsAnotherAttempt) {
    SubmitLogin("a@b.c", "secret");
    metaserver->Fail(GetParam().serverError);
    // The reply is handled on a frame, so the status still shows the request in progress until
    // this step.
    harness.Step();

    EXPECT_EQ(driver.Text("status"), GetParam().shown);
    EXPECT_TRUE(driver.HasClass("status", "status-error"));
    ExpectSubmitButtonsEnabled(true);
    EXPECT_EQ(successes, 0);

    // Nothing is typed again. The fields must have kept their contents through the failure, or the
    // form check would refuse this click and the second call would not appear. The new attempt
    // must also clear the error style left by the first.
    ASSERT_TRUE(driver.Click("btn-login-submit"));
    EXPECT_EQ(metaserver->calls.size(), 2u);
    EXPECT_EQ(driver.Text("status"), "Входим…");
    EXPECT_FALSE(driver.HasClass("status", "status-error"));
}

INSTANTIATE_TEST_SUITE_P(Cases, AuthScreenFailure,
                         ::testing::Values(FailureCase{"ServerMessage", "Неверный пароль", "Неверный пароль"},
                                           FailureCase{"NoMessage", "",
                                                       "Не удалось войти. Проверьте почту и пароль"}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(AuthScreen, SuccessHidesTheScreenBeforeRaisingTheEvent) {
    Engine::ConsoleCapture console;
    SubmitLogin("a@b.c", "secret");
    metaserver->Succeed("token-1", "42");
    harness.Step();

    EXPECT_EQ(successes, 1);
    EXPECT_FALSE(objectActiveAtSuccess);
    // Passes if the panel has left the tree or is still there but not visible. Existence is tested
    // first, so visibility is asked only of an element that can be found.
    EXPECT_FALSE(driver.Exists("main-panel") && driver.IsVisible("main-panel"));
    EXPECT_TRUE(console.Contains("Login successful (userId=42)"));
}

TEST_F(AuthScreen, AReplyWithoutATokenDoesNotSignThePlayerIn) {
    SubmitLogin("a@b.c", "secret");
    // The call itself succeeds but brings an empty token. The screen must treat that as a failed
    // login, with the same fallback text as a failure without a message, and must stay open for
    // another try.
    metaserver->Succeed("", "");
    harness.Step();

    EXPECT_EQ(successes, 0);
    EXPECT_TRUE(screen->gameObject().ActiveSelf());
    EXPECT_EQ(driver.Text("status"), "Не удалось войти. Проверьте почту и пароль");
    EXPECT_TRUE(driver.HasClass("status", "status-error"));
    ExpectSubmitButtonsEnabled(true);
}

TEST_F(AuthScreen, GuestEntryNeedsNoInput) {
    Engine::ConsoleCapture console;
    ASSERT_TRUE(driver.Click("btn-guest"));
    ASSERT_EQ(metaserver->calls.size(), 1u);
    EXPECT_EQ(metaserver->calls[0].method, "guest");
    EXPECT_EQ(driver.Text("status"), "Запускаем игру…");
    // The login and register buttons are blocked by a guest request too, not just the guest
    // button.
    ExpectSubmitButtonsEnabled(false);

    metaserver->Succeed("guest-token", "7");
    harness.Step();
    EXPECT_EQ(successes, 1);
    EXPECT_TRUE(console.Contains("Guest login successful (userId=7)"));
}

TEST_F(AuthScreen, GuestFailureUsesItsOwnFallback) {
    ASSERT_TRUE(driver.Click("btn-guest"));
    // With no server message the guest path must pick its own text, which differs from the login
    // fallback because there are no credentials to check.
    metaserver->Fail("", 0);
    harness.Step();
    EXPECT_EQ(driver.Text("status"), "Не удалось войти как гость. Попробуйте ещё раз");
    EXPECT_TRUE(driver.HasClass("status", "status-error"));
    ExpectSubmitButtonsEnabled(true);
}

TEST_F(AuthScreen, RegistrationSuccessRaisesTheEvent) {
    Engine::ConsoleCapture console;
    // Going through the full form also shows that registration ends in the same event as the other
    // two ways in, so listeners need not tell them apart.
    SubmitRegistration("new@b.c", "secret1", "Лис");
    metaserver->Succeed("token-2", "99");
    harness.Step();
    EXPECT_EQ(successes, 1);
    EXPECT_TRUE(console.Contains("Registration successful (userId=99)"));
}

TEST_F(AuthScreen, TheOutcomeGoesToThePanelThatStartedTheRequest) {
    SubmitRegistration("new@b.c", "secret1", "");
    // Leaves the register panel while its request is still in flight, so the reply arrives with
    // the main panel showing. The error must still go to register-status, and the main status line
    // must stay empty.
    ASSERT_TRUE(driver.Click("btn-register-back"));
    EXPECT_TRUE(driver.IsVisible("main-panel"));

    metaserver->Fail("Почта уже занята", 409);
    harness.Step();
    EXPECT_EQ(driver.Find<Engine::Ui::Label>("register-status")->Text(), "Почта уже занята");
    EXPECT_TRUE(driver.HasClass("register-status", "status-error"));
    EXPECT_EQ(driver.Text("status"), "");
    ExpectSubmitButtonsEnabled(true);

    // Coming back to the register panel starts with a clean status line.
    ASSERT_TRUE(driver.Click("btn-register"));
    EXPECT_EQ(driver.Find<Engine::Ui::Label>("register-status")->Text(), "");
    EXPECT_FALSE(driver.HasClass("register-status", "status-error"));
}

TEST_F(AuthScreen, TheRegisterLinkOpensTheRegisterPanelWithTheEmailFocused) {
    ASSERT_TRUE(driver.Click("btn-register"));
    EXPECT_TRUE(driver.IsVisible("register-panel"));
    EXPECT_TRUE(driver.HasClass("main-panel", "hidden"));
    EXPECT_TRUE(driver.Find("register-email")->IsFocused());
    // Typed text goes to whichever element has the focus, so finding it in the e-mail field
    // confirms that input really lands there.
    driver.TypeText("x@y.z");
    EXPECT_EQ(driver.Text("register-email"), "x@y.z");
}

// Depends on the focus order e-mail, password, submit button. An element placed between them that
// takes the focus would break this test, as would a button that ignores Return.
TEST_F(AuthScreen, SignsInWithTheKeyboardAlone) {
    ASSERT_TRUE(driver.Type("login-email", "a@b.c"));
    driver.PressKey(Engine::Render::Key::Tab);
    ASSERT_TRUE(driver.Find("login-password")->IsFocused());
    driver.TypeText("secret");
    driver.PressKey(Engine::Render::Key::Tab);
    ASSERT_TRUE(driver.Find("btn-login-submit")->IsFocused());
    driver.PressKey(Engine::Render::Key::Return);

    ASSERT_EQ(metaserver->calls.size(), 1u);
    EXPECT_EQ(metaserver->calls[0].email, "a@b.c");
    EXPECT_EQ(metaserver->calls[0].password, "secret");
}

TEST_F(AuthScreen, AReplyAfterTheScreenIsGoneTouchesNothing) {
    SubmitLogin("a@b.c", "secret");
    Engine::Scene::Object::Destroy(screen->gameObject());
    // Lets the destruction take effect, so the reply below meets a screen that is gone and not one
    // merely marked for removal.
    harness.Step();
    metaserver->Succeed();
    harness.Step();
    EXPECT_EQ(successes, 0);
}

// Labels and placeholders are bound to the locale and follow it at once. A status is written as
// finished text when something happens, so it keeps the old language until the next submit writes
// it again.
TEST_F(AuthScreen, ALanguageChangeUpdatesBoundTextsButNotAShownStatus) {
    SubmitLogin("", "");
    ASSERT_EQ(driver.Text("status"), "Введите почту и пароль");

    Engine::L10n::LocalizationSettings::Get().SetSelectedLocale("en");
    EXPECT_EQ(driver.Text("title"), "TAIGA");
    EXPECT_EQ(driver.Text("btn-login-submit"), "Sign in");
    EXPECT_EQ(driver.Text("btn-register-back"), "Back");
    EXPECT_EQ(driver.Find<Engine::Ui::TextField>("login-password")->Placeholder(), "Password");
    EXPECT_EQ(driver.Text("status"), "Введите почту и пароль");

    SubmitLogin("", "");
    EXPECT_EQ(driver.Text("status"), "Enter your e-mail and password");
}

TEST_F(AuthScreen, EachActivationRebuildsAndBindsOnlyTheNewTree) {
    // Held across the rebuild so that the old label can still be read after its tree has been
    // replaced.
    auto oldTitle = driver.Find<Engine::Ui::Label>("title");
    // Moves off the main panel first; otherwise finding it visible after the rebuild would not
    // show that the screen starts over.
    ASSERT_TRUE(driver.Click("btn-register"));
    screen->gameObject().SetActive(false);
    screen->gameObject().SetActive(true);

    auto newTitle = driver.Find<Engine::Ui::Label>("title");
    ASSERT_NE(newTitle, oldTitle);
    EXPECT_TRUE(driver.IsVisible("main-panel"));
    EXPECT_TRUE(driver.HasClass("register-panel", "hidden"));

    Engine::L10n::LocalizationSettings::Get().SetSelectedLocale("en");
    EXPECT_EQ(newTitle->Text(), "TAIGA");
    // The dropped tree is no longer written to.
    EXPECT_EQ(oldTitle->Text(), "ТАЙГА");
}

}  // namespace
}  // namespace ScreensTest

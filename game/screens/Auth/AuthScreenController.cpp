/*
 * Runs the sign-in screen, with its main, login and register panels. Bind finds the elements
 * first, because the click handlers, texts and panel switching all use the pointers found. Login,
 * registration and guest entry then follow one course: check the input and the service, disable
 * the submitting buttons, show a progress text and await the metaserver. Success hides the screen
 * and raises OnAuthSuccess; failure shows an error and enables the buttons again. An element the
 * markup lacks is null, and the code here skips it or reads it as empty.
 */
#include "game/screens/Auth/AuthScreenController.h"

#include "engine/di/Container.h"
#include "engine/render/Fonts.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/TextField.h"
#include "game/backend/Interfaces/IMetaserverService.h"
#include "game/backend/Interfaces/IThemeService.h"
#include "game/backend/Interfaces/MetaserverResponse.h"
#include "game/core/Logging/Logger.h"
#include "game/screens/Common/WhiteSpace.h"

#include <utility>

namespace Ui::Auth {

namespace {

constexpr const char* TABLE = "GameStrings";

// Ties a key to the one string table of this screen, so the constructor has to name only keys.
Engine::L10n::LocalizedString Text(const char* key) {
    return Engine::L10n::LocalizedString(TABLE, key);
}

// For log lines only: a missing user id becomes an empty string, so logging a sign-in never
// depends on having one.
std::string UserIdText(const Interfaces::IMetaserverService& service) {
    return service.UserId().value_or(std::string());
}

}  // namespace

// Only pairs each text with its key. The wording is fetched later, through BindLocalizedText for
// the fixed texts and GetLocalizedString for the status lines.
AuthScreenController::AuthScreenController()
    : ScreenController(ScreenDef{TAG, "AuthScreen", PanelSettingsRule::Required, MissingMarkupLine::Long,
                                 BindingTime::AtOnce}),
      lsTitle(Text("auth.title")),
      lsSubtitle(Text("auth.subtitle")),
      lsLogin(Text("auth.login")),
      lsRegister(Text("auth.register")),
      lsGuest(Text("auth.guest")),
      lsSignIn(Text("auth.sign_in")),
      lsCreateAccount(Text("auth.create_account")),
      lsBack(Text("auth.back")),
      lsEmail(Text("auth.email")),
      lsPassword(Text("auth.password")),
      lsUsername(Text("auth.username")),
      lsLoggingIn(Text("auth.logging_in")),
      lsRegistering(Text("auth.registering")),
      lsStarting(Text("auth.starting")),
      lsFillEmailPass(Text("auth.fill_email_password")),
      lsPasswordMin(Text("auth.password_min")),
      lsLoginFailed(Text("auth.login_failed")),
      lsRegisterFailed(Text("auth.register_failed")),
      lsGuestFailed(Text("auth.guest_failed")) {}

// Both services are optional. Without the metaserver the screen still opens, and each sign-in
// attempt ends in its own failure text.
void AuthScreenController::Inject(Engine::Di::Container& container) {
    metaserverService = container.TryResolve<Interfaces::IMetaserverService>();
    themeService = container.TryResolve<Interfaces::IThemeService>();
}

void AuthScreenController::Show() {
    gameObject().SetActive(true);
}

// Handlers get no arguments and run after the screen has been deactivated; see HandleAuthSuccess.
void AuthScreenController::SubscribeAuthSuccess(std::function<void()> handler) {
    OnAuthSuccess.Subscribe(std::move(handler));
}

// The lookup has to come first, since every later step works on the pointers it stores. The main
// panel is shown last, which also settles which panels are hidden whatever classes the markup
// starts with.
void AuthScreenController::Bind() {
    LookUpElements();
    SetThemedBackground(authBg, themeService.get(), "auth");
    BindButtons();
    BindLocalizedStrings();
    ShowMainPanel();
}

// The main panel and the login panel each have their own email field, password field and status
// line, so the similar names are not interchangeable: loginEmail goes with statusLabel,
// loginEmailPanel with loginStatusLabel.
void AuthScreenController::LookUpElements() {
    using Engine::Ui::Button;
    using Engine::Ui::Label;
    using Engine::Ui::TextField;
    using Engine::Ui::VisualElement;
    mainPanel = Find<VisualElement>("main-panel");
    loginPanel = Find<VisualElement>("login-panel");
    registerPanel = Find<VisualElement>("register-panel");
    authBg = Find<VisualElement>("auth-bg");
    btnLoginSubmit = Find<Button>("btn-login-submit");
    btnGuest = Find<Button>("btn-guest");
    // This link is a Label in the markup, unlike the other clickable elements, so it has to be
    // looked up as one.
    btnRegisterLink = Find<Label>("btn-register");
    loginEmail = Find<TextField>("login-email");
    loginPassword = Find<TextField>("login-password");
    btnLoginPanelSubmit = Find<Button>("btn-login-panel-submit");
    btnLoginBack = Find<Button>("btn-login-back");
    loginEmailPanel = Find<TextField>("login-email-panel");
    loginPasswordPanel = Find<TextField>("login-password-panel");
    btnRegisterSubmit = Find<Button>("btn-register-submit");
    btnRegisterBack = Find<Button>("btn-register-back");
    registerEmail = Find<TextField>("register-email");
    registerPassword = Find<TextField>("register-password");
    registerUsername = Find<TextField>("register-username");
    titleLabel = Find<Label>("title");
    subtitleLabel = Find<Label>("subtitle");
    loginTitleLabel = Find<Label>("login-title");
    registerTitleLabel = Find<Label>("register-title");
    statusLabel = Find<Label>("status");
    loginStatusLabel = Find<Label>("login-status");
    registerStatusLabel = Find<Label>("register-status");

    // The screen works without any of them (each use is skipped), but markup that lacks one of these
    // cannot offer the sign-in it is for, which deserves a line.
    const std::pair<const char*, bool> required[] = {
        {"main-panel", mainPanel != nullptr},
        {"login-panel", loginPanel != nullptr},
        {"register-panel", registerPanel != nullptr},
        {"btn-login-submit", btnLoginSubmit != nullptr},
        {"btn-guest", btnGuest != nullptr},
        {"login-email", loginEmail != nullptr},
        {"login-password", loginPassword != nullptr},
        {"btn-register-submit", btnRegisterSubmit != nullptr},
        {"btn-register-back", btnRegisterBack != nullptr},
        {"register-email", registerEmail != nullptr},
        {"register-password", registerPassword != nullptr},
        {"register-username", registerUsername != nullptr},
    };
    // Goes through the whole list instead of stopping at the first gap, so one run reports every
    // missing name.
    for (const auto& [name, found] : required) {
        if (!found) {
            ReportMissing(name);
        }
    }
}

void AuthScreenController::BindButtons() {
    // Both login forms share OnLoginSubmit and differ only in the fields they read and the line
    // they report to. The handler reads the members when clicked and passes the pointers by value,
    // as the coroutine goes on after the handler has returned.
    BindClick(btnLoginSubmit, [this] {
        Engine::Async::Forget(OnLoginSubmit(loginEmail, loginPassword, statusLabel), "AuthScreen login");
    });
    BindClick(btnGuest, [this] { Engine::Async::Forget(OnGuestClicked(), "AuthScreen guest entry"); });
    BindClick(btnRegisterLink, [this] { ShowRegisterPanel(); });
    BindClick(btnLoginPanelSubmit, [this] {
        Engine::Async::Forget(OnLoginSubmit(loginEmailPanel, loginPasswordPanel, loginStatusLabel),
                              "AuthScreen login");
    });
    BindClick(btnLoginBack, [this] { ShowMainPanel(); });
    BindClick(btnRegisterSubmit,
              [this] { Engine::Async::Forget(OnRegisterSubmit(), "AuthScreen registration"); });
    BindClick(btnRegisterBack, [this] { ShowMainPanel(); });
}

// One string may serve several elements: lsEmail labels the email fields of all three forms, and
// lsBack both back buttons.
void AuthScreenController::BindLocalizedStrings() {
    BindLocalizedText(lsTitle, titleLabel);
    BindLocalizedText(lsSubtitle, subtitleLabel);
    BindLocalizedText(lsLogin, loginTitleLabel);
    BindLocalizedText(lsRegister, registerTitleLabel);
    BindLocalizedText(lsGuest, btnGuest);
    BindLocalizedText(lsSignIn, btnLoginSubmit);
    BindLocalizedText(lsCreateAccount, btnRegisterSubmit);
    BindLocalizedText(lsBack, btnRegisterBack);
    BindLocalizedText(lsBack, btnLoginBack);
    BindLocalizedText(lsEmail, loginEmail);
    BindLocalizedText(lsEmail, loginEmailPanel);
    BindLocalizedText(lsEmail, registerEmail);
    BindLocalizedText(lsPassword, loginPassword);
    BindLocalizedText(lsPassword, loginPasswordPanel);
    BindLocalizedText(lsPassword, registerPassword);
    BindLocalizedText(lsUsername, registerUsername);
}

// The starting panel and the target of both back buttons. Clearing the status keeps an old error
// from greeting a returning player; typed field values are left as they are.
void AuthScreenController::ShowMainPanel() {
    SetPanel(mainPanel);
    ClearStatus(statusLabel);
}

void AuthScreenController::ShowRegisterPanel() {
    SetPanel(registerPanel);
    ClearStatus(registerStatusLabel);
    // Focus is requested after SetPanel, when the field's panel is no longer hidden.
    if (registerEmail) {
        registerEmail->Focus();
    }
}

// Shows one panel by hiding the others: with registerPanel active, the main and login panels get
// HIDDEN_CLASS and the register panel loses it. If the active panel is null because the markup
// lacks it, every panel that was found ends up hidden.
void AuthScreenController::SetPanel(const std::shared_ptr<Engine::Ui::VisualElement>& active) {
    for (const auto& panel : {mainPanel, loginPanel, registerPanel}) {
        if (panel) {
            panel->EnableInClassList(HIDDEN_CLASS, panel != active);
        }
    }
}

void AuthScreenController::ClearStatus(const LabelPtr& label) {
    if (label) {
        label->SetText({});
        // The class goes together with the text, so an empty line does not keep the error style.
        label->RemoveFromClassList(STATUS_ERROR_CLASS);
    }
}

// Covers the submitting buttons of all panels at once, so a second request cannot be started from
// another panel while one is pending. The back buttons and the register link stay usable, so the
// player may change panels during a request.
void AuthScreenController::SetInteractable(bool interactable) {
    for (const auto& button : {btnLoginSubmit, btnGuest, btnLoginPanelSubmit, btnRegisterSubmit}) {
        if (button) {
            button->SetEnabled(interactable);
        }
    }
}

// The text is fetched once, at the call. Setting the error class both ways matters: a progress
// text shown after a failure must lose the error style.
void AuthScreenController::ShowLocalizedStatus(const LabelPtr& label, const Engine::L10n::LocalizedString& ls,
                                               bool isError) {
    if (label) {
        label->SetText(ls.GetLocalizedString());
        label->EnableInClassList(STATUS_ERROR_CLASS, isError);
    }
}

// The server's own message wins and is shown as received; the localized fallback appears only when
// that message is empty. Callers that never reached the server pass an empty one to get the
// fallback.
void AuthScreenController::ShowStatus(const LabelPtr& label, const std::string& serverError,
                                      const Engine::L10n::LocalizedString& fallback, bool isError) {
    if (label) {
        label->SetText(serverError.empty() ? fallback.GetLocalizedString() : serverError);
        label->EnableInClassList(STATUS_ERROR_CLASS, isError);
    }
}

// A sign-in counts only when the request succeeded and the client is authenticated afterwards.
// Callers must have checked metaserverService for null, as it is used here without a test.
bool AuthScreenController::IsSignedIn(const Interfaces::MetaserverResponse& response) const {
    if (!response.Success) {
        return false;
    }
    if (!metaserverService->IsAuthenticated()) {
        Logging::Logger::Warning("Сервер подтвердил вход, но токен не получен: вход не выполнен", TAG);
        return false;
    }
    return true;
}

// The screen is deactivated before the handlers run, so a handler that calls Show has the last
// word and the screen stays visible.
void AuthScreenController::HandleAuthSuccess() {
    gameObject().SetActive(false);
    OnAuthSuccess.Invoke();
}

Engine::Async::Task<void> AuthScreenController::OnLoginSubmit(FieldPtr emailField, FieldPtr passwordField,
                                                              LabelPtr statusLbl) {
    const std::string email = TrimWhiteSpace(emailField ? emailField->Value() : std::string());
    const std::string password = passwordField ? passwordField->Value() : std::string();
    if (email.empty() || password.empty()) {
        ShowLocalizedStatus(statusLbl, lsFillEmailPass, true);
        co_return;
    }
    if (!metaserverService) {
        Logging::Logger::Error("MetaserverService не инжектирован, вход невозможен", TAG);
        ShowStatus(statusLbl, {}, lsLoginFailed, true);
        co_return;
    }
    // The buttons are disabled only once all the early returns are behind, so none of those has to
    // enable them again.
    SetInteractable(false);
    ShowLocalizedStatus(statusLbl, lsLoggingIn, false);
    // The email and the password are locals of the coroutine and so stay valid until the request
    // completes.
    const Interfaces::MetaserverResponse response = co_await metaserverService->LoginAsync(email, password);
    if (IsSignedIn(response)) {
        Logging::Logger::Info("Login successful (userId=" + UserIdText(*metaserverService) + ")", TAG);
        HandleAuthSuccess();
        co_return;
    }
    // Reached both by a refused login and by an accepted one that left no authentication; the
    // latter shows the fallback unless the reply carries an error text.
    ShowStatus(statusLbl, response.Error.value_or(std::string()), lsLoginFailed, true);
    SetInteractable(true);
}

// Follows the course of OnLoginSubmit with two differences: the password has a minimum length, and
// a user name may be given but is not required.
Engine::Async::Task<void> AuthScreenController::OnRegisterSubmit() {
    const std::string email = TrimWhiteSpace(registerEmail ? registerEmail->Value() : std::string());
    const std::string password = registerPassword ? registerPassword->Value() : std::string();
    const std::string username = TrimWhiteSpace(registerUsername ? registerUsername->Value() : std::string());
    // The statuses go to the line of the register panel as it was when the request started.
    const LabelPtr statusLbl = registerStatusLabel;
    // Checked before the length, so an empty password asks for the missing values instead of
    // complaining that it is too short.
    if (email.empty() || password.empty()) {
        ShowLocalizedStatus(statusLbl, lsFillEmailPass, true);
        co_return;
    }
    // The length is counted in UTF-16 units, not in bytes: six Cyrillic letters are 12 bytes in
    // UTF-8 but count as 6, while an emoji outside the basic plane counts as 2. OnLoginSubmit has
    // no such check and leaves the judgement to the server.
    if (Engine::Render::Utf8::Utf16Length(password) < MIN_PASSWORD_LENGTH) {
        ShowLocalizedStatus(statusLbl, lsPasswordMin, true);
        co_return;
    }
    if (!metaserverService) {
        Logging::Logger::Error("MetaserverService не инжектирован, регистрация невозможна", TAG);
        ShowStatus(statusLbl, {}, lsRegisterFailed, true);
        co_return;
    }
    SetInteractable(false);
    ShowLocalizedStatus(statusLbl, lsRegistering, false);
    // An empty user name is sent as none: the client leaves it out of the request.
    const Interfaces::MetaserverResponse response =
        co_await metaserverService->RegisterAsync(email, password, username);
    if (IsSignedIn(response)) {
        Logging::Logger::Info("Registration successful (userId=" + UserIdText(*metaserverService) + ")", TAG);
        HandleAuthSuccess();
        co_return;
    }
    ShowStatus(statusLbl, response.Error.value_or(std::string()), lsRegisterFailed, true);
    SetInteractable(true);
}

// Needs no input, so the service is the only precondition. Progress and errors go to the main
// panel's status line, held in a local across the request.
Engine::Async::Task<void> AuthScreenController::OnGuestClicked() {
    const LabelPtr statusLbl = statusLabel;
    if (!metaserverService) {
        Logging::Logger::Error("MetaserverService не инжектирован, гостевой вход невозможен", TAG);
        ShowStatus(statusLbl, {}, lsGuestFailed, true);
        co_return;
    }
    SetInteractable(false);
    ShowLocalizedStatus(statusLbl, lsStarting, false);
    const Interfaces::MetaserverResponse response = co_await metaserverService->GuestAsync();
    if (IsSignedIn(response)) {
        Logging::Logger::Info("Guest login successful (userId=" + UserIdText(*metaserverService) + ")", TAG);
        HandleAuthSuccess();
        co_return;
    }
    ShowStatus(statusLbl, response.Error.value_or(std::string()), lsGuestFailed, true);
    // Enabled again only after a failure, so the player can retry or choose another way to sign
    // in.
    SetInteractable(true);
}

}  // namespace Ui::Auth

#pragma once
#include "engine/async/Task.h"
#include "engine/l10n/LocalizedString.h"
#include "engine/ui/Action.h"
#include "game/screens/Common/ScreenController.h"
#include "game/screens/interfaces/IAuthScreen.h"

#include <functional>
#include <memory>
#include <string>

namespace Engine::Ui {
class Button;
class Label;
class TextField;
class VisualElement;
}  // namespace Engine::Ui

namespace Interfaces {
class IMetaserverService;
class IThemeService;
struct MetaserverResponse;
}  // namespace Interfaces

namespace Ui::Auth {

// The sign-in screen of the main menu: e-mail and password, registration, or guest entry through the
// metaserver client. Three panels (main, login, register), one shown at a time. While a request is in
// flight the four submit buttons are disabled; a failure shows the server's message or a localized
// fallback with the class "status-error" and enables them again; a success hides the screen's object
// and then raises OnAuthSuccess. Main thread only.
class AuthScreenController final : public ScreenController, public IAuthScreen {
public:
    static constexpr const char* TAG = "AuthScreen";
    static constexpr const char* STATUS_ERROR_CLASS = "status-error";
    static constexpr const char* HIDDEN_CLASS = "hidden";
    // The shortest registration password, in UTF-16 code units.
    static constexpr std::size_t MIN_PASSWORD_LENGTH = 6;

    AuthScreenController();

    // Raised once per successful sign-in, registration or guest entry, after the screen's object has
    // been deactivated.
    Engine::Ui::Action<> OnAuthSuccess;

    void Inject(Engine::Di::Container& container) override;
    void Show() override;
    void SubscribeAuthSuccess(std::function<void()> handler) override;

    void ShowMainPanel();
    void ShowRegisterPanel();

protected:
    void Bind() override;

private:
    using LabelPtr = std::shared_ptr<Engine::Ui::Label>;
    using FieldPtr = std::shared_ptr<Engine::Ui::TextField>;

    void LookUpElements();
    void BindButtons();
    void BindLocalizedStrings();

    Engine::Async::Task<void> OnLoginSubmit(FieldPtr emailField, FieldPtr passwordField, LabelPtr statusLbl);
    Engine::Async::Task<void> OnRegisterSubmit();
    Engine::Async::Task<void> OnGuestClicked();
    // The reply counts as signed in only when it succeeded and the client now holds a token.
    bool IsSignedIn(const Interfaces::MetaserverResponse& response) const;

    void SetPanel(const std::shared_ptr<Engine::Ui::VisualElement>& active);
    static void ClearStatus(const LabelPtr& label);
    void SetInteractable(bool interactable);
    static void ShowLocalizedStatus(const LabelPtr& label, const Engine::L10n::LocalizedString& ls,
                                    bool isError);
    static void ShowStatus(const LabelPtr& label, const std::string& serverError,
                           const Engine::L10n::LocalizedString& fallback, bool isError);
    void HandleAuthSuccess();

    std::shared_ptr<Interfaces::IMetaserverService> metaserverService;
    std::shared_ptr<Interfaces::IThemeService> themeService;

    std::shared_ptr<Engine::Ui::VisualElement> mainPanel;
    std::shared_ptr<Engine::Ui::VisualElement> loginPanel;
    std::shared_ptr<Engine::Ui::VisualElement> registerPanel;
    std::shared_ptr<Engine::Ui::VisualElement> authBg;
    std::shared_ptr<Engine::Ui::Button> btnLoginSubmit;
    std::shared_ptr<Engine::Ui::Button> btnGuest;
    LabelPtr btnRegisterLink;
    FieldPtr loginEmail;
    FieldPtr loginPassword;
    std::shared_ptr<Engine::Ui::Button> btnLoginPanelSubmit;
    std::shared_ptr<Engine::Ui::Button> btnLoginBack;
    FieldPtr loginEmailPanel;
    FieldPtr loginPasswordPanel;
    std::shared_ptr<Engine::Ui::Button> btnRegisterSubmit;
    std::shared_ptr<Engine::Ui::Button> btnRegisterBack;
    FieldPtr registerEmail;
    FieldPtr registerPassword;
    FieldPtr registerUsername;
    LabelPtr titleLabel;
    LabelPtr subtitleLabel;
    LabelPtr loginTitleLabel;
    LabelPtr registerTitleLabel;
    LabelPtr statusLabel;
    LabelPtr loginStatusLabel;
    LabelPtr registerStatusLabel;

    Engine::L10n::LocalizedString lsTitle;
    Engine::L10n::LocalizedString lsSubtitle;
    Engine::L10n::LocalizedString lsLogin;
    Engine::L10n::LocalizedString lsRegister;
    Engine::L10n::LocalizedString lsGuest;
    Engine::L10n::LocalizedString lsSignIn;
    Engine::L10n::LocalizedString lsCreateAccount;
    Engine::L10n::LocalizedString lsBack;
    Engine::L10n::LocalizedString lsEmail;
    Engine::L10n::LocalizedString lsPassword;
    Engine::L10n::LocalizedString lsUsername;
    Engine::L10n::LocalizedString lsLoggingIn;
    Engine::L10n::LocalizedString lsRegistering;
    Engine::L10n::LocalizedString lsStarting;
    Engine::L10n::LocalizedString lsFillEmailPass;
    Engine::L10n::LocalizedString lsPasswordMin;
    Engine::L10n::LocalizedString lsLoginFailed;
    Engine::L10n::LocalizedString lsRegisterFailed;
    Engine::L10n::LocalizedString lsGuestFailed;
};

}  // namespace Ui::Auth

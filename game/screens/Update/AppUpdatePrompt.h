#pragma once
#include "game/screens/interfaces/IAppUpdatePrompt.h"

#include <functional>
#include <memory>
#include <string>

namespace Engine::Ui {
class Label;
class UiDocument;
}  // namespace Engine::Ui

namespace Ui::Update {

// The update offer from the markup "UI/AppUpdatePrompt" on a document of its own with the shared panel
// settings, drawn above every screen. The info line is "app-update-info"; the buttons are named by
// their texts. Without the markup it shows nothing and logs an error. Main thread only.
class AppUpdatePrompt final : public IAppUpdatePrompt {
public:
    static constexpr const char* TAG = "AppUpdate";
    static constexpr const char* MARKUP_RESOURCE = "UI/AppUpdatePrompt";
    static constexpr const char* PANEL_SETTINGS_RESOURCE = "UI/PanelSettings";
    static constexpr const char* INFO_NAME = "app-update-info";
    static constexpr const char* UPDATE_BUTTON = "Обновить";
    static constexpr const char* LATER_BUTTON = "Позже";
    static constexpr int SORTING_ORDER = 1000;

    AppUpdatePrompt();
    ~AppUpdatePrompt() override;

    bool Show(const std::string& version, std::function<void()> onUpdate,
              std::function<void()> onLater) override;
    void SetInfo(const std::string& text) override;
    void Close() override;
    bool IsShown() const override { return document != nullptr; }

private:
    void Update();
    void Later();

    std::unique_ptr<Engine::Ui::UiDocument> document;
    std::shared_ptr<Engine::Ui::Label> info;
    std::function<void()> updateHandler;
    std::function<void()> laterHandler;
};

}  // namespace Ui::Update

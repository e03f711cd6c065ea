#pragma once
#include <functional>
#include <string>

namespace Ui::Update {

// The overlay that offers a newer build, as the update service drives it: a title, an info line (the
// offered version, later the download's progress and outcome), and the buttons "Обновить" and
// "Позже". Main thread only; the handlers run inside the click.
class IAppUpdatePrompt {
public:
    virtual ~IAppUpdatePrompt() = default;
    // Shows the overlay for version, replacing one already shown. "Обновить" calls onUpdate; "Позже"
    // hides the overlay and calls onLater, and the caller releases it with Close outside the click.
    // False when the overlay cannot be shown (no panel settings or no markup): nothing is shown.
    virtual bool Show(const std::string& version, std::function<void()> onUpdate,
                      std::function<void()> onLater) = 0;
    // Replaces the info line's text; nothing while no overlay is shown.
    virtual void SetInfo(const std::string& text) = 0;
    // Releases the overlay and its handlers.
    virtual void Close() = 0;
    // From Show until Close.
    virtual bool IsShown() const = 0;
};

}  // namespace Ui::Update

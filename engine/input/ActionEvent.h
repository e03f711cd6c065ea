#pragma once
#include "engine/input/CallbackContext.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace Engine::Input {

// The handlers of one phase of an action (started, performed or cancelled), called in the order they
// were added. A handler may add or remove handlers, or disable or dispose its action, while it runs: a
// handler removed during a call is not called after that, one added hears the next call.
class ActionEvent final {
public:
    using Handler = std::function<void(const CallbackContext&)>;
    using HandlerId = std::size_t;

    HandlerId Add(Handler handler);
    // False when no handler has that id (already removed).
    bool Remove(HandlerId id);
    void Clear();
    std::size_t Count() const { return entries.size(); }

    void Invoke(const CallbackContext& context);

private:
    struct Entry {
        HandlerId id;
        Handler handler;
        bool removed = false;
    };
    std::vector<std::shared_ptr<Entry>> entries;
    HandlerId nextId = 1;
};

}  // namespace Engine::Input

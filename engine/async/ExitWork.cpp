/*
 * Keeps the names of unfinished exit work in one list held by the current runtime: a scope adds
 * its name when constructed and removes one when destroyed, and the queries read that same list.
 */
#include "engine/async/ExitWork.h"

#include "engine/core/Runtime.h"

#include <algorithm>

namespace Engine::Async {

namespace Detail {

namespace {
struct ExitWorkState {
    std::shared_ptr<ExitWorkRegistry> registry = std::make_shared<ExitWorkRegistry>();
};
}  // namespace

std::shared_ptr<ExitWorkRegistry> CurrentExitWork() {
    return Runtime::Current().Get<ExitWorkState>().registry;
}

ExitWorkScope::ExitWorkScope(std::shared_ptr<ExitWorkRegistry> exitWork, std::string name)
    : registry(std::move(exitWork)), what(std::move(name)) {
    registry->pending.push_back(what);
}

ExitWorkScope::~ExitWorkScope() {
    // Names may repeat: with "save" tracked twice, the first scope to end erases the earlier entry
    // and one stays, so the count remains right.
    const auto found = std::find(registry->pending.begin(), registry->pending.end(), what);
    if (found != registry->pending.end()) {
        registry->pending.erase(found);
    }
}

}  // namespace Detail

std::size_t ExitWork::Pending() {
    return Detail::CurrentExitWork()->pending.size();
}

std::vector<std::string> ExitWork::PendingNames() {
    return Detail::CurrentExitWork()->pending;
}

}  // namespace Engine::Async

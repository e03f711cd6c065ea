/*
 * Holds one device's session and swaps fresh tokens into it ahead of expiry. A sign-in stores a
 * new session object in the shared State and, with renewOnTime set, starts a detached loop that
 * waits and renews. RenewIfDueAsync reaches the same renewal on demand, and the task kept in
 * State::renewal lets both share one run. The renewal coroutines compare their session pointer
 * with the held one after waiting, which is how they learn that a Drop or a later sign-in has
 * overtaken them.
 */
#include "engine/net/NakamaSessionKeeper.h"

#include "engine/async/Waits.h"
#include "engine/net/NakamaApiError.h"
#include "engine/net/NakamaClient.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <utility>

namespace Engine::Net {

struct NakamaSessionKeeper::State {
    std::shared_ptr<const NakamaClient> client;
    NakamaSessionKeeperDef def;
    std::string deviceId;
    std::shared_ptr<NakamaSession> session;
    std::int64_t obtainedAt = 0;  // when the held tokens were issued to us, by Now()
    Async::Task<void> renewal;    // invalid while none runs

    std::int64_t Now() const {
        if (def.unixClock) {
            return def.unixClock();
        }
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }

    // When the held token falls due for renewal, in Unix seconds.
    std::int64_t DueAt() const {
        const std::int64_t expiry = session->ExpireTime();
        // With refreshAheadSeconds at 30, a token obtained at 1000 that expires at 1060 has a
        // margin of 30 and falls due at 1030; one that expires at 1010 gets half its 10 seconds
        // and falls due at 1005.
        const std::int64_t margin =
            std::min(def.refreshAheadSeconds, std::max<std::int64_t>(0, expiry - obtainedAt) / 2);
        return expiry - margin;
    }

    // Update comes first: when it throws, the session and obtainedAt both still describe the old
    // tokens.
    void Hold(const NakamaSession& renewed) {
        session->Update(renewed.AuthToken(), renewed.RefreshToken());
        obtainedAt = Now();
    }
};

namespace {

Async::Task<void> KeepRenewing(std::weak_ptr<NakamaSessionKeeper::State> weak,
                               std::shared_ptr<NakamaSession> target);

Async::Task<std::shared_ptr<const NakamaSession>> SignIn(std::shared_ptr<NakamaSessionKeeper::State> state,
                                                         std::string deviceId) {
    // State is not touched until the server has answered, so a failed sign-in leaves the held
    // session and its renewal alone.
    NakamaSession signedIn = co_await state->client->AuthenticateDeviceAsync(deviceId, {}, true, {});
    state->deviceId = std::move(deviceId);
    // A new object even for the same device: the changed pointer is what retires the loop and any
    // renewal of the previous session.
    state->session = std::make_shared<NakamaSession>(std::move(signedIn));
    state->obtainedAt = state->Now();
    // The slot may still hold the previous session's renewal, which SharedRenewal would otherwise
    // hand out for the new one.
    state->renewal = {};
    if (state->def.renewOnTime) {
        Async::Forget(KeepRenewing(state, state->session), "game-server session renewal");
    }
    co_return state->session;
}

Async::Task<void> Renew(std::shared_ptr<NakamaSessionKeeper::State> state,
                        std::shared_ptr<NakamaSession> target) {
    // Stays empty when the refresh token has expired by our clock or the server answers 401. The
    // fallback sign-in sits below the handler because C++ allows no co_await inside a catch block.
    std::optional<NakamaSession> renewed;
    if (!target->IsRefreshExpiredAt(state->Now())) {
        try {
            renewed = co_await state->client->SessionRefreshAsync(*target);
        } catch (const NakamaApiError& error) {
            // 401: the refresh token has expired or is no longer known; anything else is a real failure.
            if (error.StatusCode() != 401) {
                throw;
            }
        }
    }
    if (!renewed) {
        renewed = co_await state->client->AuthenticateDeviceAsync(state->deviceId, {}, true, {});
    }
    if (state->session == target) {
        state->Hold(*renewed);
    }
}

Async::Task<void> RunRenewal(std::shared_ptr<NakamaSessionKeeper::State> state,
                             std::shared_ptr<NakamaSession> target) {
    std::exception_ptr failure;
    try {
        co_await Renew(state, target);
    } catch (...) {
        // Caught so that the slot is freed on failure too; a failed task left in it would be
        // returned to later callers instead of a new attempt.
        failure = std::current_exception();
    }
    // After a new sign-in the slot belongs to the new session, whose own renewal may already be in
    // it.
    if (state->session == target) {
        state->renewal = {};
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// The running renewal of the held session, started when none runs.
Async::Task<void> SharedRenewal(const std::shared_ptr<NakamaSessionKeeper::State>& state) {
    if (!state->renewal.IsValid()) {
        Async::Task<void> started = RunRenewal(state, state->session);
        if (started.IsCompleted()) {
            return started;  // it ended without waiting, and cleared a slot it was never in
        }
        state->renewal = started;
    }
    return state->renewal;
}

// Renews the session on time while it is the held one: waits until the renewal falls due, renews,
// and again. A failed renewal is tried again a little later (the next call's RenewIfDueAsync reports
// it to its caller). Holds the state only weakly while it waits, so it ends with the keeper.
Async::Task<void> KeepRenewing(std::weak_ptr<NakamaSessionKeeper::State> weak,
                               std::shared_ptr<NakamaSession> target) {
    constexpr double MINIMUM_WAIT_SECONDS = 1.0;
    constexpr double RETRY_WAIT_SECONDS = 5.0;
    double wait = 0.0;
    while (true) {
        {
            const std::shared_ptr<NakamaSessionKeeper::State> state = weak.lock();
            if (!state || state->session != target) {
                co_return;
            }
            // wait is 5 after a failure and 0 otherwise: an overdue token is retried after 5
            // seconds, one due in 40 is waited for in full.
            wait =
                std::max(wait, static_cast<double>(std::max<std::int64_t>(0, state->DueAt() - state->Now())));
        }
        // The one-second floor keeps the loop from spinning when a renewed token is due again at
        // once.
        co_await Async::WaitRealtime(static_cast<float>(std::max(wait, MINIMUM_WAIT_SECONDS)));
        wait = 0.0;
        const std::shared_ptr<NakamaSessionKeeper::State> state = weak.lock();
        if (!state || state->session != target) {
            co_return;
        }
        // A caller's renewal may have moved the due time during the wait, or unixClock may not
        // keep pace with real time; the wait is then worked out afresh.
        if (state->Now() < state->DueAt()) {
            continue;
        }
        bool failed = false;
        try {
            const Async::Task<void> renewal = SharedRenewal(state);
            co_await renewal;
        } catch (const std::exception&) {
            failed = true;
        }
        wait = failed ? RETRY_WAIT_SECONDS : 0.0;
    }
}

}  // namespace

NakamaSessionKeeper::NakamaSessionKeeper(std::shared_ptr<const NakamaClient> client,
                                         NakamaSessionKeeperDef def)
    : state(std::make_shared<State>()) {
    if (!client) {
        throw std::invalid_argument("NakamaSessionKeeper needs a client");
    }
    state->client = std::move(client);
    state->def = std::move(def);
}

NakamaSessionKeeper::~NakamaSessionKeeper() {
    // A running renewal shares State and can outlive the keeper; the emptied session tells it to
    // store nothing.
    Drop();
}

Async::Task<std::shared_ptr<const NakamaSession>> NakamaSessionKeeper::SignInAsync(std::string deviceId) {
    return SignIn(state, std::move(deviceId));
}

std::shared_ptr<const NakamaSession> NakamaSessionKeeper::Session() const {
    return state->session;
}

void NakamaSessionKeeper::Drop() {
    state->session = nullptr;
    state->renewal = {};
}

std::int64_t NakamaSessionKeeper::Now() const {
    return state->Now();
}

bool NakamaSessionKeeper::HasLiveSession() const {
    return state->session && !state->session->IsExpiredAt(state->Now());
}

bool NakamaSessionKeeper::IsRenewalDue() const {
    return state->session && state->Now() >= state->DueAt();
}

double NakamaSessionKeeper::SecondsUntilRenewal() const {
    if (!state->session) {
        return 0.0;
    }
    return static_cast<double>(std::max<std::int64_t>(0, state->DueAt() - state->Now()));
}

Async::Task<void> NakamaSessionKeeper::RenewIfDueAsync() {
    if (!IsRenewalDue()) {
        return Async::Task<void>::Completed();
    }
    return SharedRenewal(state);
}

}  // namespace Engine::Net

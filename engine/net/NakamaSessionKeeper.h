#pragma once
#include "engine/async/Task.h"
#include "engine/net/NakamaSession.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Engine::Net {

class NakamaClient;

struct NakamaSessionKeeperDef {
    // A session token is renewed once it expires within this many seconds, or within half its
    // lifetime when that is shorter (a server may issue tokens of a few seconds).
    std::int64_t refreshAheadSeconds = 30;
    // Unix seconds now; empty reads the system clock. Token expiry is judged by it.
    std::function<std::int64_t()> unixClock;
    // Renew on time by itself after each sign-in (waiting in real time, frame by frame), so that the
    // session stays live while nothing calls; else only RenewIfDueAsync renews.
    bool renewOnTime = true;
};

// Keeps one device's game-server session usable for as long as the program runs. SignInAsync signs
// the device in; RenewIfDueAsync exchanges the refresh token for new tokens before the session token
// expires and, when the refresh token has expired too or the server refuses it, signs the device in
// again; after a sign-in it also renews on time by itself. The session is one object updated in place:
// whoever holds Session() goes on with the new tokens (and a socket connected afterwards uses them). Main
// thread only. One renewal at a time: calls during a renewal share it. A renewal still running when the
// keeper is dropped or signs in anew changes nothing when it ends.
class NakamaSessionKeeper final {
public:
    explicit NakamaSessionKeeper(std::shared_ptr<const NakamaClient> client, NakamaSessionKeeperDef def = {});
    ~NakamaSessionKeeper();
    NakamaSessionKeeper(const NakamaSessionKeeper&) = delete;
    NakamaSessionKeeper& operator=(const NakamaSessionKeeper&) = delete;

    // Signs the device in (the account is made on first use) and holds the new session. Fails as
    // NakamaClient::AuthenticateDeviceAsync does, the held session then staying as it was.
    Async::Task<std::shared_ptr<const NakamaSession>> SignInAsync(std::string deviceId);
    // The held session; null before the first sign-in and after Drop.
    std::shared_ptr<const NakamaSession> Session() const;
    void Drop();

    std::int64_t Now() const;
    // A session is held and its token has not expired.
    bool HasLiveSession() const;
    // Whether the held session's token is within its renewal margin (false without a session).
    bool IsRenewalDue() const;
    // Real seconds until the renewal falls due; 0 when it is due or no session is held.
    double SecondsUntilRenewal() const;
    // Renews the held session when due; completes at once when not. Fails with the failure of the
    // last attempt (a refresh refused for another reason than an invalid refresh token, or the new
    // sign-in), the session then staying as it was.
    Async::Task<void> RenewIfDueAsync();

    struct State;

private:
    std::shared_ptr<State> state;
};

}  // namespace Engine::Net

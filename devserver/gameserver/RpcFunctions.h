#pragma once
#include "devserver/gameserver/ApiError.h"

#include <optional>
#include <string>

namespace Devserver::Nakama {

struct ServerContext;

// Who calls: a signed-in user, or (userId empty) a server-to-server call with the HTTP key.
struct RpcCaller {
    std::string userId;
    std::string username;
};

struct RpcResult {
    bool found = true;              // false: no function of that id
    std::optional<ApiError> error;  // the function raised an error (gRPC code)
    std::string payload;            // the function's reply text
};

// The server's RPC functions: "get_config", "get_available_matches", "join_match", "leave_match".
// id is already lower-cased. I/O thread only.
RpcResult CallRpc(ServerContext& context, const std::string& id, const RpcCaller& caller,
                  const std::string& payload);

}  // namespace Devserver::Nakama

#pragma once
#include "engine/async/Task.h"
#include "engine/net/NakamaHttp.h"
#include "engine/net/NakamaSession.h"
#include "engine/net/NakamaStorageObjects.h"

#include <memory>
#include <vector>

namespace Engine::Net {

// The game server's storage objects, read and written over HTTP on a session. Failures as in
// NakamaHttp::SendAsync; a reply that is not the expected JSON throws std::runtime_error.
class NakamaStorage final {
public:
    explicit NakamaStorage(std::shared_ptr<const NakamaHttp> http);

    // The objects found, in the server's order; objects that do not exist are simply absent. A reply
    // of the wrong shape ("objects" not a list, an object that is not one or whose fields have the
    // wrong type, an object without a value) fails with std::runtime_error.
    Async::Task<std::vector<NakamaStorageObject>> ReadObjectsAsync(
        NakamaSession session, std::vector<NakamaStorageObjectId> ids) const;

    // Writes all objects in one call; one acknowledgement per written object.
    Async::Task<std::vector<NakamaStorageObjectAck>> WriteObjectsAsync(
        NakamaSession session, std::vector<NakamaStorageObjectWrite> objects) const;

private:
    std::shared_ptr<const NakamaHttp> http;
};

}  // namespace Engine::Net

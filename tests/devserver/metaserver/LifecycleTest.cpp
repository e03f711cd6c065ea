/*
 * Checks that a metaserver refuses a port in use and a second Start, and that Stop may be
 * repeated.
 */
#include "tests/devserver/metaserver/MetaserverFixture.h"

#include <stdexcept>

namespace Devserver::Meta::Testing {
namespace {

using Lifecycle = MetaserverFixture;

TEST_F(Lifecycle, SecondServerCannotTakeAPortInUse) {
    MetaserverOptions options = DefaultOptions();
    options.port = server->Port();
    Metaserver second(std::move(options));
    // Start throws, not the constructor, so a server can be built before its port is known to be
    // free.
    EXPECT_THROW(second.Start(), std::runtime_error);
    EXPECT_EQ(Post("/auth/guest")->status, 201) << "the first server still answers";
}

TEST_F(Lifecycle, StartsOnceAndStopsIdempotently) {
    EXPECT_THROW(server->Start(), std::logic_error);
    server->Stop();
    server->Stop();
    EXPECT_FALSE(Post("/auth/guest")) << "nothing listens after Stop";
}

}  // namespace
}  // namespace Devserver::Meta::Testing

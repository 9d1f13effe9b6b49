/*
 * Checks how StopTokenScope and currentStopToken carry a stop token. A sync call sees the caller's
 * token on the queue's thread, a nested scope restores the outer token when it ends, and the
 * queue's thread keeps no token afterwards.
 */
#include "platform/concurrency/SerialQueue.h"
#include "platform/concurrency/StopToken.h"

#include <gtest/gtest.h>

namespace {

using Platform::currentStopToken;
using Platform::StopTokenScope;

TEST(StopTokenTest, aSyncCallCarriesTheCallersTokenOntoTheQueueOnlyForTheCall) {
    Platform::SerialQueue queue(QStringLiteral("stop-token"));
    // With no scope open there is no token, so stop_possible() is false on the queue's thread.
    EXPECT_FALSE(queue.sync([] { return currentStopToken().stop_possible(); }));

    std::stop_source owner;
    {
        const StopTokenScope scope(owner.get_token());
        owner.request_stop();
        EXPECT_TRUE(queue.sync([] { return currentStopToken().stop_requested(); }));
        // Nested scopes restore the outer token.
        {
            const StopTokenScope inner{std::stop_token()};
            EXPECT_FALSE(currentStopToken().stop_possible());
        }
        EXPECT_TRUE(currentStopToken().stop_requested());
    }
    EXPECT_FALSE(currentStopToken().stop_possible());
    // The queue's thread does not keep the token after the call.
    std::promise<bool> kept;
    // This runs after the scope has ended, so a true here would mean the queue's thread kept the
    // token from the earlier sync.
    queue.async([&kept] { kept.set_value(currentStopToken().stop_possible()); });
    EXPECT_FALSE(kept.get_future().get());
}

} // namespace

/*
 * Checks that ENGINE_ASSERT evaluates its condition once and aborts when it fails, and that with
 * NDEBUG defined the condition is not evaluated at all.
 */
#include "engine/core/Assert.h"

#include <gtest/gtest.h>

namespace {

TEST(Assert, HoldingConditionIsEvaluatedOnceAndPasses) {
    int evaluations = 0;
    ENGINE_ASSERT(++evaluations == 1, "counted");
#ifdef NDEBUG
    EXPECT_EQ(evaluations, 0);
#else
    EXPECT_EQ(evaluations, 1);
#endif
}

#ifndef NDEBUG
TEST(AssertDeathTest, FailingConditionAbortsWithTheMessageAndTheCondition) {
    EXPECT_DEATH(ENGINE_ASSERT(1 + 1 == 3, "arithmetic holds"),
                 "assertion failed: arithmetic holds \\(1 \\+ 1 == 3\\)");
}
#endif

}  // namespace

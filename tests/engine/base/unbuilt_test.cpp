/*
 * Three calls from one place and one from another give two log lines.
 */
#include "engine/base/unbuilt.h"

#include "support/stage.h"

namespace qh {
namespace {

TEST(Unbuilt, LogsEachPlaceOnceAndIsNoFault) {
    Stage stage;
    for (int i = 0; i < 3; ++i) Unbuilt();
    Unbuilt();
    EXPECT_EQ(stage.log.Count("unbuilt_test.cpp:"), 2);
}

}  // namespace
}  // namespace qh

// DRMManager.getDRMManager through the player: video players (OSMF's
// Strobe) listen on the manager without asking whether DRM is supported.
#include <gtest/gtest.h>

#include "harness_run.hpp"

namespace drm_manager_test {

namespace {

TEST(FlashDrmManager, OneManagerThatTakesListenersAndNoOther) {
    const auto run = flash_test::run_harness(flash_test::program("DrmManagers"), 1);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<std::string> want = {
        "manager true same true a DRMManager true a dispatcher true",
        "listens true",
        "heard 1",
        "new throws ArgumentError 2012",
    };
    EXPECT_EQ(run.traces, want) << run.errors;
    EXPECT_EQ(run.errors.find("getDRMManager"), std::string::npos) << run.errors;
}

}  // namespace

}  // namespace drm_manager_test

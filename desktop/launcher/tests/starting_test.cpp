#include "desktop/launcher/state/starting.hpp"

#include <gtest/gtest.h>

namespace pennon_launcher::starting_test {
namespace {

using namespace std::chrono_literals;

TEST(Starting, OneEntryPerAddressWithIdsFromOne) {
    Starting s;
    auto t0 = pennon_platform::now();
    EXPECT_EQ(s.begin("http://a/", t0), 1u);
    EXPECT_EQ(s.begin("http://a/", t0), std::nullopt);
    EXPECT_EQ(s.begin("http://A/", t0), 2u);
    EXPECT_EQ(s.end(1), "http://a/");
    EXPECT_EQ(s.end(1), std::nullopt);
    // An ended address can start again, with a new id.
    EXPECT_EQ(s.begin("http://a/", t0), 3u);
}

TEST(Starting, DeadlinesExpireInRegisterOrderAtThirtySeconds) {
    Starting s;
    auto t0 = pennon_platform::now();
    s.begin("b", t0 + 1s);
    s.begin("a", t0);
    s.begin("c", t0 + 40s);
    EXPECT_EQ(s.next_deadline(), t0 + 30s);
    EXPECT_TRUE(s.take_expired(t0 + 30s - 1ns).empty());
    EXPECT_EQ(s.take_expired(t0 + 31s), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(s.next_deadline(), t0 + 70s);
    EXPECT_EQ(s.take_expired(t0 + 70s), std::vector<std::string>{"c"});
    EXPECT_EQ(s.next_deadline(), std::nullopt);
}

}  // namespace
}  // namespace pennon_launcher::starting_test

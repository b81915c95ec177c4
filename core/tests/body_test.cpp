// A whole body: owned bytes move through without a copy; a view keeps its
// keeper alive exactly as long as some body shows it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/backend/body.hpp"

namespace pennon_core::body_test {
namespace {

TEST(Body, OwnedBytesMoveAndViewsHoldTheirKeeper) {
    std::vector<std::uint8_t> bytes{1, 2, 3};
    const std::uint8_t* at = bytes.data();
    Body owned(std::move(bytes));
    EXPECT_FALSE(owned.is_view());
    std::vector<std::uint8_t> back = std::move(owned);
    EXPECT_EQ(back.data(), at) << "an owned body hands its vector over";
    EXPECT_TRUE(owned.empty());

    auto storage = std::make_shared<std::vector<std::uint8_t>>(std::vector<std::uint8_t>{7, 8, 9, 10});
    std::weak_ptr<std::vector<std::uint8_t>> watch = storage;
    Body view = Body::viewing(*storage, storage);
    storage.reset();
    ASSERT_FALSE(watch.expired()) << "the view keeps its keeper";
    Body copy = view;
    view.clear();
    EXPECT_FALSE(watch.expired()) << "a copy shares it";
    EXPECT_EQ(copy, (std::vector<std::uint8_t>{7, 8, 9, 10}));
    EXPECT_EQ(copy[3], 10);
    const std::vector<std::uint8_t> taken = copy.take();
    EXPECT_EQ(taken, (std::vector<std::uint8_t>{7, 8, 9, 10}));
    EXPECT_TRUE(watch.expired()) << "taking copies the bytes and lets the keeper go";
    EXPECT_TRUE(copy.empty());
}

}  // namespace
}  // namespace pennon_core::body_test

// A whole body: owned bytes move through without a copy; a view keeps its
// keeper alive exactly as long as some body shows it; a block is handed over
// as itself while no copy shares it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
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

// A block's body hands the block itself over when it is the only holder, and
// a copy of its bytes (the block left to the other holder) when a copy of the
// body shares it; owned bytes and views come out as blocks of their own.
TEST(Body, ABlockIsHandedOverWhileNoCopySharesIt) {
    auto block_of = [](std::vector<std::uint8_t> bytes) {
        auto block = pennon_memory::admission::try_with_capacity_bytes(bytes.size(), "a test body");
        EXPECT_TRUE(block);
        std::memcpy(block->data(), bytes.data(), bytes.size());
        block->extend_written(bytes.size());
        return std::move(*block);
    };
    const std::vector<std::uint8_t> abc{1, 2, 3};
    Body alone = Body::of_block(block_of(abc));
    const std::uint8_t* at = alone.data();
    EXPECT_TRUE(alone.owns_block());
    EXPECT_EQ(alone, abc);
    auto taken = alone.take_block("a test body");
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->data(), at) << "the block itself";
    EXPECT_EQ(taken->size(), 3u);
    EXPECT_TRUE(alone.empty());

    Body shared = Body::of_block(block_of(abc));
    Body copy = shared;
    EXPECT_FALSE(shared.owns_block());
    auto copied = shared.take_block("a test body");
    ASSERT_TRUE(copied);
    EXPECT_NE(copied->data(), copy.data()) << "the other holder keeps the block";
    EXPECT_TRUE(std::equal(copied->span().begin(), copied->span().end(), abc.begin(), abc.end()));
    EXPECT_TRUE(shared.empty());
    EXPECT_TRUE(copy.owns_block()) << "the copy is the block's only holder now";
    EXPECT_EQ(copy, abc);

    auto keeper = std::make_shared<std::vector<std::uint8_t>>(abc);
    for (Body other : {Body(std::vector<std::uint8_t>(abc)), Body::viewing(*keeper, keeper)}) {
        EXPECT_FALSE(other.owns_block());
        auto made = other.take_block("a test body");
        ASSERT_TRUE(made);
        EXPECT_TRUE(std::equal(made->span().begin(), made->span().end(), abc.begin(), abc.end()));
        EXPECT_TRUE(other.empty());
    }
}

}  // namespace
}  // namespace pennon_core::body_test

// Bytes into a body's room: streamed past the caches for large rooms, copied
// for small ones; either way the room holds exactly the bytes given, and no
// byte beside them is touched, whatever the alignment of either side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "frontend-utils/navigator/fetch/room_copy.hpp"
#include "frontend-utils/navigator/tests/test_server.hpp"
#include "memory/alloc_admission.hpp"

namespace pennon_navigator::room_copy_test {
namespace {

using fetch::append_to_room;
using fetch::stream_copy;
using fetch::streamed_room;

using testing::pattern;

TEST(StreamCopy, CopiesExactlyItsBytesAtEveryAlignment) {
    struct Case {
        std::size_t size, from_offset, to_offset;
    };
    // Shorter than a line, one line, lines with heads and tails of every kind.
    const Case cases[] = {{0, 0, 0},    {1, 0, 0},    {15, 3, 1},     {63, 0, 1},       {64, 0, 0},
                          {64, 1, 63},  {65, 7, 0},   {127, 0, 33},   {128, 16, 16},    {1000, 5, 60},
                          {4096, 0, 0}, {4097, 1, 2}, {65536, 9, 17}, {100003, 31, 47}, {1 << 20, 0, 3}};
    const auto source = pattern((1 << 20) + 64);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "size " << c.size << " from +" << c.from_offset << " to +" << c.to_offset);
        constexpr std::size_t guard = 128;
        std::vector<std::uint8_t> target(c.to_offset + c.size + 2 * guard, 0xA5);
        stream_copy(target.data() + guard + c.to_offset, source.data() + c.from_offset, c.size);
        for (std::size_t i = 0; i < guard + c.to_offset; ++i) ASSERT_EQ(target[i], 0xA5) << "before, at " << i;
        ASSERT_TRUE(std::equal(source.begin() + c.from_offset, source.begin() + c.from_offset + c.size,
                               target.begin() + guard + c.to_offset));
        for (std::size_t i = guard + c.to_offset + c.size; i < target.size(); ++i)
            ASSERT_EQ(target[i], 0xA5) << "after, at " << i;
    }
}

TEST(AppendToRoom, ARoomHoldsItsPiecesInOrder) {
    // A small room is copied into, a large one streamed into.
    for (const std::size_t capacity : {std::size_t{5000}, streamed_room, streamed_room * 3 + 17}) {
        SCOPED_TRACE(::testing::Message() << "capacity " << capacity);
        auto room = pennon_memory::alloc_admission::alloc_bytes(capacity);
        ASSERT_TRUE(room);
        const auto source = pattern(capacity);
        // Pieces of uneven sizes, as a transfer's writes come, up to the brim.
        std::size_t at = 0;
        for (std::size_t step = 1; at < capacity; step = step * 7 % 70001 + 13) {
            const std::size_t n = std::min(step, capacity - at);
            append_to_room(*room, {source.data() + at, n});
            at += n;
            ASSERT_EQ(room->size(), at);
        }
        EXPECT_TRUE(std::equal(source.begin(), source.end(), room->data()));
        append_to_room(*room, {});
        EXPECT_EQ(room->size(), capacity);
    }
}

}  // namespace
}  // namespace pennon_navigator::room_copy_test

/*
 * Checks that slices are index ranges over one growing byte vector, which copies of a Buffer
 * handle share. Test bytes count up from zero, so in most tests a byte's value is its offset and a
 * wrong range shows as wrong values. Contents are read through a guard taken from a slice, both
 * when one thread runs alone and when a reader races a writer.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <thread>
#include <vector>

#include "core/common/buffer.hpp"

namespace buffer_test {

using namespace pennon_common;

namespace {

// Values wrap after 255, and `first` is the value of the first byte: iota(5, 20) gives 20 to 24.
std::vector<std::uint8_t> iota(std::size_t n, std::uint8_t first = 0) {
    std::vector<std::uint8_t> v(n);
    std::iota(v.begin(), v.end(), first);
    return v;
}

// The guard is a named local, so it outlives the copy made from its bytes.
std::vector<std::uint8_t> bytes_of(const Slice& s) {
    auto guard = s.data();
    return {guard.bytes().begin(), guard.bytes().end()};
}

}  // namespace

TEST(DownloadBuffer, NewBufferIsEmpty) {
    Buffer b;
    EXPECT_EQ(b.len(), 0u);
    Slice full = b.to_full_slice(), empty = b.to_empty_slice();
    EXPECT_EQ(full.start(), empty.start());
    EXPECT_EQ(full.end(), empty.end());
    EXPECT_EQ(full.len(), 0u);
    EXPECT_TRUE(full.buffer().ptr_eq(b));
}

TEST(DownloadBuffer, SlicesKeepTheirEndAcrossAppends) {
    Buffer b;
    b.append(iota(5));
    Slice before = b.to_full_slice();
    Buffer shared = b;  // a copy of the handle shares the vector
    // Growing the room and appending through the other handle must not disturb `before`, which
    // stays at the range 0 to 5.
    b.reserve(1000);
    shared.append(iota(5, 5));
    EXPECT_EQ(bytes_of(before), iota(5));
    EXPECT_EQ(bytes_of(b.to_full_slice()), iota(10));
    EXPECT_EQ(b.len(), 10u);
}

TEST(DownloadBuffer, SequentialReads) {
    Buffer b;
    b.append(iota(10));
    Slice s = b.to_full_slice();
    std::vector<std::uint8_t> dest(4), all;
    std::vector<std::size_t> counts;
    for (;;) {
        std::size_t n = s.read(dest);
        counts.push_back(n);
        if (n == 0) break;
        all.insert(all.end(), dest.begin(), dest.begin() + static_cast<std::ptrdiff_t>(n));
    }
    EXPECT_EQ(counts, (std::vector<std::size_t>{4, 4, 2, 0}));
    EXPECT_EQ(all, iota(10));
    EXPECT_EQ(s.start(), s.end());
}

TEST(DownloadBuffer, Subslices) {
    Buffer b;
    b.append(iota(20));
    Slice s(b, 5, 15);
    std::size_t inner_start = 0, inner_len = 0;
    Slice at_end = b.to_empty_slice(), before = b.to_empty_slice(), zero = b.to_empty_slice(),
          inside = b.to_empty_slice();
    {
        auto guard = b.to_full_slice().data();
        auto all = guard.bytes();
        inside = s.to_subslice(all.subspan(7, 4));
        inner_start = inside.start();
        inner_len = inside.len();
        // `s` covers 5 to 15 with the end excluded, so bytes 15 and 16 lie just outside and give
        // the range 0 to 0.
        at_end = s.to_subslice(all.subspan(15, 2));
        // Bytes 4 to 6 overlap `s` but begin one before it; the answer is empty, not clamped to 5
        // and 6.
        before = s.to_subslice(all.subspan(4, 3));
        // An empty span inside `s` keeps its place, 9 to 9, unlike the misses above.
        zero = s.to_subslice(all.subspan(9, 0));
    }
    EXPECT_EQ(inner_start, 7u);
    EXPECT_EQ(inner_len, 4u);
    EXPECT_EQ(bytes_of(inside), (std::vector<std::uint8_t>{7, 8, 9, 10}));
    EXPECT_EQ(at_end.start(), 0u);
    EXPECT_EQ(at_end.end(), 0u);
    EXPECT_EQ(before.start(), 0u);
    EXPECT_EQ(before.end(), 0u);
    EXPECT_EQ(zero.start(), 9u);
    EXPECT_EQ(zero.end(), 9u);
    // Bytes of another buffer are never inside.
    std::vector<std::uint8_t> elsewhere = iota(3);
    EXPECT_EQ(s.to_subslice(elsewhere).len(), 0u);
}

TEST(DownloadBuffer, Substreams) {
    Buffer b, other;
    b.append(iota(30));
    other.append(iota(30));
    Substream sub(b);
    ASSERT_TRUE(sub.append(Slice(b, 0, 10)));
    ASSERT_TRUE(sub.append(Slice(b, 20, 25)));
    // `other` holds equal bytes, so identity and not content decides; the refused chunk leaves the
    // count at two.
    auto foreign = sub.append(Slice(other, 0, 5));
    ASSERT_FALSE(foreign);
    EXPECT_EQ(foreign.error().message(), "Attempted to add substream chunk from a foreign buffer");
    EXPECT_EQ(sub.num_chunks(), 2u);
    EXPECT_EQ(sub.last_chunk(), (std::pair<std::size_t, std::size_t>{20, 25}));
    auto chunk = sub.nth_chunk(1);
    ASSERT_TRUE(chunk);
    EXPECT_EQ(bytes_of(*chunk), iota(5, 20));
    EXPECT_FALSE(sub.nth_chunk(2));
}

TEST(DownloadBuffer, ReadersSeeWholeAppendsWhileTheWriterGrowsTheBuffer) {
    Buffer b;
    std::atomic<bool> done{false};
    std::atomic<std::size_t> checks{0};
    std::thread reader([&] {
        while (!done.load()) {
            Slice s = b.to_full_slice();
            auto guard = s.data();
            // Every append is 64 bytes of one value: a reader never sees half of one.
            ASSERT_EQ(guard.size() % 64, 0u);
            for (std::size_t i = 0; i < guard.size(); ++i) ASSERT_EQ(guard.data()[i], std::uint8_t(i / 64));
            checks.fetch_add(1);
        }
    });
    for (int i = 0; i < 200; ++i) {
        b.append(std::vector<std::uint8_t>(64, std::uint8_t(i)));
        // Without this wait all 200 appends could be over before the reader's first check, and the
        // test would prove nothing.
        if (i == 100) {
            while (checks.load() == 0) std::this_thread::yield();  // overlap with the reader
        }
    }
    done.store(true);
    reader.join();
    EXPECT_EQ(b.len(), 200u * 64);
    EXPECT_GT(checks.load(), 0u);
}

}  // namespace buffer_test

/*
 * Exercises a process-wide store that keeps distilled shapes, found by a hash key and confirmed
 * against the tag they were made from. The tests follow a shape from its tag through
 * CachedShape::make, insert and lookup to eviction or release. The size limit comes from the
 * machine's memory, which each test sets by hand. Because the store and its counters are shared by
 * all tests, a guard empties the store before and after, and counters are compared with earlier
 * readings.
 */
#include "render/shape_keep.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <fmt/format.h>

#include "memory/tests/memory_test_support.hpp"
#include "platform/clock.hpp"
#include "swf/read.hpp"
#include "swfbuild/swf_builder.hpp"

namespace pennon_render::shape_keep_test {
namespace {

namespace sc = shape_cache;
using B = std::vector<std::uint8_t>;
constexpr std::uint64_t MiB = std::uint64_t{1} << 20;
constexpr std::uint64_t GiB = std::uint64_t{1} << 30;

// The memory lines said while alive.
struct Watch {
    pennon_memory::test::Lines lines;
    // Lets a Watch be used with both -> and a dot.
    Watch* operator->() { return this; }
    std::size_t count_containing(const std::string& text) const {
        std::size_t n = 0;
        // Adds 0 or 1 per line, so a line holding the text twice counts once.
        for (const auto& l : lines.all()) n += l.text.find(text) != std::string::npos;
        return n;
    }
    std::vector<pennon_memory::test::Line> all() const { return lines.all(); }
};

// A clean store on a machine of `memory` bytes for each test.
struct Fresh {
    explicit Fresh(std::uint64_t memory) {
        // The flag and contents may be left over from an earlier test, so they are cleared before
        // the new limit is set. The lookup and hit counters are not reset here.
        sc::SHORT = false;
        sc::release();
        sc::set_system_memory(memory);
    }
    ~Fresh() {
        sc::SHORT = false;
        sc::release();
        // Zero memory gives a limit of zero, so nothing is kept between tests.
        sc::set_system_memory(0);
    }
};

// A kept shape with no paths accounts its tag bytes plus 88.
std::shared_ptr<const CachedShape> of_size(std::uint64_t bytes, std::uint8_t fill = 0) {
    // Each call overwrites this buffer, so earlier shapes stay intact only because make() copies
    // the tag bytes. The size must be at least 88 or the subtraction wraps, and the shared buffer
    // rules out calls from several threads.
    static B storage;
    storage.assign(bytes - 88, fill);
    return CachedShape::make({storage, 1, 2}, DistilledShape{});
}

TEST(ShapeKeep, KeyHash) {
    B eleven;
    for (std::uint8_t i = 0; i < 11; ++i) eleven.push_back(i);
    B sixteen;
    for (std::uint8_t i = 0; i < 16; ++i) sixteen.push_back(i);
    // Reference values from an independent implementation of the hash.
    EXPECT_EQ((ShapeTag{eleven, 3, 4}.key()), 0xc2805dc76b6e7fc9ull);
    EXPECT_EQ((ShapeTag{sixteen, 0, 0}.key()), 0x087dc521b60e7673ull);
    // An empty tag: rotl((d0 + 256 d1) K, 5) K.
    constexpr std::uint64_t K = 0x517cc1b727220a95ull;
    // Both descriptors are packed into one number, here 7 + 256 * 9 = 2311, and the products wrap
    // modulo 2^64. The literal below pins the same result independently of this formula.
    EXPECT_EQ((ShapeTag{{}, 7, 9}.key()), std::rotl((7 + 256 * 9) * K, 5) * K);
    EXPECT_EQ((ShapeTag{{}, 7, 9}.key()), 0xb5aa4acba5124aefull);
    // Each descriptor and a byte of the tail count.
    EXPECT_NE((ShapeTag{eleven, 4, 3}.key()), (ShapeTag{eleven, 3, 4}.key()));
    B changed = eleven;
    changed[10] ^= 1;
    EXPECT_NE((ShapeTag{changed, 3, 4}.key()), (ShapeTag{eleven, 3, 4}.key()));
}

// A DefineShape3 with a gradient fill, a solid fill and a line, written by the
// SWF builder and read back.
struct RealShape {
    B body;
    swf::types::Shape shape;
};
RealShape real_shape() {
    swfbuild::ShapeBuilder sb(3, 42);
    sb.bounds({0, 2000, 0, 2000});
    auto grad =
        sb.fill(swfbuild::Fill::linear({{0, {255, 0, 0, 255}}, {128, {0, 255, 0, 128}}, {255, {0, 0, 255, 255}}}));
    auto solid = sb.fill(swfbuild::Fill::solid({10, 20, 30, 255}));
    auto line = sb.line({40, {1, 2, 3, 255}});
    // This builder takes relative steps, unlike the one in the shape fixtures. The four steps add
    // up to zero, so the square closes.
    sb.move_to(0, 0).fill1(grad).line_style(line).line_to(1000, 0).line_to(0, 1000).line_to(-1000, 0).line_to(0, -1000);
    // Line style 0 switches the stroke off, so only the square is stroked. The steps close again:
    // the curve moves by (200 - 200, 200 + 200) = (0, 400), which the last line takes back.
    sb.move_to(1000, 1000).fill1(solid).line_style(0).line_to(500, 0).curve_to(200, 200, -200, 200).line_to(-500, -400);
    RealShape r{sb.body(), {}};
    swf::read::Reader reader(r.body, 10);
    auto s = reader.read_define_shape(3);
    EXPECT_TRUE(s) << s.error().to_string();
    r.shape = std::move(*s);
    return r;
}

TEST(ShapeKeep, KeptCopyOfARealShape) {
    // Held by pointer so that the source shape and its tag bytes can be freed in the middle of the
    // test.
    auto real = std::make_unique<RealShape>(real_shape());
    DistilledShape fresh = DistilledShape::from(real->shape);
    ASSERT_EQ(fresh.paths.size(), 3u);  // two fills and a stroke
    ShapeTag tag{real->body, 3, 10};
    auto kept = CachedShape::make(tag, fresh);
    EXPECT_TRUE(kept->matches(tag));

    std::uint64_t commands = 0, gradients = 0;
    for (const auto& p : fresh.paths) {
        commands += p.commands.size();
        // The linear gradient has three colour records, and they are charged once for each path
        // that uses it.
        if (p.fill_style && p.fill_style->is<swf::types::LinearGradient>()) gradients += 3;
    }
    EXPECT_EQ(gradients, 3u);
    // Beyond the tag bytes and 28 per command, this adds 5 * 3 = 15 for the gradient, 104 * 3 =
    // 312 for the paths and the fixed 88.
    EXPECT_EQ(kept->bytes(), real->body.size() + 28 * commands + 5 * gradients + 104 * 3 + 88);

    // Same paths, bounds and id, with styles of its own.
    std::vector<DistilledPath> want = fresh.paths;
    const DistilledShape& d = kept->distilled();
    EXPECT_EQ(d.id, 42);
    EXPECT_EQ(d.shape_bounds, fresh.shape_bounds);
    EXPECT_EQ(d.edge_bounds, fresh.edge_bounds);
    ASSERT_EQ(d.paths.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(d.paths[i].kind, want[i].kind);
        EXPECT_EQ(d.paths[i].commands, want[i].commands);
        // The accounting goes by command count, so spare capacity in a kept vector would be memory
        // it does not see.
        EXPECT_EQ(d.paths[i].commands.capacity(), d.paths[i].commands.size());
        EXPECT_EQ(d.paths[i].winding_rule, want[i].winding_rule);
        EXPECT_EQ(d.paths[i].is_closed, want[i].is_closed);
        ASSERT_EQ(d.paths[i].fill_style != nullptr, want[i].fill_style != nullptr);
        ASSERT_EQ(d.paths[i].line_style != nullptr, want[i].line_style != nullptr);
        if (want[i].fill_style) {
            // The addresses must differ while the contents agree: a pointer into the movie's own
            // styles would dangle once the movie is gone.
            EXPECT_NE(d.paths[i].fill_style, want[i].fill_style);
            EXPECT_EQ(*d.paths[i].fill_style, *want[i].fill_style);
        }
        if (want[i].line_style) {
            EXPECT_NE(d.paths[i].line_style, want[i].line_style);
            EXPECT_EQ(*d.paths[i].line_style, *want[i].line_style);
        }
    }
    // The movie's definition and tag bytes may go; the kept shape stands alone
    // (the sanitizer build reads the copies here).
    swf::types::FillStyle first = *d.paths[0].fill_style;
    fresh = {};
    // From here the style pointers in want dangle as well, so only the kept shape may be read.
    real.reset();
    EXPECT_EQ(*d.paths[0].fill_style, first);
    EXPECT_EQ(d.paths[0].fill_style->get_if<swf::types::LinearGradient>()->gradient.records.size(), 3u);
    B bytes_again = real_shape().body;
    EXPECT_TRUE(kept->matches({bytes_again, 3, 10}));
    // A match needs equal descriptors as well as equal bytes; the next check shows that a tag one
    // byte shorter fails too.
    EXPECT_FALSE(kept->matches({bytes_again, 3, 11}));
    EXPECT_FALSE(kept->matches({std::span(bytes_again).first(bytes_again.size() - 1), 3, 10}));
}

TEST(ShapeKeep, LimitFromMachineMemory) {
    // Each step is tested one byte below and exactly on its threshold, which belongs to the higher
    // limit. Multiplying before dividing matters: GiB * 7 / 2 is 3.5 GiB, whereas 7 / 2 alone
    // would be 3.
    struct Case {
        std::uint64_t memory, limit;
    } cases[] = {
        {0, 0},
        {GiB * 7 / 2 - 1, 0},
        {GiB * 7 / 2, 8 * MiB},
        {GiB * 9 / 2 - 1, 8 * MiB},
        {GiB * 9 / 2, 24 * MiB},
        {GiB * 7 - 1, 24 * MiB},
        {GiB * 7, 64 * MiB},
        {GiB * 64, 64 * MiB},
    };
    for (const auto& c : cases) EXPECT_EQ(sc::limit_for(c.memory), c.limit) << c.memory;
}

TEST(ShapeKeep, QuarterOfTheLimitAndOffBelowThreeAndAHalfGiB) {
    {
        Fresh f(4 * GiB);  // limit 8 MiB
        auto fits = of_size(2 * MiB);
        sc::insert(1, fits);
        // A single shape may take at most a quarter of the limit, 8 / 4 = 2 MiB. One byte more is
        // refused, and what is already held stays.
        sc::insert(2, of_size(2 * MiB + 1));
        EXPECT_EQ(sc::held(), 2 * MiB);
        // The store uses the key it is given without recomputing it, so small numbers serve as
        // keys here. The tag must still equal the one of_size() built: the same count of zero
        // bytes, then 1 and 2.
        EXPECT_EQ(sc::lookup(1, {std::vector<std::uint8_t>(2 * MiB - 88, 0), 1, 2}), fits);
    }
    {
        Fresh f(3 * GiB);
        sc::insert(1, of_size(1000));
        EXPECT_EQ(sc::held(), 0u);
    }
}

TEST(ShapeKeep, LeastRecentlyUsedGoFirst) {
    Fresh f(4 * GiB);
    std::vector<B> tags;
    std::vector<std::shared_ptr<const CachedShape>> shapes;
    for (std::uint8_t i = 0; i < 5; ++i) {
        tags.emplace_back(2 * MiB - 88, i);
        shapes.push_back(CachedShape::make({tags.back(), 0, 0}, DistilledShape{}));
    }
    // This is a real lookup, so a successful call also marks the shape as recently used; the order
    // of the calls below matters.
    auto found = [&](int i) { return sc::lookup(ShapeTag{tags[i], 0, 0}.key(), {tags[i], 0, 0}) != nullptr; };
    for (int i = 0; i < 4; ++i) sc::insert(ShapeTag{tags[i], 0, 0}.key(), shapes[i]);
    EXPECT_EQ(sc::held(), 8 * MiB);  // at the limit, nothing evicted
    EXPECT_TRUE(found(0));           // the oldest is used again
    // The total would be 10 MiB, over the limit of 8. Shape 0 was just used, so 1 and 2 are the
    // oldest, and dropping them brings the total to 6.
    sc::insert(ShapeTag{tags[4], 0, 0}.key(), shapes[4]);
    EXPECT_EQ(sc::held(), 6 * MiB);  // down to three quarters
    EXPECT_TRUE(found(0));
    EXPECT_FALSE(found(1));
    EXPECT_FALSE(found(2));
    EXPECT_TRUE(found(3));
    EXPECT_TRUE(found(4));
    // Evicted shapes live on with their users.
    EXPECT_EQ(shapes[1]->bytes(), 2 * MiB);
}

TEST(ShapeKeep, ReplacingAKeyAccountsOnce) {
    Fresh f(8 * GiB);
    sc::insert(9, of_size(1000, 1));
    auto second = of_size(3000, 2);
    sc::insert(9, second);
    // The replaced shape's 1000 bytes are taken off; otherwise the total would be 4000.
    EXPECT_EQ(sc::held(), 3000u);
    EXPECT_EQ(sc::lookup(9, {B(3000 - 88, 2), 1, 2}), second);
}

TEST(ShapeKeep, LowerMemoryEvictsToTheNewLimit) {
    Watch cap;
    Fresh f(8 * GiB);  // 64 MiB
    // The keys go in from oldest to newest, and 6 * 2 = 12 MiB is well under the 64 MiB limit.
    for (std::uint64_t k = 0; k < 6; ++k) sc::insert(k, of_size(2 * MiB, std::uint8_t(k)));
    EXPECT_EQ(sc::held(), 12 * MiB);
    sc::set_system_memory(4 * GiB);
    EXPECT_EQ(cap->count_containing("Shapes kept across movies: up to 8 MB"), 1u);
    // Lowering the limit evicts down to the limit itself, not to three quarters of it as an insert
    // does. Keys 0 and 1 go: 12 - 4 = 8 MiB.
    EXPECT_EQ(sc::held(), 8 * MiB);
    EXPECT_EQ(sc::lookup(0, {B(2 * MiB - 88, 0), 1, 2}), nullptr);  // oldest gone
    EXPECT_NE(sc::lookup(5, {B(2 * MiB - 88, 5), 1, 2}), nullptr);
    auto lines = cap.all().size();
    sc::set_system_memory(4 * GiB);
    EXPECT_EQ(cap.all().size(), lines);  // unchanged: nothing said
}

TEST(ShapeKeep, SameKeyOtherTagMisses) {
    Fresh f(8 * GiB);
    B a{1, 2, 3}, b{1, 2, 4};
    // One key for different tags imitates a hash collision. The lookup compares the whole tag, so
    // a collision costs a miss instead of returning the wrong shape.
    sc::insert(77, CachedShape::make({a, 0, 0}, DistilledShape{}));
    EXPECT_NE(sc::lookup(77, {a, 0, 0}), nullptr);
    EXPECT_EQ(sc::lookup(77, {b, 0, 0}), nullptr);
    EXPECT_EQ(sc::lookup(77, {a, 0, 1}), nullptr);
    EXPECT_EQ(sc::lookup(78, {a, 0, 0}), nullptr);
}

TEST(ShapeKeep, ShortMemoryMissesAndDropsUntilRelease) {
    Watch cap;
    Fresh f(8 * GiB);
    B a{1, 2, 3};
    sc::insert(1, CachedShape::make({a, 0, 0}, DistilledShape{}));
    std::uint64_t held = sc::held();
    sc::SHORT = true;
    // The shape is still held, but while the flag is set the lookup reports a miss.
    EXPECT_EQ(sc::lookup(1, {a, 0, 0}), nullptr);
    sc::insert(2, of_size(500));
    EXPECT_EQ(sc::held(), held);  // kept ones stay, new ones are dropped
    std::uint64_t lookups, hits;
    {
        // The counters are read under the store's lock, which the end of this block gives back
        // before release() is called.
        std::lock_guard lock(sc::store::STORE.lock);
        lookups = sc::store::STORE.lookups;
        hits = sc::store::STORE.hits;
    }
    sc::release();
    EXPECT_EQ(sc::held(), 0u);
    // The one shape accounts 3 + 88 = 91 bytes, which is printed as 0.0 MB.
    EXPECT_EQ(cap->count_containing("Shapes kept across movies let go of: 1 (0.0 MB)"), 1u);
    sc::release();  // empty: nothing said
    EXPECT_EQ(cap->count_containing("let go of"), 1u);
    // Declared after the guard and so destroyed before it: the lock is free again when the guard's
    // destructor calls release(). The counters must survive a release unchanged.
    std::lock_guard lock(sc::store::STORE.lock);
    EXPECT_EQ(sc::store::STORE.lookups, lookups);
    EXPECT_EQ(sc::store::STORE.hits, hits);
}

TEST(ShapeKeep, StatisticsLineEveryThirtySeconds) {
    pennon_platform::ManualClock clock;
    {
        std::lock_guard lock(sc::store::STORE.lock);
        // Forgets when statistics were last said, so the first lookup below says a line at once,
        // whatever earlier tests did.
        sc::store::STORE.last_stats.reset();
    }
    Watch cap;
    Fresh f(8 * GiB);
    B a{1, 2, 3};
    sc::insert(1, CachedShape::make({a, 0, 0}, DistilledShape{}));
    std::uint64_t before;
    {
        std::lock_guard lock(sc::store::STORE.lock);
        // The counter runs on across tests, so the expected number is relative to this reading.
        before = sc::store::STORE.lookups;
    }
    (void)sc::lookup(1, {a, 0, 0});
    clock.advance(std::chrono::seconds(29));
    (void)sc::lookup(2, {a, 0, 0});
    // The second lookup comes 29 seconds after the line was said and adds none; one more second
    // completes the thirty.
    EXPECT_EQ(cap->count_containing("found"), 1u);
    EXPECT_EQ(cap->count_containing(fmt::format("Shapes kept across movies: 1 (0.0 MB), ")), 1u);
    clock.advance(std::chrono::seconds(1));
    (void)sc::lookup(1, {a, 0, 0});
    EXPECT_EQ(cap->count_containing("found"), 2u);
    std::string last;
    for (const auto& l : cap.all())
        if (l.text.find("found") != std::string::npos) last = l.text;
    // Three lookups since the reading: a hit, a miss and the hit that triggers this line, which
    // counts itself.
    EXPECT_NE(last.find(fmt::format("of {} found", before + 3)), std::string::npos) << last;
}

// Many threads looking up and inserting at once keep the accounting whole.
TEST(ShapeKeep, ThreadsShareTheStore) {
    Fresh f(4 * GiB);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value, because the loop variable changes while the
        // threads run.
        threads.emplace_back([t] {
            for (int i = 0; i < 300; ++i) {
                // Fifty lengths per thread, each met six times in 300 rounds, so later rounds
                // should find what the first one inserted.
                B tag(1000 + i % 50, std::uint8_t(t));
                ShapeTag st{tag, std::uint8_t(t), 0};
                // Lookup and insert are two separate steps, but the thread number is part of the
                // tag, so no other thread inserts the same shape in between.
                if (!sc::lookup(st.key(), st)) sc::insert(st.key(), CachedShape::make(st, DistilledShape{}));
            }
        });
    }
    for (auto& th : threads) th.join();
    std::uint64_t sum = 0;
    std::lock_guard lock(sc::store::STORE.lock);
    for (const auto& [key, e] : sc::store::STORE.map) sum += e.shape->bytes();
    // The running total must equal a fresh sum over the entries; a lost or doubled update would
    // separate them.
    EXPECT_EQ(sum, sc::store::STORE.held);
    // 4 threads * 50 tags = 200. At no more than 1049 + 88 = 1137 bytes each, they stay far below
    // the 8 MiB limit, so nothing is evicted.
    EXPECT_EQ(sc::store::STORE.map.size(), 200u);
}

}  // namespace
}  // namespace pennon_render::shape_keep_test

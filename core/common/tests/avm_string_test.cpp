// Script strings in a real arena: in-place concatenation, dependent
// substrings, interning through the weak set, common strings and collection.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "base/panic.hpp"
#include "core/common/avm_string.hpp"
#include "core/common/string_context.hpp"
#include "core/common/string_reserve.hpp"
#include "gc/arena.hpp"
#include "wstr/edit.hpp"
#include "wstr/ops.hpp"

namespace avm_string_test {

using namespace pennon_common::avm_string;
using pennon_gc::Arena;
using pennon_gc::Gc;
using pennon_gc::Mutation;
using pennon_gc::Tracer;

namespace {

struct Root {
    AvmStringInterner interner;
    std::vector<AvmString> held;
    void trace(Tracer& t) const {
        interner.trace(t);
        t.visit(held);
    }
};

struct StringsTest : ::testing::Test {
    Arena<Root> arena{[](Mutation& mc) { return Root{AvmStringInterner::make(mc), {}}; }};

    template <class F>
    void with(F&& f) {
        arena.mutate([&](Mutation& mc, Root& root) {
            StringContext ctx(mc, root.interner);
            f(ctx, root);
        });
    }
};

WStr latin1(std::string_view s) { return WStr::from_latin1(s); }

std::vector<uint16_t> units(WStr s) { return {s.begin(), s.end()}; }

TEST_F(StringsTest, ConcatAppendsInPlaceAtTheFrontierOnly) {
    with([](StringContext& ctx, Root&) {
        Mutation& mc = ctx.gc();
        const AvmString a = ctx.make_char('a'), b = ctx.make_char('b');
        const AvmString ab = AvmString::concat(mc, a, b);
        EXPECT_FALSE(ab.is_dependent());
        EXPECT_EQ(ab.repr()->capacity(), 32u);
        EXPECT_EQ(ab.repr()->chars_used(), 2u);

        const AvmString abc = AvmString::concat(mc, ab, ctx.make_char('c'));
        EXPECT_TRUE(abc.is_dependent());
        EXPECT_TRUE(Gc<AvmStringRepr>::ptr_eq(abc.repr()->owner(), ab.repr()));
        EXPECT_EQ(abc.as_wstr().data(), ab.as_wstr().data());  // no copy
        EXPECT_EQ(ab.repr()->chars_used(), 3u);

        // ab no longer ends at the frontier: a new buffer, abc untouched.
        const AvmString abd = AvmString::concat(mc, ab, ctx.make_char('d'));
        EXPECT_FALSE(abd.is_dependent());
        EXPECT_NE(abd.as_wstr().data(), ab.as_wstr().data());
        EXPECT_EQ(units(abc), units(latin1("abc")));
        EXPECT_EQ(units(abd), units(latin1("abd")));
        EXPECT_EQ(units(ab), units(latin1("ab")));

        // Appending onto the dependent string at the frontier goes in place too.
        const AvmString abcd = AvmString::concat(mc, abc, ctx.make_char('d'));
        EXPECT_TRUE(Gc<AvmStringRepr>::ptr_eq(abcd.repr()->owner(), ab.repr()));
        EXPECT_EQ(units(abcd), units(latin1("abcd")));
    });
}

// What a concatenation takes anew, asked before it: nothing when it appends
// into room its buffer holds or grows in its own mapping (then the units it
// writes), else the bytes of the buffer it makes.
// Strings written in place inside their objects, at each size up to the
// most and in both widths: the units make() copies, no buffer owned, and a
// concatenation onto one copies it (nothing appends inside it).
TEST_F(StringsTest, MadeInlineHoldsWhatTheWriterWrote) {
    with([](StringContext& ctx, Root& root) {
        Mutation& mc = ctx.gc();
        for (const bool wide : {false, true}) {
            const uint32_t most = AvmString::kMadeInlineMax >> (wide ? 1 : 0);
            for (uint32_t len = 0; len <= most; ++len) {
                WString text = WString::with_capacity(len, wide);
                for (uint32_t i = 0; i < len; ++i) text.push(static_cast<uint16_t>(wide ? 0x4e00 + i : 'a' + i % 26));
                const WStr w = text.as_wstr();
                const size_t bytes = size_t{len} << (wide ? 1 : 0);
                const AvmString made =
                    AvmString::make_inline(mc, len, wide, [&](uint8_t* units) { std::memcpy(units, w.data(), bytes); });
                root.held.push_back(made);
                SCOPED_TRACE(len);
                EXPECT_EQ(made.is_wide(), wide);
                EXPECT_EQ(units(made), units(AvmString::make(mc, w)));
                EXPECT_EQ(made.repr()->capacity(), 0u);
                EXPECT_FALSE(made.is_dependent());
                const AvmString longer = AvmString::concat(mc, made, ctx.make_char('z'));
                EXPECT_EQ(longer.len(), len + 1);
                EXPECT_EQ(units(made), units(w));
            }
        }
    });
    arena.collect_all();
    with([](StringContext&, Root& root) {
        for (const AvmString& s : root.held)
            for (uint32_t i = 0; i < s.len(); ++i)
                ASSERT_EQ(s.as_wstr().at(i), s.is_wide() ? 0x4e00 + i : 'a' + i % 26);
    });
}

TEST_F(StringsTest, ConcatAllocationIsWhatTheConcatTakes) {
    with([](StringContext& ctx, Root&) {
        Mutation& mc = ctx.gc();
        const AvmString ab = AvmString::concat(mc, ctx.make_char('a'), ctx.make_char('b'));
        const AvmString wide = AvmString::make(mc, WString::from_utf8("\xe4\xb8\xad"));
        std::string piece(4096, 'p');
        AvmString chain = ctx.make_char('c');
        while (chain.len() <= (2u << 20)) chain = AvmString::concat(mc, chain, AvmString::new_utf8(mc, piece));
        ASSERT_NE(reserved::size_of(chain.repr()->owner()->ptr()), 0u);
        // A piece longer than the room the chain's buffer holds: it grows.
        const AvmStringRepr& grown = *chain.repr()->owner();
        const AvmString p = AvmString::new_utf8(mc, std::string(grown.capacity() - grown.chars_used() + 1, 'q'));
        struct Row {
            const char* what;
            AvmString left, right;
            bool in_place;
        };
        const Row rows[] = {
            {"room in the buffer", ab, ctx.make_char('c'), true},
            {"the left side short of the frontier", ab, ctx.make_char('d'), false},
            {"a wide right side on a narrow buffer", ab, wide, false},
            {"a chain grown in its own mapping", chain, p, true},
            {"an empty side", ab, AvmString::new_ascii_static(mc, ""), true},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.what);
            const AvmStringRepr& owner = row.left.is_dependent() ? *row.left.repr()->owner() : *row.left.repr();
            const bool room = owner.capacity() - owner.chars_used() >= row.right.len();
            const uint64_t asked = AvmString::concat_allocation(row.left, row.right);
            const AvmString out = AvmString::concat(mc, row.left, row.right);
            if (row.in_place) {
                EXPECT_EQ(out.as_wstr().data(), row.left.as_wstr().data());
                EXPECT_EQ(asked, room ? 0u : uint64_t{row.right.len()});
            } else {
                EXPECT_NE(out.as_wstr().data(), row.left.as_wstr().data());
                EXPECT_EQ(asked, out.repr()->gc_external_bytes());
            }
        }
    });
}

TEST_F(StringsTest, ConcatWidthAndEmptySides) {
    with([](StringContext& ctx, Root&) {
        Mutation& mc = ctx.gc();
        const AvmString narrow = AvmString::concat(mc, ctx.make_char('x'), ctx.make_char('y'));
        const AvmString wide = ctx.make_char(0x20AC);
        const AvmString mixed = AvmString::concat(mc, narrow, wide);
        EXPECT_FALSE(mixed.is_dependent());  // never in place across widths
        EXPECT_TRUE(mixed.is_wide());
        EXPECT_EQ(units(mixed), (std::vector<uint16_t>{'x', 'y', 0x20AC}));
        EXPECT_EQ(narrow.repr()->chars_used(), 2u);

        const AvmString empty = ctx.common().empty();
        EXPECT_TRUE(AvmString::ptr_eq(AvmString::concat(mc, empty, narrow), narrow));
        EXPECT_TRUE(AvmString::ptr_eq(AvmString::concat(mc, narrow, empty), narrow));
    });
}

TEST_F(StringsTest, ConcatCapacities) {
    const std::pair<uint64_t, uint32_t> cases[] = {
        {1, 32},
        {31, 32},
        {32, 64},
        {1'048'576, 2'097'152},
        {1'048'577, 2'097'153},
        {2'146'435'072, WStr::MAX_LEN},
        {WStr::MAX_LEN, WStr::MAX_LEN},
    };
    for (const auto& [n, cap] : cases) EXPECT_EQ(AvmString::concat_capacity(n), cap) << n;
}

// A script's `s = s + x` loop copies each unit a bounded number of times,
// whatever the widths of the string and its pieces: the results share a few
// buffers whose sizes grow geometrically, and the units copied into new buffers
// grow in proportion to the length.
TEST_F(StringsTest, AppendLoopCopiesLinearly) {
    struct Case {
        const char* name;
        uint16_t first;            // the unit the string starts with (0: empty)
        uint16_t (*piece)(int i);  // the unit appended at step i
    };
    const Case cases[] = {
        {"narrow onto narrow", 0, [](int i) -> uint16_t { return 'a' + i % 26; }},
        {"narrow onto wide", 0x4E2D, [](int i) -> uint16_t { return 'a' + i % 26; }},
        {"wide onto narrow", 'x', [](int i) -> uint16_t { return 0x3041 + i % 80; }},
        {"mixed widths", 0, [](int i) -> uint16_t { return i % 3 == 0 ? 0x0416 : 'a' + i % 26; }},
        {"Latin-1 onto wide", 0x4E2D, [](int i) -> uint16_t { return 0xC0 + i % 64; }},
    };
    auto run = [&](const Case& c, int n, size_t& buffers_out) {
        uint64_t copied = 0;
        with([&](StringContext& ctx, Root&) {
            Mutation& mc = ctx.gc();
            AvmString s = c.first ? ctx.make_char(c.first) : ctx.common().empty();
            std::vector<uint16_t> expect;
            if (c.first) expect.push_back(c.first);
            std::set<const void*> buffers;
            for (int i = 0; i < n; ++i) {
                const uint16_t u = c.piece(i);
                s = AvmString::concat(mc, s, ctx.make_char(u));
                expect.push_back(u);
                if (!s.is_dependent()) copied += s.len();  // a new buffer took every unit
                buffers.insert(s.as_wstr().data());
                if (copied > 3u * static_cast<uint64_t>(n)) {
                    // Quadratic: stop before the buffers fill the machine.
                    ADD_FAILURE() << c.name << ": " << copied << " units copied after " << i + 1 << " appends";
                    break;
                }
            }
            if (s.len() == expect.size()) {
                EXPECT_EQ(units(s), expect) << c.name;
            }
            buffers_out = buffers.size();
        });
        return copied;
    };
    for (const Case& c : cases) {
        size_t buffers_small = 0, buffers_large = 0;
        const uint64_t small = run(c, 100000, buffers_small);
        const uint64_t large = run(c, 200000, buffers_large);
        EXPECT_LT(buffers_small, 20u) << c.name;
        EXPECT_LE(buffers_large, buffers_small + 1) << c.name;
        EXPECT_LE(small, 3u * 100000) << c.name;
        EXPECT_LE(large, 3u * 200000) << c.name;
    }
}

// Past a mebibyte an append chain still grows its buffer geometrically: a
// 24 MiB string built from 4 KiB pieces copies each unit a bounded number of
// times into a handful of buffers, and every string of the chain keeps the
// value it had when it was made.
TEST_F(StringsTest, LongAppendChainCopiesLinearlyAndKeepsEachValue) {
    constexpr uint32_t kPiece = 4096, kPieces = 6144;
    with([&](StringContext& ctx, Root&) {
        Mutation& mc = ctx.gc();
        std::string piece(kPiece, 'a');
        AvmString s = ctx.common().empty();
        uint64_t copied = 0;
        std::set<const void*> buffers;
        std::vector<std::pair<AvmString, uint32_t>> samples;  // an early string and its piece count
        for (uint32_t i = 0; i < kPieces; ++i) {
            piece[0] = static_cast<char>('a' + i % 26);
            s = AvmString::concat(mc, s, AvmString::new_utf8(mc, piece));
            if (!s.is_dependent()) copied += s.len();
            buffers.insert(s.as_wstr().data());
            if (i % 1000 == 0) samples.emplace_back(s, i + 1);
        }
        EXPECT_EQ(s.len(), uint64_t{kPiece} * kPieces);
        EXPECT_LE(copied, 2u * s.len());
        EXPECT_LT(buffers.size(), 20u);
        for (const auto& [early, count] : samples) {
            ASSERT_EQ(early.len(), count * kPiece);
            for (uint32_t k = 0; k < count; ++k) {
                ASSERT_EQ(early.as_wstr().at(k * kPiece), 'a' + k % 26) << count << " " << k;
                ASSERT_EQ(early.as_wstr().at(k * kPiece + 1), 'a');
            }
        }
        // The chain's buffer grows eightfold past a mebibyte; a one-off
        // concatenation of a long string keeps the old slack.
        EXPECT_EQ(AvmString::append_capacity(4u << 20), 32u << 20);
        EXPECT_EQ(AvmString::append_capacity(1000), AvmString::concat_capacity(1000));
        EXPECT_EQ(AvmString::append_capacity(WStr::MAX_LEN), WStr::MAX_LEN);
        const AvmString fresh = AvmString::new_utf8(mc, std::string(2u << 20, 'z'));
        const AvmString once = AvmString::concat(mc, fresh, AvmString::new_utf8(mc, "!"));
        EXPECT_EQ(once.repr()->capacity(), (2u << 20) + 1 + (1u << 20));
        EXPECT_EQ(once.as_wstr().at(2u << 20), '!');
        EXPECT_EQ(fresh.len(), 2u << 20);
    });
}

// Past a mebibyte an append chain moves once into a mapping of its own and
// grows there in place: every later string of the chain reads that one
// buffer, the arena counts at most twice the text for it, no outgrown buffer
// of the chain's is left bigger than the mebibyte, and the mapping goes with
// the chain's last string.
TEST_F(StringsTest, LongAppendChainGrowsInItsOwnMapping) {
    constexpr uint32_t kPiece = 4096, kPieces = 6144;  // 24 MiB
    for (const uint16_t first : {uint16_t{'a'}, uint16_t{0x4E2D}}) {
        SCOPED_TRACE(first);
        const void* mapping = nullptr;
        with([&](StringContext& ctx, Root& root) {
            Mutation& mc = ctx.gc();
            std::string piece(kPiece, 'a');
            AvmString s = ctx.make_char(first);
            std::set<const void*> late_buffers;
            std::vector<std::pair<AvmString, uint32_t>> samples;
            // What the chain's buffers add to the arena's count, the pieces aside.
            const uint64_t before = arena.external_bytes();
            uint64_t pieces = 0;
            for (uint32_t i = 0; i < kPieces; ++i) {
                piece[0] = static_cast<char>('a' + i % 26);
                const AvmString p = AvmString::new_utf8(mc, piece);
                pieces += p.repr()->gc_external_bytes();
                s = AvmString::concat(mc, s, p);
                if (s.len() > (2u << 20)) late_buffers.insert(s.as_wstr().data());
                if (i % 1000 == 999) samples.emplace_back(s, i + 1);
            }
            EXPECT_EQ(s.is_wide(), first > 0xFF);
            ASSERT_EQ(late_buffers.size(), 1u);
            mapping = *late_buffers.begin();
            EXPECT_GE(reserved::size_of(mapping), size_t{WStr::MAX_LEN});
            const uint64_t text_bytes = uint64_t{s.len()} << (s.is_wide() ? 1 : 0);
            EXPECT_LE(s.repr()->owner()->gc_external_bytes(), 2 * text_bytes);
            EXPECT_LE(arena.external_bytes() - before - pieces, 2 * text_bytes + (8u << 20));
            for (const auto& [early, count] : samples) {
                ASSERT_EQ(early.len(), 1 + count * kPiece);
                for (uint32_t k = 0; k < count; k += 97) ASSERT_EQ(early.as_wstr().at(1 + k * kPiece), 'a' + k % 26);
            }
            root.held.assign(1, s);
        });
        arena.collect_all();
        EXPECT_NE(reserved::size_of(mapping), 0u);
        with([&](StringContext&, Root& root) { root.held.clear(); });
        arena.collect_all();
        EXPECT_EQ(reserved::size_of(mapping), 0u);
    }
}

// (a + b) + c appends c in place for every mix of widths that a wide buffer
// can hold; a narrow buffer takes no wide units.
TEST_F(StringsTest, ConcatInPlaceAcrossWidths) {
    struct Case {
        uint16_t a, b, c;
        bool in_place;
    };
    const Case cases[] = {
        {'a', 'b', 'c', true},     {0x4E2D, 'b', 'c', true},     {'a', 0x4E2D, 'c', true},
        {'a', 'b', 0x4E2D, false}, {0x4E2D, 0x6587, 0xE9, true}, {0xE9, 0xE8, 0x6587, false},
    };
    with([&](StringContext& ctx, Root&) {
        Mutation& mc = ctx.gc();
        for (const Case& k : cases) {
            const AvmString ab = AvmString::concat(mc, ctx.make_char(k.a), ctx.make_char(k.b));
            const AvmString abc = AvmString::concat(mc, ab, ctx.make_char(k.c));
            EXPECT_EQ(abc.is_dependent(), k.in_place) << k.a << " " << k.b << " " << k.c;
            EXPECT_EQ(units(abc), (std::vector<uint16_t>{k.a, k.b, k.c}));
            EXPECT_EQ(units(ab), (std::vector<uint16_t>{k.a, k.b}));
            EXPECT_EQ(abc.is_wide(), k.a > 0xFF || k.b > 0xFF || k.c > 0xFF);
        }
    });
}

TEST_F(StringsTest, InPlaceAppendsSurviveCollections) {
    for (int round = 0; round < 50; ++round) {
        with([&](StringContext& ctx, Root& root) {
            AvmString s = root.held.empty() ? ctx.common().empty() : root.held.back();
            for (int i = 0; i < 10; ++i) {
                s = AvmString::concat(ctx.gc(), s, ctx.make_char(static_cast<uint16_t>('0' + i)));
            }
            root.held.assign(1, s);
        });
        arena.collect_all();
    }
    with([](StringContext&, Root& root) {
        const AvmString s = root.held.back();
        ASSERT_EQ(s.len(), 500u);
        for (uint32_t i = 0; i < 500; ++i) ASSERT_EQ(s.as_wstr().at(i), '0' + i % 10);
    });
}

// A script that makes a 1 MiB string every frame and keeps only the first
// one, the collector paying its debt after each frame: the text counts as
// allocation, so collection keeps up and the text held stays within three
// times the live text plus 64 MiB, by the arena's own accounting.
TEST(StringPacing, OneMegabyteStringPerFrameStaysBounded) {
    struct PacingRoot {
        AvmStringInterner interner;
        std::vector<AvmString> held;  // the first string and this frame's
        void trace(Tracer& t) const {
            interner.trace(t);
            t.visit(held);
        }
    };
    Arena<PacingRoot> arena([](Mutation& mc) { return PacingRoot{AvmStringInterner::make(mc), {}}; });
    constexpr std::size_t kMiB = 1 << 20;
    constexpr int kFrames = 300;
    const std::string text(kMiB, 'x');
    std::size_t peak = 0;
    std::size_t live = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        live = arena.mutate([&](Mutation& mc, PacingRoot& root) {
            const AvmString s = AvmString::new_utf8(mc, text);
            if (root.held.size() < 2) {
                root.held.push_back(s);
            } else {
                root.held[1] = s;
            }
            std::size_t bytes = 0;
            for (const AvmString& h : root.held) bytes += h.repr()->gc_external_bytes();
            return bytes;
        });
        peak = std::max(peak, arena.external_bytes());
        arena.collect_debt();
    }
    EXPECT_GE(live, 2 * kMiB);
    EXPECT_LE(peak, 3 * live + 64 * kMiB) << "live " << live;
    RecordProperty("peak_external_bytes", std::to_string(peak));
    EXPECT_GE(arena.cycles_finished(), 10u);
    // The accounting holds exactly the text of the strings still alive.
    arena.collect_all();
    EXPECT_EQ(arena.external_bytes(), live);
}

TEST_F(StringsTest, OverLongConcatIsReported) {
    with([](StringContext& ctx, Root&) {
        Mutation& mc = ctx.gc();
        // Stand-ins for huge strings: the length is checked before any unit is read.
        static const uint8_t tiny[1] = {'x'};
        const AvmString half(mc.alloc<AvmStringRepr>(tiny, WStr::MAX_LEN / 2 + 1, 0u, 0u));
        auto r = AvmString::concat_checked(mc, half, half);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().len, uint64_t{WStr::MAX_LEN} + 1);
        try {
            AvmString::concat(mc, half, half);
            FAIL() << "no panic";
        } catch (const pennon::Panic& p) {
            EXPECT_EQ(p.message(), "Too many code units in Pennon string (len = 2147483648)");
        }
    });
}

// What the script machines' join does: views of script strings, one result.
TEST_F(StringsTest, JoinOfScriptStrings) {
    with([](StringContext& ctx, Root&) {
        Mutation& mc = ctx.gc();
        const std::vector<AvmString> items = {ctx.make_char('a'), AvmString::new_utf8(mc, "b\xC3\xA9"),
                                              ctx.common().str_length};
        auto joined =
            pennon_wstr::ops::str_join_checked_by(items, latin1(", "), [](AvmString s) { return s.as_wstr(); });
        ASSERT_TRUE(joined);
        EXPECT_FALSE(joined->is_wide());
        EXPECT_EQ(units(*joined), units(latin1("a, b\xE9, length")));
        const AvmString result = AvmString::make(mc, std::move(*joined));
        EXPECT_EQ(result.repr()->capacity(), 13u);  // joined with exactly its length
    });
}

TEST_F(StringsTest, Substrings) {
    with([](StringContext& ctx, Root&) {
        Mutation& mc = ctx.gc();
        const AvmString s = AvmString::new_utf8(mc, "h\xC3\xA9llo world");
        const AvmString sub = ctx.substring(s, 1, 9);
        EXPECT_TRUE(Gc<AvmStringRepr>::ptr_eq(sub.repr()->owner(), s.repr()));
        const AvmString subsub = ctx.substring(sub, 2, 6);
        EXPECT_TRUE(Gc<AvmStringRepr>::ptr_eq(subsub.repr()->owner(), s.repr()));
        EXPECT_EQ(units(subsub), units(latin1("lo w")));
        EXPECT_EQ(subsub.as_wstr().data(), static_cast<const uint8_t*>(s.as_wstr().data()) + 3);

        EXPECT_TRUE(AvmString::ptr_eq(ctx.substring(s, 0, 1), ctx.common().ascii_char('h')));
        const AvmString e_acute = ctx.substring(s, 1, 2);
        EXPECT_TRUE(e_acute.is_dependent());
        EXPECT_EQ(units(e_acute), (std::vector<uint16_t>{0xE9}));
        EXPECT_TRUE(AvmString::ptr_eq(ctx.substring(s, 4, 4), ctx.common().empty()));
        EXPECT_THROW(ctx.substring(s, 5, 4), pennon::Panic);
        EXPECT_THROW(ctx.substring(s, 0, 12), pennon::Panic);

        const AvmString w = AvmString::new_utf8(mc,
                                                "\xE2\x82\xAC"
                                                "ab");
        const AvmString wsub = ctx.substring(w, 1, 3);
        EXPECT_TRUE(wsub.is_wide());
        EXPECT_EQ(units(wsub), (std::vector<uint16_t>{'a', 'b'}));
    });
}

TEST_F(StringsTest, MakeChar) {
    with([](StringContext& ctx, Root&) {
        EXPECT_TRUE(AvmString::ptr_eq(ctx.make_char(0x41), ctx.make_char(0x41)));
        EXPECT_TRUE(AvmString::ptr_eq(ctx.make_char(0x7F), ctx.common().ascii_char(127)));
        const AvmString e1 = ctx.make_char(0xE9), e2 = ctx.make_char(0xE9);
        EXPECT_FALSE(AvmString::ptr_eq(e1, e2));
        EXPECT_FALSE(e1.is_wide());
        EXPECT_FALSE(e1.is_interned());
        EXPECT_TRUE(e1 == e2);
        EXPECT_FALSE(AvmString::ptr_eq(ctx.make_char(0x80), ctx.make_char(0x80)));
        EXPECT_TRUE(ctx.make_char(0x20AC).is_wide());
    });
}

// Copies of up to 32 bytes keep their units in their own object (no buffer
// to count or free); longer ones, and every concatenation, get a buffer.
TEST_F(StringsTest, ShortCopiesKeepTheirUnitsInTheirObject) {
    const std::u16string wide16(16, u'\x4e2d'), wide17(17, u'\x4e2d');
    struct Row {
        std::u16string text;
        bool inside;
    };
    const Row rows[] = {
        {u"a", true},
        {u"x1234", true},
        {std::u16string(32, u'n'), true},
        {std::u16string(33, u'n'), false},
        {u"\x4e2d\x6587", true},
        {wide16, true},
        {wide17, false},
    };
    with([&](StringContext& ctx, Root& root) {
        Mutation& mc = ctx.gc();
        for (const Row& row : rows) {
            pennon_wstr::WString w;
            for (const char16_t u : row.text) w.push(static_cast<uint16_t>(u));
            const AvmString s = AvmString::make(mc, w.as_wstr());
            SCOPED_TRACE(row.text.size());
            EXPECT_EQ(units(s), units(w.as_wstr()));
            EXPECT_NE(s.as_wstr().data(), w.as_wstr().data());
            EXPECT_EQ(s.repr()->capacity() == 0, row.inside);
            EXPECT_EQ(s.repr()->gc_external_bytes() == 0, row.inside);
            root.held.push_back(s);
            // Appending copies it into a buffer and leaves it as it was.
            const AvmString more = AvmString::concat(mc, s, ctx.make_char('z'));
            EXPECT_EQ(more.len(), s.len() + 1);
            EXPECT_EQ(more.as_wstr().at(s.len()), 'z');
            EXPECT_EQ(units(s), units(w.as_wstr()));
            // A piece of it depends on it and reads its units.
            const AvmString piece = ctx.substring(s, 0, 2 > s.len() ? s.len() : 2);
            root.held.push_back(piece);
        }
    });
    arena.collect_all();
    with([&](StringContext&, Root& root) {
        for (size_t i = 0; i < std::size(rows); ++i) {
            const AvmString s = root.held[2 * i];
            ASSERT_EQ(s.len(), rows[i].text.size());
            for (uint32_t k = 0; k < s.len(); ++k) EXPECT_EQ(s.as_wstr().at(k), rows[i].text[k]);
            const AvmString piece = root.held[2 * i + 1];
            for (uint32_t k = 0; k < piece.len(); ++k) EXPECT_EQ(piece.as_wstr().at(k), rows[i].text[k]);
        }
    });
}

TEST_F(StringsTest, InterningDependentStringsCopiesThem) {
    with([](StringContext& ctx, Root&) {
        Mutation& mc = ctx.gc();
        const AvmString base = AvmString::new_utf8(mc, "prefix.nomen");
        const AvmString dep = ctx.substring(base, 7, 12);
        const AvmAtom atom = ctx.intern(dep);
        EXPECT_FALSE(atom.as_string().is_dependent());
        EXPECT_NE(atom.as_wstr().data(), dep.as_wstr().data());
        EXPECT_EQ(units(atom.as_wstr()), units(latin1("nomen")));
        EXPECT_EQ(ctx.intern(dep), atom);
        EXPECT_EQ(ctx.intern(atom), atom);
        pennon_wstr::WString owned = pennon_wstr::WString::from_utf8("nomen");
        EXPECT_EQ(ctx.intern_wstr(std::move(owned)), atom);
        EXPECT_EQ(ctx.intern_wstr(latin1("nomen")), atom);

        // A string that owns its buffer becomes the interned one itself.
        const AvmString own = AvmString::new_utf8(mc, "fresh");
        EXPECT_TRUE(AvmString::ptr_eq(ctx.intern(own), own));
        EXPECT_TRUE(own.is_interned());
    });
}

TEST_F(StringsTest, WidthsInternAlike) {
    with([](StringContext& ctx, Root&) {
        Mutation& mc = ctx.gc();
        const uint16_t wide_units[] = {'k', 0xE9, 'y'};
        const AvmString wide = AvmString::make(mc, WStr::from_wide(wide_units));
        const AvmString narrow = AvmString::make(mc, latin1("k\xE9y"));
        EXPECT_TRUE(wide.is_wide());
        EXPECT_EQ(repr::property_hash_of(wide), repr::property_hash_of(narrow));
        EXPECT_EQ(wide.property_hash(), narrow.property_hash());
        EXPECT_EQ(ctx.intern(wide), ctx.intern(narrow));
        EXPECT_TRUE(wide == narrow);
    });
}

TEST_F(StringsTest, PropertyHashSeedAndCache) {
    with([](StringContext& ctx, Root&) {
        // FNV-1a from its own start over 01 00 00 00 41 (the text "A").
        uint64_t h = 0xa8c7f832281a39c5ull;
        for (uint8_t b : {1, 0, 0, 0, 0x41}) h = (h ^ b) * 0x100000001b3ull;
        EXPECT_EQ(repr::property_hash_of(latin1("A")), h);
        const AvmString a = ctx.make_char('A');
        EXPECT_EQ(a.property_hash(), static_cast<uint32_t>(h));
        EXPECT_EQ(a.property_hash(), static_cast<uint32_t>(h));
    });
}

TEST_F(StringsTest, EqualityRules) {
    with([](StringContext& ctx, Root&) {
        Mutation& mc = ctx.gc();
        const AvmString x1 = AvmString::new_utf8(mc, "same"), x2 = AvmString::new_utf8(mc, "same");
        EXPECT_TRUE(x1 == x2);
        const AvmAtom a = ctx.intern(x1);
        const AvmAtom b = ctx.intern_static(latin1("other"));
        EXPECT_FALSE(AvmString(a) == AvmString(b));
        EXPECT_TRUE(AvmString(a) == x2);  // interned against plain: by text
        EXPECT_FALSE(AvmString(a) == ctx.make_char('s'));
        EXPECT_EQ(fmt::format("{} {:?}", x1, AvmString::new_utf8(mc, "q\"")), "same \"q\\\"\"");
    });
}

TEST_F(StringsTest, CommonStringsAreTheInternedOnes) {
    std::vector<const void*> before;
    with([&](StringContext& ctx, Root&) {
        const CommonStrings& c = ctx.common();
        EXPECT_EQ(ctx.interner().interned().len(), CommonStrings::COUNT);
        EXPECT_EQ(ctx.intern_static(latin1("length")), c.str_length);
        EXPECT_EQ(ctx.intern_wstr(latin1("length")), c.str_length);
        EXPECT_FALSE(ctx.intern_static(latin1("Length")) == c.str_length);
        EXPECT_EQ(ctx.intern_wstr(latin1("-Infinity")), c.str_minus_infinity);
        EXPECT_EQ(ctx.intern_wstr(latin1("[object Object]")), c.str_object_object);
        EXPECT_EQ(ctx.intern_wstr(latin1("__proto__")), c.str___proto__);
        EXPECT_EQ(ctx.intern_wstr(latin1("localhost")), c.str_local_host);
        EXPECT_EQ(ctx.intern_wstr(latin1("")), c.empty());
        EXPECT_EQ(ctx.intern_wstr(latin1("a")), c.ascii_char('a'));
        EXPECT_FALSE(c.str_Boolean == c.str_boolean);
        EXPECT_EQ(c.ascii_char(0).len(), 1u);
        EXPECT_EQ(c.ascii_char(0).as_wstr().at(0), 0u);
        for (uint16_t u = 0; u < 128; ++u) before.push_back(c.ascii_char(u).repr().get());
        before.push_back(c.str_zoom.repr().get());
    });
    for (int i = 0; i < 3; ++i) arena.collect_all();
    with([&](StringContext& ctx, Root&) {
        const CommonStrings& c = ctx.common();
        for (uint16_t u = 0; u < 128; ++u) EXPECT_EQ(ctx.make_char(u).repr().get(), before[u]);
        EXPECT_EQ(ctx.intern_wstr(latin1("zoom")).repr().get(), before[128]);
        EXPECT_EQ(c.str_zoom.repr().get(), before[128]);
    });
}

TEST_F(StringsTest, CollectedInternedStringsAreReplaced) {
    with([&](StringContext& ctx, Root&) { ctx.intern_wstr(latin1("ephemeral")); });
    size_t entries_before = 0;
    with([&](StringContext& ctx, Root&) { entries_before = ctx.interner().interned().len(); });
    arena.collect_all();
    with([&](StringContext& ctx, Root& root) {
        const AvmAtom again = ctx.intern_wstr(latin1("ephemeral"));
        root.held.push_back(again);
        // The dead entry was met and removed, the new one added.
        EXPECT_EQ(ctx.interner().interned().len(), entries_before);
        EXPECT_EQ(ctx.intern_wstr(latin1("ephemeral")), again);
    });
    arena.collect_all();
    with([&](StringContext& ctx, Root& root) {
        EXPECT_TRUE(AvmString::ptr_eq(ctx.intern_wstr(latin1("ephemeral")), root.held.back()));
    });
}

// Strings no one holds are collected, and the set does not keep growing with
// them: full tables are pruned before they grow.
TEST_F(StringsTest, WeakSetIsPrunedNotGrownByDeadEntries) {
    size_t max_buckets = 0;
    for (int round = 0; round < 40; ++round) {
        with([&](StringContext& ctx, Root&) {
            for (int i = 0; i < 1000; ++i) {
                ctx.intern_wstr(pennon_wstr::WString::from_utf8(fmt::format("r{}-{}", round, i)));
            }
            max_buckets = std::max(max_buckets, ctx.interner().interned().buckets());
        });
        arena.collect_all();
    }
    // 497 common strings plus at most two rounds of 1000 live or not yet pruned.
    EXPECT_LE(max_buckets, 4096u);
    with([&](StringContext& ctx, Root&) {
        EXPECT_EQ(ctx.intern_wstr(latin1("zoom")), ctx.common().str_zoom);
        const size_t n = ctx.interner().interned().len();
        EXPECT_GE(n, CommonStrings::COUNT);
    });
    EXPECT_LT(arena.live_objects(), CommonStrings::COUNT + 2100);
}

// Interning while a collection cycle is running: weak entries added mid-cycle
// neither keep their strings alive nor lose the ones held.
TEST_F(StringsTest, InterningDuringIncrementalMarking) {
    with([](StringContext& ctx, Root& root) {
        for (int i = 0; i < 2000; ++i) root.held.push_back(AvmString::new_utf8(ctx.gc(), fmt::format("h{}", i)));
    });
    arena.collect_step(1000);  // start a cycle, part way through marking
    ASSERT_EQ(arena.phase(), pennon_gc::CollectionPhase::Marking);
    with([](StringContext& ctx, Root& root) {
        root.held.push_back(ctx.intern_wstr(latin1("kept-mid-cycle")));
        ctx.intern_wstr(latin1("dropped-mid-cycle"));
    });
    arena.finish_cycle();
    arena.collect_all();
    with([](StringContext& ctx, Root& root) {
        EXPECT_TRUE(AvmString::ptr_eq(ctx.intern_wstr(latin1("kept-mid-cycle")), root.held.back()));
        const size_t before = ctx.interner().interned().len();
        ctx.intern_wstr(latin1("dropped-mid-cycle"));  // its dead entry is replaced
        EXPECT_EQ(ctx.interner().interned().len(), before);
    });
}

}  // namespace

}  // namespace avm_string_test

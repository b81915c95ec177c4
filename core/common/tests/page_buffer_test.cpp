// Page buffers: a page a text field hands out and writes on itself, while a
// script's concatenations onto its pages keep their own tails and stay
// unjoined until their text is read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/avm_string.hpp"
#include "gc/arena.hpp"
#include "memory/alloc_admission.hpp"
#include "memory/memory_ceiling.hpp"
#include "wstr/ops.hpp"

namespace page_buffer_test {

using namespace pennon_common::avm_string;
using pennon_gc::Arena;
using pennon_gc::Mutation;
using pennon_gc::Tracer;

struct Root {
    std::vector<AvmString> held;
    void trace(Tracer& t) const { t.visit(held); }
};

struct PageBufferTest : ::testing::Test {
    Arena<Root> arena{[](Mutation&) { return Root{}; }};
};

namespace {

WStr latin1(std::string_view s) { return WStr::from_latin1(s); }

std::string text(WStr s) {
    std::string out;
    for (const uint16_t u : s) out += static_cast<char>(u);
    return out;
}

}  // namespace

TEST_F(PageBufferTest, AScriptsAppendKeepsItsTailWhileThePageIsWrittenOn) {
    arena.mutate([](Mutation& mc, Root& root) {
        const AvmString page = AvmString::new_page(mc, latin1("<P>a</P>"), latin1("<P>b</P>"), 64);
        const AvmString raw = AvmString::new_utf8(mc, "<p>c</p>");
        const AvmString appended = AvmString::concat(mc, page, raw);
        ASSERT_EQ(appended.len(), 24u);
        const auto parts = appended.page_and_tail();
        ASSERT_TRUE(parts);
        EXPECT_TRUE(AvmString::ptr_eq(parts->page, page));
        EXPECT_EQ(text(parts->tail), "<p>c</p>");
        EXPECT_EQ(AvmString::concat_allocation(page, raw), raw.len());

        // The field writes its own reading of the page in the room the
        // script's append did not take.
        const auto next = AvmString::extend_page(mc, page, 8, latin1("<P>b</P><P>c</P>"));
        ASSERT_TRUE(next);
        EXPECT_EQ(next->as_wstr().data(), page.as_wstr().data());
        EXPECT_EQ(text(*next), "<P>a</P><P>b</P><P>c</P>");
        EXPECT_EQ(text(page), "<P>a</P><P>b</P>");
        EXPECT_TRUE(appended.page_and_tail());  // nothing above read it whole
        EXPECT_EQ(text(appended), "<P>a</P><P>b</P><p>c</p>");
        EXPECT_FALSE(appended.page_and_tail());
        EXPECT_FALSE(appended.is_dependent());
        root.held = {page, *next, appended};
    });
    arena.collect_all();
    arena.mutate([](Mutation& mc, Root& root) {
        // Joined, it owns a buffer with no room: an append onto it copies.
        const AvmString joined = root.held[2];
        const AvmString more = AvmString::concat(mc, joined, AvmString::new_utf8(mc, "!"));
        EXPECT_NE(more.as_wstr().data(), joined.as_wstr().data());
        EXPECT_EQ(text(joined), "<P>a</P><P>b</P><p>c</p>");
        EXPECT_EQ(text(more), "<P>a</P><P>b</P><p>c</p>!");
        EXPECT_EQ(text(root.held[1]), "<P>a</P><P>b</P><P>c</P>");
    });
}

TEST_F(PageBufferTest, APageIsWrittenOnOnlyFromItsBuffersLastPage) {
    struct Case {
        const char* name;
        uint32_t keep;
        const char* tail;  // UTF-8
        bool from_older_page;
        uint32_t capacity;
        bool written;
    };
    const Case cases[] = {
        {"goes on from the last paragraph", 8, "<P>b</P><P>c</P>", false, 64, true},
        {"goes on from the page's end", 16, "<P>c</P>", false, 64, true},
        {"rewrites the last paragraph", 8, "<P>B</P><P>c</P>", false, 64, false},
        {"shorter than the kept paragraph", 8, "<P>b", false, 64, false},
        {"an older page", 8, "<P>b</P><P>c</P>", true, 64, false},
        {"no room left", 8, "<P>b</P><P>c</P>", false, 16, false},
        {"wide onto narrow", 16, "\xe2\x82\xac", false, 64, false},
    };
    for (const Case& c : cases) {
        arena.mutate([&](Mutation& mc, Root&) {
            const AvmString first = AvmString::new_page(mc, latin1("<P>a</P>"), latin1("<P>b</P>"), c.capacity);
            // The next page read the same: the buffer's last page, nothing written.
            const auto second = AvmString::extend_page(mc, first, 8, latin1("<P>b</P>"));
            ASSERT_TRUE(second) << c.name;
            AvmString page = *second;
            if (c.from_older_page) {
                ASSERT_TRUE(AvmString::extend_page(mc, *second, 16, latin1("<P>x</P>"))) << c.name;
            }
            const WString tail = WString::from_utf8(c.tail);
            const std::string before = text(page);
            const auto next = AvmString::extend_page(mc, page, c.keep, tail.as_wstr());
            EXPECT_EQ(next.has_value(), c.written) << c.name;
            if (next) {
                EXPECT_EQ(text(*next), before.substr(0, c.keep) + c.tail) << c.name;
            }
            EXPECT_EQ(text(page), before) << c.name;
        });
    }
}

TEST_F(PageBufferTest, AWideAppendOntoANarrowPageIsCopiedWhole) {
    arena.mutate([](Mutation& mc, Root&) {
        const AvmString page = AvmString::new_page(mc, latin1("<P>a</P>"), WStr(), 64);
        const AvmString wide = AvmString::make(mc, WString::from_utf8("\xc3\xa9\xe2\x82\xac").as_wstr());
        ASSERT_TRUE(wide.is_wide());
        const AvmString s = AvmString::concat(mc, page, wide);
        EXPECT_FALSE(s.page_and_tail());
        EXPECT_EQ(s.len(), 10u);
        EXPECT_EQ(s.as_wstr().at(9), 0x20ac);
        // The page's room is still the field's.
        EXPECT_TRUE(AvmString::extend_page(mc, page, 8, latin1("<P>b</P>")));
    });
}

TEST_F(PageBufferTest, AJoinIsCountedWholeAndOneRefusedReadsZerosOfItsLength) {
    namespace ceiling = pennon_memory::memory_ceiling;
    constexpr uint32_t kPage = 8u << 20;  // past the size a join asks admission for
    const std::string page_text(kPage, 'p');
    arena.mutate([&](Mutation& mc, Root& root) {
        const AvmString page = AvmString::new_page(mc, latin1(page_text), WStr(), kPage + 64);
        root.held = {page, AvmString::concat(mc, page, AvmString::new_utf8(mc, "<p>a</p>")),
                     AvmString::concat(mc, page, AvmString::new_utf8(mc, "<p>b</p>"))};
    });
    // Read whole, a string counts its whole text in the arena.
    const std::size_t before = arena.external_bytes();
    arena.mutate([&](Mutation&, Root& root) {
        ASSERT_TRUE(root.held[1].page_and_tail());
        EXPECT_EQ(root.held[1].as_wstr().at(kPage + 3), 'a');
        EXPECT_FALSE(pennon_common::avm_string::join_refused);
    });
    EXPECT_GE(arena.external_bytes(), before + kPage);

    // A ceiling the process is already past: the join is refused, the
    // string reads as zeros of its length and stays a page and a tail.
    pennon_memory::alloc_admission::testing::reset();
    ceiling::set_limit(uint64_t{4} << 20);
    arena.mutate([&](Mutation&, Root& root) {
        const WStr refused = root.held[2].as_wstr();
        EXPECT_EQ(refused.len(), kPage + 8);
        EXPECT_EQ(refused.at(0), 0);
        EXPECT_EQ(refused.at(kPage + 7), 0);
        EXPECT_TRUE(pennon_common::avm_string::join_refused);
        EXPECT_TRUE(root.held[2].page_and_tail());
    });
    ceiling::set_limit(0);
    pennon_memory::alloc_admission::testing::reset();
    pennon_common::avm_string::join_refused = false;
    const std::size_t unjoined = arena.external_bytes();
    arena.mutate([&](Mutation&, Root& root) {
        EXPECT_EQ(root.held[2].as_wstr().at(kPage + 3), 'b');
        EXPECT_FALSE(root.held[2].page_and_tail());
        EXPECT_FALSE(pennon_common::avm_string::join_refused);
    });
    EXPECT_GE(arena.external_bytes(), unjoined + kPage);
    // Freed, each gives back what it was counted as.
    arena.mutate([](Mutation&, Root& root) { root.held.clear(); });
    arena.collect_all();
    EXPECT_LT(arena.external_bytes(), std::size_t{1} << 20);
}

}  // namespace page_buffer_test

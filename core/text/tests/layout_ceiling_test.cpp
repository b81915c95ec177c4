// Long texts under a memory ceiling: a field's layout is weighed by memory
// admission before it is built, as other large allocations are. A text whose
// layout would pass the ceiling is refused (logged, the field holds no text)
// and the process goes on; a text that fits is laid out whole.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/text/edit_text.hpp"
#include "core/text/tests/layout_fonts.hpp"
#include "memory/alloc_admission.hpp"
#include "memory/memory_ceiling.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_text::layout_ceiling_test {
namespace {

using testing::TestContext;
using F = swf::types::EditTextFlag;
namespace ceiling = pennon_memory::memory_ceiling;
namespace admission = pennon_memory::alloc_admission;

constexpr std::uint64_t kMiB = 1ull << 20;

// A script-free field of one long word, 40 pixels wide, wrapping.
struct LongWord {
    std::string text;
    swf::types::EditText tag;
    explicit LongWord(std::size_t length) : text(length, 'a') {
        tag.id = 1;
        tag.bounds = {swf::Twips{0}, swf::Twips{40 * 20}, swf::Twips{0}, swf::Twips{300 * 20}};
        tag.flags = F::HAS_TEXT | F::WORD_WRAP | F::MULTILINE | F::READ_ONLY;
        tag.initial_text = swf::SwfStr::from_str(text);
    }
};

// The device's RAM from "PENNON_TEST_RAM_MB" is the ceiling, as the player
// publishes it, with a reading of 40 MiB in use.
class LayoutCeiling : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("PENNON_TEST_RAM_MB", "136", 1);
        const auto ram = ceiling::device_ram::test_override();
        ASSERT_TRUE(ram);
        admission::testing::reset();
        ceiling::set_limit(*ram);
        ceiling::set_used(40 * kMiB);
        admission::note_publish();
    }
    void TearDown() override {
        ceiling::set_limit(0);
        ceiling::set_used(0);
        admission::testing::set_publishes(0);
        admission::testing::reset();
    }
};

TEST_F(LayoutCeiling, ATextPastTheCeilingIsRefusedOneThatFitsIsLaidOut) {
    TestContext ctx;
    struct Case {
        const char* name;
        std::size_t length;
        bool refused;
    };
    const Case cases[] = {
        // About 600 bytes a line of 7 characters: some 360 MB.
        {"4 MiB", std::size_t{4} << 20, true},
        {"100 KiB", std::size_t{100} << 10, false},
    };
    for (const Case& c : cases) {
        admission::testing::reset();
        pennon::testing::LogLines logs("pennon_render::alloc_admission");
        const LongWord field(c.length);
        const auto e = EditTextData::from_swf_tag(ctx, field.tag, {});
        bool logged = false;
        for (const auto& line : logs.lines())
            logged = logged || line.find("a text field's layout") != std::string::npos;
        if (c.refused) {
            EXPECT_EQ(e.text().len(), 0u) << c.name;
            EXPECT_EQ(e.layout().lines.size(), 1u) << c.name;
            EXPECT_TRUE(logged) << c.name;
        } else {
            EXPECT_EQ(e.text().len(), c.length) << c.name;
            // Every line holds a few characters of the word.
            EXPECT_GT(e.layout().lines.size(), c.length / 20) << c.name;
            EXPECT_EQ(e.layout().lines.back().end, c.length) << c.name;
            EXPECT_FALSE(logged) << c.name;
        }
    }
}

TEST_F(LayoutCeiling, AScriptsLongTextIsRefusedTheFieldStaysUsable) {
    TestContext ctx;
    const LongWord field(16);
    auto e = EditTextData::from_swf_tag(ctx, field.tag, {});
    ASSERT_EQ(e.text().len(), 16u);
    const std::string long_text(std::size_t{4} << 20, 'b');
    e.set_text(ctx, WString::from_utf8(long_text).as_wstr());
    EXPECT_EQ(e.text().len(), 0u);
    // A short text afterwards is taken as ever.
    e.set_text(ctx, WString::from_utf8("short").as_wstr());
    EXPECT_EQ(e.text().len(), 5u);
    EXPECT_EQ(e.layout().lines.back().end, 5u);
}

TEST(LayoutWithoutCeiling, ALongTextIsLaidOutWhole) {
    TestContext ctx;
    const LongWord field(std::size_t{1} << 20);
    const auto e = EditTextData::from_swf_tag(ctx, field.tag, {});
    EXPECT_EQ(e.text().len(), std::size_t{1} << 20);
    EXPECT_EQ(e.layout().lines.back().end, std::size_t{1} << 20);
}

}  // namespace
}  // namespace pennon_text::layout_ceiling_test

// The AS3 object window's Properties panel on the virtual screen over the
// haxe movie Avm2Objects: slots read as their values, a getter's row empty
// until its "Call Getter" button, clicked where tesseract reads it, runs the
// getter once and shows its result.
#include <fmt/format.h>

#include "core/avm2/vtable.hpp"
#include "core/debug_ui/avm2_handle.hpp"
#include "core/debug_ui/avm2_object_window.hpp"
#include "desktop/gui/tests/debug_screen/screen_host.hpp"

namespace pennon_gui::avm2_object_xtest {
namespace {

struct DebugOnScreenObjects : testing::ScreenHost {
    std::string movie_file() const override { return "Avm2Objects.swf"; }

    // The object's getter-call counter, read from its slot without running script.
    int getter_calls() {
        int out = -1;
        with_ctx([&](pennon_core::UpdateContext& ctx) {
            namespace a2 = pennon_core::avm2;
            const a2::Object o = holder_object(ctx, "counted");
            for (const auto& p : a2::public_properties(ctx.mc, o.ptr->vtable))
                if (fmt::format("{}", p.name.as_wstr()) == "getterCalls" && p.prop.kind == a2::Property::Kind::Slot)
                    out = o.ptr->slots.at(p.prop.id).as_integer();
        });
        return out;
    }
};

TEST_F(DebugOnScreenObjects, SlotsShowTheirValuesAndAGetterRunsOnItsButton) {
    std::string window;
    with_ctx([&](pennon_core::UpdateContext& ctx) {
        const auto counted = holder_object(ctx, "counted");
        window = pennon_debug_ui::avm2_window_name(ctx.mc, counted);
        ui().queue_message(
            pennon_core::debug_message::OpenAvm2ObjectWindow{pennon_debug_ui::make_avm2_handle(ctx, counted)});
    });
    frames(3);
    place(window, {10, 40}, {700, 430});
    auto words = read_with({"Counted", "plain", "label", "ratio"});
    EXPECT_TRUE(find(words, "Counted")) << all_text(words);
    const auto table = find(words, "Name");
    ASSERT_TRUE(table) << all_text(words);
    const std::pair<const char*, const char*> slots[] = {{"plain", "7"}, {"label", "hello"}, {"ratio", "0.1"}};
    for (const auto& [name, value] : slots)
        EXPECT_TRUE(reads(after_label(words, name, table->top), value)) << name << ": " << all_text(words);
    // The getter's row: its name and the button alone, the value cell empty
    // (the slot "Count" is another row: the name is matched in its case).
    const auto getter_row = [](const std::vector<testing::OcrWord>& read) {
        const auto it = std::find_if(read.begin(), read.end(), [](const auto& w) { return w.text == "count"; });
        return it == read.end() ? std::nullopt : std::optional<testing::OcrWord>(*it);
    };
    const auto count = getter_row(words);
    ASSERT_TRUE(count) << all_text(words);
    const auto row = row_from(words, *count);
    ASSERT_GE(row.size(), 2u) << all_text(words);
    EXPECT_TRUE(reads_as(row[1], "call")) << joined(row);
    EXPECT_EQ(getter_calls(), 0);

    const auto call = std::find_if(words.begin(), words.end(), [&](const testing::OcrWord& w) {
        return reads_as(plain(w.text), "call") && std::abs(w.cy() - count->cy()) < 8;
    });
    ASSERT_NE(call, words.end());
    click_at(call->cx(), call->cy());
    EXPECT_EQ(getter_calls(), 1);
    frames(5);
    // Once per click: the frames since ran it no more.
    EXPECT_EQ(getter_calls(), 1);
    words = read_with({"count"});
    const auto after = getter_row(words);
    ASSERT_TRUE(after) << all_text(words);
    // The first call's result, then the button (cut by its column).
    const auto cells = row_from(words, *after);
    ASSERT_GE(cells.size(), 3u) << all_text(words);
    EXPECT_EQ(cells[1], "10") << joined(cells);
    EXPECT_TRUE(reads_as(cells[2], "call")) << joined(cells);
}

}  // namespace
}  // namespace pennon_gui::avm2_object_xtest

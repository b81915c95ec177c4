// The AVM2 value snapshots: the texts of every kind of value, strings in a
// read-only field, objects as buttons that ask for their window once per
// click, errors by their debug text; and the object titles.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "avm2_fixture.hpp"
#include "core/avm2/error.hpp"
#include "core/debug/avm2_value_widget.hpp"
#include "core/debug_ui/avm2_number_text.hpp"

namespace pennon_debug_ui::avm2_value_widget_test {
namespace {

using testing::Avm2WindowTest;
using Avm2ValueWidgets = Avm2WindowTest;

TEST(Avm2NumberText, WholeShortestAndSpecialValues) {
    const struct {
        double v;
        const char* text;
    } cases[] = {
        {5.0, "5"},
        {-3.0, "-3"},
        {100.0, "100"},
        {0.1, "0.1"},
        {-0.0, "-0"},
        {0.0, "0"},
        {123.456, "123.456"},
        {1e-7, "0.0000001"},
        {1e21, "1000000000000000000000"},
        {-2.5e-3, "-0.0025"},
        {1.0 / 3, "0.3333333333333333"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    // The expected text doubles as the failure message, since a NaN input would not tell the cases
    // apart well.
    for (const auto& c : cases) EXPECT_EQ(avm2_number_text(c.v), c.text) << c.text;
}

// The text of a widget made from the value, by alternative.
std::string text_of(const pennon_core::ValueWidget& w) {
    // Strings and objects get a prefix so that a text also proves which alternative holds it: the
    // string "5" would give "string:5", the number 5 just "5". Whatever is neither must be Other,
    // or std::get throws.
    const auto& a = w.alternative();
    if (const auto* s = std::get_if<pennon_core::ValueWidget::String>(&a)) return "string:" + s->text;
    if (const auto* o = std::get_if<pennon_core::ValueWidget::Object>(&a)) return "object:" + o->name;
    return std::get<pennon_core::ValueWidget::Other>(a).text;
}

TEST_F(Avm2ValueWidgets, EveryKindOfValueHasItsText) {
    with_ctx([&](UpdateContext& ctx) {
        using V = a2::Value;
        const auto make = [&](V v) { return text_of(pennon_core::ValueWidget::make(ctx, v)); };
        EXPECT_EQ(make(V::undefined()), "Undefined");
        EXPECT_EQ(make(V::null()), "Null");
        EXPECT_EQ(make(V::boolean(true)), "true");
        EXPECT_EQ(make(V::boolean(false)), "false");
        EXPECT_EQ(make(V::integer(-42)), "-42");
        EXPECT_EQ(make(V::number(5.0)), "5");
        EXPECT_EQ(make(V::number(-0.0)), "-0");
        // An empty string is still a String alternative, so the bare prefix is expected here.
        EXPECT_EQ(make(V::string(script_string(ctx, ""))), "string:");
        // A lone surrogate between two letters.
        pennon_wstr::WString units;
        for (const std::uint16_t u : {0x61, 0xD800, 0x62}) units.push(u);
        const auto lone = machine(ctx).cx().strings.intern_wstr(std::move(units));
        // The unpaired unit 0xD800 has no UTF-8 form and comes out as U+FFFD, the bytes EF BF BD.
        // The literal is split because "b" is a hex digit and would otherwise be read as part of
        // the \xBD escape.
        EXPECT_EQ(make(V::string(lone.as_string())),
                  "string:a\xEF\xBF\xBD"
                  "b");
        // Objects by their class and address, classes by qualified name.
        const a2::Object counted = movie_object(ctx, "counted");
        // The address changes from run to run, so the expected text is built from the live
        // pointer.
        EXPECT_EQ(make(V::object(counted)), "object:Counted " + pennon_core::identity_text(counted.ptr.get()));
        EXPECT_EQ(make(movie_value(ctx, "countedClass")), "object:Counted");
        const a2::Object sheet = movie_object(ctx, "sheet");
        // An instance is named by its short class name even when the class sits in a package; the
        // class object itself, checked next, shows the package too.
        EXPECT_EQ(avm2::object_name(ctx.mc, sheet), "StyleSheet " + pennon_core::identity_text(sheet.ptr.get()));
        EXPECT_EQ(make(movie_value(ctx, "sheetClass")), "object:flash.text.StyleSheet");
    });
}

TEST_F(Avm2ValueWidgets, ErrorsShowTheirDebugText) {
    with_ctx([&](UpdateContext& ctx) {
        // The thrown value is the integer 1, yet the text is the fixed "AvmError": the value
        // itself does not show.
        const auto thrown = pennon_core::ValueResultWidget::make_error(a2::Error::from_value(a2::Value::integer(1)));
        EXPECT_EQ(std::get<pennon_core::ValueResultWidget::ErrorText>(thrown.alternative()).text, "AvmError");
        const auto host = pennon_core::ValueResultWidget::make_error(a2::Error::host("stack overflow"));
        EXPECT_EQ(std::get<pennon_core::ValueResultWidget::ErrorText>(host.alternative()).text,
                  a2::Error::host("stack overflow").debug());
        // Makes sure a host error keeps a text of its own, which comparing it with debug() alone
        // would not prove.
        EXPECT_NE(std::get<pennon_core::ValueResultWidget::ErrorText>(host.alternative()).text, "AvmError");
        const auto value = pennon_core::ValueResultWidget::make(ctx, a2::Value::integer(3));
        EXPECT_EQ(text_of(std::get<pennon_core::ValueWidget>(value.alternative())), "3");
        // Drawn in pure red, the default style's error colour; a value is not.
        const auto drawn_red = [](const pennon_core::ValueResultWidget& w) {
            std::vector<pennon_core::Message> messages;
            // A new window is drawn from its second frame.
            for (int i = 0; i < 2; ++i) {
                ImGui::NewFrame();
                ImGui::SetNextWindowPos(ImVec2(0, 0));
                ImGui::SetNextWindowSize(ImVec2(300, 100));
                ImGui::Begin("result");
                w.show(messages);
                ImGui::End();
                ImGui::Render();
            }
            // The draw data stays valid from Render until the next NewFrame, so it is read here,
            // after the second frame. Text and shapes both end up as coloured vertices, and one
            // vertex of exactly opaque red is enough.
            const ImDrawData* data = ImGui::GetDrawData();
            for (int l = 0; l < data->CmdListsCount; ++l)
                for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
                    if (v.col == IM_COL32(255, 0, 0, 255)) return true;
            return false;
        };
        EXPECT_TRUE(drawn_red(thrown));
        EXPECT_FALSE(drawn_red(value));
    });
}

// Draws the widget alone in a window of the test's own for a few frames,
// with the pointer where `before` puts it.
class WidgetFrames {
public:
    // Only a reference is kept, so the widget must outlive this object.
    explicit WidgetFrames(const pennon_core::ValueWidget& w) : widget(w) {}
    // `before` changes the input state ahead of NewFrame, which is where ImGui reads it for the
    // frame.
    void frame(const std::function<void(ImGuiIO&)>& before = {}) {
        if (before) before(ImGui::GetIO());
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(400, 200));
        ImGui::Begin("widget");
        widget.show(messages);
        // Taken straight after the widget is drawn, while it is still ImGui's last item; click()
        // aims at the centre of this rectangle.
        rect = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        ImGui::End();
        ImGui::Render();
    }
    // Takes three frames: the pointer moves over the item, the button goes down, then it comes up.
    // At least one frame() must have run before, or `rect` is still empty and the click lands at
    // the origin.
    void click() {
        frame([&](ImGuiIO& io) {
            io.MousePos = rect.GetCenter();
            io.MouseDown[0] = false;
        });
        frame([&](ImGuiIO& io) { io.MouseDown[0] = true; });
        frame([&](ImGuiIO& io) { io.MouseDown[0] = false; });
    }
    const pennon_core::ValueWidget& widget;
    // Gathers over all frames and is not cleared, so counts in the tests are running totals.
    std::vector<pennon_core::Message> messages;
    ImRect rect;
};

TEST_F(Avm2ValueWidgets, AnObjectButtonAsksForItsWindowOncePerClick) {
    // Filled inside with_ctx but drawn after it returns, so the widget has to work without the
    // context.
    std::optional<pennon_core::ValueWidget> widget;
    const void* address = nullptr;
    with_ctx([&](UpdateContext& ctx) {
        const a2::Object counted = movie_object(ctx, "counted");
        address = counted.ptr.get();
        widget = pennon_core::ValueWidget::make(ctx, a2::Value::object(counted));
    });
    WidgetFrames frames(*widget);
    // Drawing alone, without a click, must ask for nothing; these frames also set the rectangle
    // that click() needs.
    frames.frame();
    frames.frame();
    EXPECT_TRUE(frames.messages.empty());
    frames.click();
    ASSERT_EQ(frames.messages.size(), 1u);
    frames.click();
    // The total goes from 1 to 2, so the second click adds one message, and the three frames of a
    // click do not each add their own.
    ASSERT_EQ(frames.messages.size(), 2u);
    for (const auto& m : frames.messages) {
        const auto* open = std::get_if<pennon_core::debug_message::OpenAvm2ObjectWindow>(&m);
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open->object.identity(), address);
        EXPECT_EQ(open->object.kind, a2::ObjectKind::ScriptObject);
    }
}

TEST_F(Avm2ValueWidgets, TypingIntoAStringFieldChangesNothing) {
    std::optional<pennon_core::ValueWidget> widget;
    with_ctx([&](UpdateContext& ctx) {
        widget = pennon_core::ValueWidget::make(ctx, a2::Value::string(script_string(ctx, "fixed")));
    });
    WidgetFrames frames(*widget);
    frames.frame();
    frames.click();
    // Without an active field the typed characters would go nowhere and the checks below would
    // pass without testing anything.
    ASSERT_NE(GImGui->ActiveId, 0u);
    frames.frame([](ImGuiIO& io) { io.AddInputCharacter('x'); });
    frames.frame([](ImGuiIO& io) { io.AddInputCharacter('y'); });
    // One more frame without input, so that an edit showing up late would be caught too.
    frames.frame();
    EXPECT_EQ(text_of(*widget), "string:fixed");
    EXPECT_TRUE(frames.messages.empty());
}

}  // namespace
}  // namespace pennon_debug_ui::avm2_value_widget_test

// The Properties panel: its filters and sort as a headless table, the rows
// of a real class, and getters that run only when asked: once per "Call
// Getter" click, once per frame with "Call Getters"; a getter that throws
// shows its error and the window stays.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "avm2_fixture.hpp"
#include "core/debug_ui/avm2_object_window.hpp"
#include "core/debug_ui/avm2_property_rows.hpp"
#include "gui_log.hpp"

namespace pennon_debug_ui::avm2_properties_panel_test {
namespace {

using testing::Avm2WindowTest;
using Avm2Properties = Avm2WindowTest;
using Kind = a2::Namespace::Kind;

std::vector<std::string> listed_names(const std::vector<PropertyRow>& rows, bool show_private,
                                      const std::string& search) {
    std::vector<std::string> out;
    const std::string needle = property_needle(search);
    for (const auto& row : rows)
        if (property_row_listed(row, show_private, needle)) out.emplace_back(row.name);
    return out;
}

// The table's rows in the order the panel draws them; they view `table`.
std::vector<PropertyRow> sorted_rows(const PropertyRows& table) {
    PropertyOrder buffers;
    std::vector<PropertyRow> out;
    for (const auto i : sort_property_order(table, buffers)) out.push_back(table.rows[i]);
    return out;
}

// Names that share long prefixes, hold NULs and bytes above 0x7F, with runs
// of equal prefixes both short and long, against a stable sort by whole
// names; twice through the same buffers, as frame after frame.
TEST(Avm2PropertyOrder, MatchesAStableSortByName) {
    std::mt19937 random(120);
    const std::string pieces[] = {"a", "b", "prefix__", std::string("\0", 1), "\xC3\xA9", "\xFF", "z", ""};
    for (const std::size_t count : {0u, 1u, 2u, 41u, 3001u}) {
        std::deque<std::string> names;
        PropertyRows table;
        for (std::size_t i = 0; i < count; ++i) {
            std::string name;
            const int parts = static_cast<int>(random() % 6);
            for (int p = 0; p < parts; ++p) name += pieces[random() % std::size(pieces)];
            table.rows.push_back({names.emplace_back(std::move(name)), a2::Namespace::any(),
                                  a2::Property::slot(static_cast<std::uint32_t>(i))});
            table.prefixes.push_back(property_name_prefix(table.rows.back().name));
        }
        auto expected = table.rows;
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& a, const auto& b) { return a.name < b.name; });
        PropertyOrder buffers;
        for (int frame = 0; frame < 2; ++frame) {
            const auto& order = sort_property_order(table, buffers);
            ASSERT_EQ(order.size(), count);
            for (std::size_t i = 0; i < count; ++i)
                ASSERT_EQ(table.rows[order[i]].property.id, expected[i].property.id) << count << " at " << i;
        }
    }
}

TEST_F(Avm2Properties, FiltersAndSortAsATable) {
    with_ctx([&](UpdateContext& ctx) {
        const auto atom = [&](const char* s) {
            return machine(ctx).cx().strings.intern_wstr(pennon_wstr::WString::from_utf8(s));
        };
        const auto pub = a2::Namespace::make_public(ctx.mc, atom(""), a2::ApiVersion{});
        const auto uri_pub = a2::Namespace::make_public(ctx.mc, atom("urn:x"), a2::ApiVersion{});
        const auto priv = a2::Namespace::make(ctx.mc, Kind::Private, atom("C"));
        const auto slot = a2::Property::slot(0);
        const auto getter = a2::Property::virtual_(1, std::nullopt);
        // In the order a traits table might yield them.
        std::vector<PropertyRow> rows = {
            {"count", priv, slot},
            {"zeta", pub, slot},
            {"Count", pub, getter},
            {"account", pub, slot},
            {"count", pub, slot},
            {"\xC3\x89lan", pub, slot},  // Élan
            {"\xC3\xA9lan", pub, slot},  // élan
            {"run", pub, a2::Property::method(2)},
            {"sink", pub, a2::Property::virtual_(std::nullopt, 3)},
            {"both", pub, a2::Property::virtual_(4, 5)},
            {"uri", uri_pub, slot},
            {"any", a2::Namespace::any(), slot},
            {"co", pub, slot},
        };
        sort_property_rows(rows);
        const struct {
            bool show_private;
            const char* search;
            std::vector<std::string> names;
        } cases[] = {
            {false, "", {"Count", "account", "both", "co", "count", "zeta", "\xC3\x89lan", "\xC3\xA9lan"}},
            {false, "COUNT", {"Count", "account", "count"}},
            {false, "CO", {"Count", "account", "co", "count"}},
            {false, "\xC3\x89", {"\xC3\x89lan"}},
            {false, "nothing", {}},
            // Equal names sort together and keep the table's order.
            {true, "count", {"Count", "account", "count", "count"}},
            {true,
             "",
             {"Count", "account", "any", "both", "co", "count", "count", "uri", "zeta", "\xC3\x89lan", "\xC3\xA9lan"}},
        };
        for (const auto& c : cases)
            EXPECT_EQ(listed_names(rows, c.show_private, c.search), c.names) << c.search << " " << c.show_private;
        // The private "count" came first in the table and stays first.
        const auto first = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.name == "count"; });
        EXPECT_EQ(first->ns, priv);
        // Getter cache keys: the any-namespace and the public one share the empty URI.
        EXPECT_EQ(namespace_uri_text(a2::Namespace::any()), "");
        EXPECT_EQ(namespace_uri_text(pub), "");
        EXPECT_EQ(namespace_uri_text(uri_pub), "urn:x");
    });
}

TEST_F(Avm2Properties, AClassListsItsSlotsAndReadableAccessors) {
    with_ctx([&](UpdateContext& ctx) {
        const auto table = collect_property_rows(ctx.mc, movie_object(ctx, "counted").ptr->vtable);
        const auto rows = sorted_rows(table);
        const std::vector<std::string> names = {"Count", "account",     "both",  "broken", "child", "count",
                                                "deep",  "getterCalls", "label", "plain",  "ratio"};
        EXPECT_EQ(listed_names(rows, false, ""), names);
        auto with_private = names;
        with_private.push_back("spaced");
        EXPECT_EQ(listed_names(rows, true, ""), with_private);
        // Object declares only methods.
        const auto object_table = collect_property_rows(ctx.mc, movie_object(ctx, "dynamicObject").ptr->vtable);
        EXPECT_TRUE(listed_names(sorted_rows(object_table), true, "").empty());
    });
}

// The Properties panel of the movie's Counted object, its lines logged.
class Avm2Getters : public Avm2WindowTest {
protected:
    void SetUp() override {
        Avm2WindowTest::SetUp();
        window = open_object_window("counted", &handle);
    }
    // One frame's log, its lines joined by spaces (see below).
    std::string text() {
        std::string out;
        for (const auto& l : testing::logged_frame([&] { player().show_debug_ui(gui, 0.0); })) out += l + " ";
        return out;
    }
    int calls() { return slot_of("counted", "getterCalls").as_integer(); }
    // The "Call Getter" button of a row, by its place among the listed rows.
    bool click_call_getter(const std::string& name) {
        int index = -1;
        with_ctx([&](UpdateContext& ctx) {
            const auto& w = state_of(handle);
            const auto table = collect_property_rows(ctx.mc, movie_object(ctx, "counted").ptr->vtable);
            int i = 0;
            for (const auto& row : sorted_rows(table)) {
                if (!property_row_listed(row, w.show_private_items, property_needle(w.search))) continue;
                if (row.name == name) index = i;
                ++i;
            }
        });
        const ImGuiID table = item_id(window, {"##avm2_properties"});
        const ImGuiID row = ImHashData(&index, sizeof(index), table);
        return index >= 0 && click_item(window, ImHashStr("Call Getter", 0, row));
    }
    pennon_core::AVM2ObjectHandle handle;
    std::string window;
};

// The log joins a table's cells loosely (empty cells leave no trace, and any
// cell of a row, its value or its button, can start a new log line when it
// sits a pixel lower), so rows are found as runs of text in it, line breaks
// read as spaces.
TEST_F(Avm2Getters, SlotsShowTheirValuesAndGettersWaitForTheirButton) {
    const std::string shown = text();
    for (const char* run : {"Name Value Controls", "plain 7", "label { hello }", "ratio 0.1", "child [ Object 0x",
                            "count | [ Call Getter ]", "both | [ Call Getter ]", "getterCalls 0"})
        EXPECT_NE(shown.find(run), std::string::npos) << run << "\n" << shown;
    // Methods and write-only accessors have no row.
    for (const char* absent : {"method", "writeOnly", "hasOwnProperty", "spaced"})
        EXPECT_EQ(shown.find(absent), std::string::npos) << absent;
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(calls(), 0);
    EXPECT_TRUE(state_of(handle).getter_values.empty());
}

TEST_F(Avm2Getters, CallGetterRunsOncePerClickFromTheNextFrame) {
    ASSERT_TRUE(click_call_getter("count"));
    // Asked for in the click's frame, run when the row is next drawn.
    EXPECT_EQ(calls(), 0);
    ASSERT_EQ(state_of(handle).getter_values.size(), 1u);
    EXPECT_FALSE(state_of(handle).getter_values.begin()->second);
    EXPECT_NE(text().find("count 10 [ Call Getter ]"), std::string::npos) << text();
    EXPECT_EQ(calls(), 1);
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(calls(), 1);
    ASSERT_TRUE(click_call_getter("count"));
    frame();
    EXPECT_EQ(calls(), 2);
    EXPECT_NE(text().find("count 20 [ Call Getter ]"), std::string::npos) << text();
    // One entry under the public namespace's empty URI.
    ASSERT_EQ(state_of(handle).getter_values.size(), 1u);
    EXPECT_EQ(state_of(handle).getter_values.begin()->first, (pennon_core::Avm2ObjectWindow::GetterKey{"", "count"}));
}

TEST_F(Avm2Getters, CallGettersRunsThemEveryFrame) {
    state_of(handle).call_getters = true;
    frame();
    const int before = calls();
    EXPECT_EQ(before, 1);
    for (int i = 0; i < 4; ++i) frame();
    EXPECT_EQ(calls(), before + 4);
    EXPECT_TRUE(state_of(handle).getter_values.empty());
    // A click only resets the cache; the live value keeps showing.
    ASSERT_TRUE(click_call_getter("count"));
    ASSERT_EQ(state_of(handle).getter_values.size(), 1u);
    EXPECT_FALSE(state_of(handle).getter_values.begin()->second);
    const int at_click = calls();
    EXPECT_NE(text().find(fmt::format("count {} [ Call Getter ]", (at_click + 1) * 10)), std::string::npos) << text();
    // Off: the getter runs once more, for the cache, and then no more.
    state_of(handle).call_getters = false;
    const int at_off = calls();
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(calls(), at_off + 1);
    EXPECT_TRUE(state_of(handle).getter_values.begin()->second);
}

TEST_F(Avm2Getters, AThrowingGetterShowsItsErrorAndTheWindowStays) {
    ASSERT_TRUE(click_call_getter("broken"));
    EXPECT_NE(text().find("broken AvmError [ Call Getter ]"), std::string::npos) << text();
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_NE(drawn_window(window), nullptr);
    EXPECT_EQ(ui().avm2_objects.size(), 1u);
    state_of(handle).call_getters = true;
    EXPECT_NE(text().find("broken AvmError [ Call Getter ]"), std::string::npos) << text();
    EXPECT_NE(drawn_window(window), nullptr);
    // The rows after it are drawn too.
    EXPECT_NE(text().find("ratio 0.1"), std::string::npos);
}

TEST_F(Avm2Getters, AGetterThatRecursesWithoutEndMeetsTheStackGuard) {
    ASSERT_TRUE(click_call_getter("deep"));
    EXPECT_NE(text().find("deep AvmError [ Call Getter ]"), std::string::npos) << text();
    EXPECT_NE(drawn_window(window), nullptr);
    // The machine still runs getters afterwards.
    ASSERT_TRUE(click_call_getter("count"));
    frame();
    EXPECT_EQ(calls(), 1);
}

TEST_F(Avm2Properties, AnObjectWithoutDeclaredPropertiesShowsTheHeaderOnly) {
    const std::string window = open_object_window("dynamicObject");
    const auto shown = testing::logged_frame([&] { player().show_debug_ui(gui, 0.0); });
    const auto header = std::find(shown.begin(), shown.end(), "Name Value Controls");
    ASSERT_NE(header, shown.end());
    EXPECT_EQ(header + 1, shown.end()) << shown.back();
}

}  // namespace
}  // namespace pennon_debug_ui::avm2_properties_panel_test

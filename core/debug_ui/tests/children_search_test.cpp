// The Children tab's search: names on both sides ASCII-lowercased, a
// container listed through what matches below it, and the tree drawn from
// it (found by resting the pointer on each row's button).
#include <gtest/gtest.h>

#include <set>

#include "core/debug_ui/matches_search.hpp"
#include "core/debug_ui/panels.hpp"
#include "core/debug_ui/summary_name.hpp"
#include "debug_ui_fixture.hpp"

namespace pennon_debug_ui::children_search_test {
namespace {

namespace m = pennon_core::debug_message;
using DebugChildrenSearch = testing::DebugUiTest;

TEST_F(DebugChildrenSearch, NamesMatchCaseFoldedForAsciiAndThroughDescendants) {
    with_ctx([&](UpdateContext& ctx) {
        const auto group = named(ctx, "group");
        struct Case {
            const char* query;
            DisplayObject object;
            bool listed;
        };
        const Case cases[] = {
            {"HERO", named(ctx, "heroSprite"), true},
            {"HERO", named(ctx, "SuperHero"), true},
            // Only through its grandchild tinyHero.
            {"HERO", group, true},
            {"HERO", named(ctx, "layer", group), true},
            {"HERO", named(ctx, "other", group), false},
            {"HERO", named(ctx, "picture"), false},
            // A leaf is listed for its own name only; an empty query keeps everything.
            {"hero", pennon_display::container_of(named(ctx, "heroSprite"))->render_list_ref().at(0), false},
            {"SQUARE", pennon_display::container_of(named(ctx, "heroSprite"))->render_list_ref().at(0), true},
            {"", pennon_display::container_of(named(ctx, "heroSprite"))->render_list_ref().at(0), true},
            {"", named(ctx, "picture"), true},
            // Letters outside A-Z are compared as they are.
            {"\xc3\xa4pfel", named(ctx, "\xc3\x84pfel"), false},
            {"\xc3\x84PFEL", named(ctx, "\xc3\x84pfel"), true},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.query) + " / " + summary_name(c.object));
            EXPECT_EQ(matches_search(c.object, search_query(c.query).as_wstr()), c.listed);
        }
    });
}

class DebugChildrenTree : public testing::DebugUiTest {
protected:
    // Opens the root clip's window on its Children tab with a search.
    void open_root(const std::string& search) {
        with_ctx([&](UpdateContext& ctx) {
            const auto root = root_clip(ctx);
            name = display_window_name(root);
            handle = make_display_handle(ctx, root);
            ui().queue_message(m::OpenDisplayObjectWindow{handle});
        });
        frame();
        auto& window = ui().display_objects.at(handle);
        window.panel = pennon_core::Panel::Children;
        window.search = search;
        frame();
        ImGui::SetWindowPos(name.c_str(), ImVec2(0, 0));
        ImGui::SetWindowSize(name.c_str(), ImVec2(700, 1000));
        frame();
    }
    // Every container row open, as if each arrow had been clicked.
    void open_rows(const std::vector<DisplayObject>& containers) {
        ImGuiWindow* w = ImGui::FindWindowByName(name.c_str());
        ASSERT_NE(w, nullptr);
        for (const auto& c : containers) {
            const void* address = c.erase().header();
            w->StateStorage.SetInt(ImHashData(&address, sizeof(address), kTreeSeed), 1);
        }
    }
    // The summary names of the buttons the pointer finds resting on each row.
    std::set<std::string> listed() {
        std::set<const void*> seen;
        for (float y = 0; y < 600; y += 3) {
            for (float x : {30.0f, 60.0f, 100.0f}) {
                frame([&](ImGuiIO& io) { io.MousePos = ImVec2(x, y); });
                const auto& hovered = ui().display_objects.at(handle).hovered_object;
                if (hovered) seen.insert(hovered->identity());
            }
        }
        std::set<std::string> names;
        with_ctx([&](UpdateContext& ctx) {
            for (const void* id : seen) names.insert(summary_for(ctx, id));
        });
        return names;
    }
    std::string summary_for(UpdateContext& ctx, const void* identity) {
        // The test movie's objects by identity, walked from the root.
        std::string found;
        std::function<void(const DisplayObject&)> walk = [&](const DisplayObject& o) {
            if (o.gc().header()->payload() == identity) found = summary_name(o);
            if (const auto* c = pennon_display::container_of(o))
                for (const auto& child : c->render_list_ref()) walk(child);
        };
        walk(root_clip(ctx));
        return found;
    }

    std::string name;
    pennon_core::DisplayObjectHandle handle;
};

TEST_F(DebugChildrenTree, SearchHeroListsTheMatchesAndAContainerExpandsDownToItsGrandchild) {
    open_root("HERO");
    // Closed rows: the group is listed for its grandchild, nothing below it shows.
    EXPECT_EQ(listed(),
              (std::set<std::string>{"MovieClip \"heroSprite\"", "MovieClip \"SuperHero\"", "MovieClip \"group\""}));
    with_ctx([&](UpdateContext& ctx) {
        const auto group = named(ctx, "group");
        open_rows({named(ctx, "heroSprite"), named(ctx, "SuperHero"), group, named(ctx, "layer", group)});
    });
    // Open rows: down to tinyHero, without the group's other child or the heroes' squares.
    EXPECT_EQ(listed(), (std::set<std::string>{"MovieClip \"heroSprite\"", "MovieClip \"SuperHero\"",
                                               "MovieClip \"group\"", "MovieClip \"layer\"", "Graphic \"tinyHero\""}));
}

TEST_F(DebugChildrenTree, AnEmptySearchListsEveryChild) {
    open_root("");
    const auto names = listed();
    for (const char* want :
         {"MovieClip \"heroSprite\"", "MovieClip \"SuperHero\"", "MovieClip \"group\"", "Bitmap \"picture\"",
          "EditText \"label\"", "Avm2Button \"pressMe\"", "MovieClip \"masked\"", "MovieClip \"doomed\""})
        EXPECT_TRUE(names.contains(want)) << want;
}

}  // namespace
}  // namespace pennon_debug_ui::children_search_test

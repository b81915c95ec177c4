// The AS3 class window over the haxe movie's classes: its two panels' rows,
// its buttons to the superclasses and interfaces, the class button other
// windows use, and two classes of one name from two domains. The toolkit's
// log ends with the first window a frame draws, so each check has one
// window open.
#include <gtest/gtest.h>

#include "class_ui_fixture.hpp"
#include "core/debug/identity_text.hpp"
#include "core/debug_ui/avm2_class_button.hpp"
#include "core/debug_ui/avm2_class_window.hpp"
#include "core/debug_ui/domain_list_window.hpp"
#include "core/debug_ui/movie_button.hpp"

namespace pennon_debug_ui::avm2_class_window_test {
namespace {

namespace m = pennon_core::debug_message;
using pennon_core::Avm2ClassWindow;
using pennon_core::ClassHandle;
using L = std::vector<std::string>;
namespace avm2 = pennon_core::avm2;

class DebugClassWindow : public testing::ClassUiTest {
protected:
    // Opens the class's window alone, placed where sweeps find its items;
    // gives its toolkit name.
    std::string open_alone(const std::function<avm2::Class(UpdateContext&)>& which) {
        ui().classes.clear();
        std::string name;
        with_ctx([&](UpdateContext& ctx) {
            const auto cls = which(ctx);
            name = class_window_name(ctx.mc, cls);
            ui().queue_message(m::OpenClassWindow{ClassHandle::make(ctx.mc, ctx.root.dynamic_roots, cls)});
        });
        frame();
        frame();
        ImGui::SetWindowPos(name.c_str(), ImVec2(0, 0));
        ImGui::SetWindowSize(name.c_str(), ImVec2(400, 300));
        frame();
        return name;
    }
    Avm2ClassWindow& only_window() {
        EXPECT_EQ(ui().classes.size(), 1u);
        return ui().classes.begin()->second;
    }
    static avm2::Class dog(UpdateContext& ctx) { return root_class(ctx, "dog"); }
};

TEST_F(DebugClassWindow, ClassInfoRowsOfAMovieClassAnInterfaceAndTheRoot) {
    std::string movie_line;
    with_ctx([&](UpdateContext& ctx) { movie_line = "Movie SWF " + movie_identity_text(ctx.root.root_movie.gc()); });
    struct Case {
        std::function<avm2::Class(UpdateContext&)> cls;
        L rows;
    };
    const Case cases[] = {
        {dog,
         {"zoo.Dog", "Class Info Superclasses and Interfaces", "Namespace { zoo }", "Name { Dog }", movie_line,
          "Sealed? { true }", "Final? { false }", "Interface? { false }", "Generic? { false }"}},
        // Interfaces come last in the complete list: Loud, then Named.
        {[](UpdateContext& ctx) { return dog(ctx)->all_interfaces->back(); },
         {"zoo.Named", "Class Info Superclasses and Interfaces", "Namespace { zoo }", "Name { Named }", movie_line,
          "Sealed? { true }", "Final? { false }", "Interface? { true }", "Generic? { false }"}},
        // A class in the public namespace is named bare; the builtin
        // library's classes come from no movie.
        {[](UpdateContext& ctx) { return dog(ctx)->super_class->super_class; },
         {"Object", "Class Info Superclasses and Interfaces", "Namespace { }", "Name { Object }", "Movie None",
          "Sealed? { false }", "Final? { false }", "Interface? { false }", "Generic? { false }"}},
    };
    for (const auto& c : cases) {
        open_alone(c.cls);
        auto lines = logged();
        // The separator's line.
        std::erase_if(lines, [](const std::string& l) { return l.starts_with("---"); });
        EXPECT_EQ(lines, c.rows);
    }
}

TEST_F(DebugClassWindow, TheMovieButtonOpensTheMovieTheClassCameFrom) {
    // A class of the loaded movie names that movie, not the root.
    MovieRef root_movie, loaded_movie;
    avm2::Class child_only;
    with_ctx([&](UpdateContext& ctx) {
        root_movie = ctx.root.root_movie.gc();
        const auto loaded = live_child_domains(ctx.mc, system_domain(ctx)).back();
        child_only = classes_named(loaded, "", "ChildOnly").at(0);
        loaded_movie = *pennon_avm2_flash::machine_of(ctx)->movie_of_domain(loaded);
    });
    ASSERT_NE(root_movie, loaded_movie);
    EXPECT_TRUE(loaded_movie->url.ends_with("/ClassChild.swf")) << loaded_movie->url;
    const auto name = open_alone([&](UpdateContext&) { return child_only; });
    EXPECT_TRUE(has_line(logged(), "Movie SWF " + movie_identity_text(loaded_movie)));

    // The movie button's id is its own file's business: click whatever a
    // sweep down the value column hovers until a movie window is asked for.
    ASSERT_TRUE(ui().movies.empty());
    bool opened = false;
    ImGuiWindow* w = ImGui::FindWindowByName(name.c_str());
    for (float y = w->Rect().Min.y + 2; y < w->Rect().Max.y && !opened; y += 4) {
        frame([&](ImGuiIO& io) {
            io.MousePos = ImVec2(w->Rect().Min.x + 110, y);
            io.MouseDown[0] = false;
        });
        if (GImGui->HoveredId == 0) continue;
        frame([&](ImGuiIO& io) { io.MouseDown[0] = true; });
        frame([&](ImGuiIO& io) { io.MouseDown[0] = false; });
        opened = !ui().movies.empty();
    }
    ASSERT_TRUE(opened);
    ASSERT_EQ(ui().movies.size(), 1u);
    EXPECT_EQ(ui().movies.begin()->first.identity(), loaded_movie.get());
}

TEST_F(DebugClassWindow, SuperChainAndInterfacesAreButtonsToTheirWindows) {
    const auto name = open_alone(dog);
    only_window().open_panel = Avm2ClassWindow::Panel::Superclasses;
    auto lines = logged();
    std::erase_if(lines, [](const std::string& l) { return l.starts_with("---"); });
    EXPECT_EQ(lines, (L{"zoo.Dog", "Class Info Superclasses and Interfaces", "Super Chain zoo.Dog", "zoo.Animal",
                        "Object", "Interfaces zoo.Loud", "zoo.Named"}));

    // The superclass's button opens its window beside this one.
    avm2::Class dog_class, animal;
    with_ctx([&](UpdateContext& ctx) {
        dog_class = dog(ctx);
        animal = dog_class->super_class;
    });
    const ImGuiID grid = hash_name(window_id(name), "##class");
    ASSERT_TRUE(sweep_click(name, text_button_id(grid, animal.get())));
    frame();
    ASSERT_EQ(ui().classes.size(), 2u);
    bool found = false;
    for (const auto& [handle, window] : ui().classes)
        if (handle.identity() == animal.get()) found = window.open_panel == Avm2ClassWindow::Panel::ClassInfo;
    EXPECT_TRUE(found);

    // The class's own button sends this window back to its first panel.
    with_ctx([&](UpdateContext& ctx) {
        std::erase_if(ui().classes, [&](const auto& e) { return e.first.identity() != dog_class.get(); });
    });
    frame();
    EXPECT_EQ(only_window().open_panel, Avm2ClassWindow::Panel::Superclasses);
    ASSERT_TRUE(sweep_click(name, text_button_id(grid, dog_class.get())));
    frame();
    EXPECT_EQ(only_window().open_panel, Avm2ClassWindow::Panel::ClassInfo);
    EXPECT_EQ(ui().classes.begin()->first.identity(), dog_class.get());

    // The tab row switches panels.
    ASSERT_TRUE(sweep_click(name, hash_name(window_id(name), "Superclasses and Interfaces")));
    EXPECT_EQ(only_window().open_panel, Avm2ClassWindow::Panel::Superclasses);
}

TEST_F(DebugClassWindow, TheClassButtonOfAnObjectOpensItsClass) {
    // What the object windows draw for an object's class.
    avm2::Class cls;
    ImGuiID probe = 0;
    const auto draw = [&] {
        with_ctx([&](UpdateContext& ctx) {
            std::vector<pennon_core::Message> messages;
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(300, 100));
            ImGui::Begin("probe");
            probe = ImGui::GetID("");
            cls = root_object(ctx, "dog").ptr->instance_class;
            show_avm2_class(ctx, cls, messages);
            ImGui::End();
            for (auto& message : messages) ui().queue_message(std::move(message));
        });
    };
    ImGui::SetCurrentContext(gui);
    const auto lines = testing::flat_log_lines(testing::logged_frame(draw));
    EXPECT_EQ(lines, (L{"probe", "zoo.Dog"}));
    const ImGuiID id = text_button_id(probe, cls.get());
    const ImVec2 at(12, 30);
    for (int i = 0; i < 3; ++i) {
        ImGui::GetIO().MousePos = at;
        ImGui::GetIO().MouseDown[0] = i == 1;
        testing::logged_frame(draw);
        if (i == 0) {
            ASSERT_EQ(GImGui->HoveredId, id);
        }
    }
    ASSERT_EQ(ui().queued_messages.size(), 1u);
    const auto* open = std::get_if<m::OpenClassWindow>(&ui().queued_messages[0]);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->cls.identity(), cls.get());
    frame();
    ASSERT_EQ(ui().classes.size(), 1u);
    EXPECT_EQ(ui().classes.begin()->first.identity(), cls.get());
}

TEST_F(DebugClassWindow, EqualNamesFromTwoDomainsGetTwoWindows) {
    std::vector<std::string> names;
    with_ctx([&](UpdateContext& ctx) {
        // The movie's domain and the loaded movie's each define zoo.Twin.
        for (const auto& domain : live_child_domains(ctx.mc, system_domain(ctx)))
            for (const auto cls : classes_named(domain, "zoo", "Twin")) {
                names.push_back(class_window_name(ctx.mc, cls));
                ui().queue_message(m::OpenClassWindow{ClassHandle::make(ctx.mc, ctx.root.dynamic_roots, cls)});
            }
    });
    ASSERT_EQ(names.size(), 2u);
    EXPECT_NE(names[0], names[1]);
    for (const auto& name : names) EXPECT_TRUE(name.starts_with("zoo.Twin###")) << name;
    frame();
    frame();
    EXPECT_EQ(ui().classes.size(), 2u);
    for (const auto& name : names) EXPECT_TRUE(drawn_window(name)) << name;
}

}  // namespace
}  // namespace pennon_debug_ui::avm2_class_window_test

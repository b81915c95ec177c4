// What the window manager does with the class and domain windows' requests:
// a class's second request resets its window; a domain's request keeps the
// domain alive until its entry goes, and the domain list then drops the
// collected child from its parent's list.
#include <gtest/gtest.h>

#include "class_ui_fixture.hpp"
#include "core/debug_ui/avm2_class_window.hpp"
#include "core/debug_ui/domain_list_window.hpp"

namespace pennon_debug_ui::class_messages_test {
namespace {

namespace m = pennon_core::debug_message;
using pennon_core::Avm2ClassWindow;
using pennon_core::ClassHandle;
using pennon_core::DomainHandle;

using DebugClassMessages = testing::ClassUiTest;

TEST_F(DebugClassMessages, ASecondRequestForAClassResetsItsWindow) {
    std::string name;
    const auto ask = [&] {
        with_ctx([&](UpdateContext& ctx) {
            const auto dog = root_class(ctx, "dog");
            name = class_window_name(ctx.mc, dog);
            ui().queue_message(m::OpenClassWindow{ClassHandle::make(ctx.mc, ctx.root.dynamic_roots, dog)});
        });
    };
    ask();
    frame();
    frame();
    ASSERT_EQ(ui().classes.size(), 1u);
    ui().classes.begin()->second.open_panel = Avm2ClassWindow::Panel::Superclasses;
    const ImGuiID window = window_id(name);
    ask();
    frame();
    ASSERT_EQ(ui().classes.size(), 1u);
    EXPECT_EQ(ui().classes.begin()->second.open_panel, Avm2ClassWindow::Panel::ClassInfo);
    frame();
    EXPECT_TRUE(drawn_window(name));
    EXPECT_EQ(window_id(name), window);
}

TEST_F(DebugClassMessages, ADomainsRequestKeepsItAliveUntilItsEntryGoes) {
    // A domain under the system domain that nothing but the request holds.
    pennon_core::avm2::Domain extra;
    std::size_t before = 0;
    with_ctx([&](UpdateContext& ctx) {
        const auto system = system_domain(ctx);
        before = live_child_domains(ctx.mc, system).size();
        extra = pennon_core::avm2::movie_domain(ctx.mc, system);
        for (int i = 0; i < 2; ++i)
            ui().queue_message(m::OpenDomainWindow{DomainHandle::make(ctx.mc, ctx.root.dynamic_roots, extra)});
    });
    frame();
    // Two requests for one domain: one entry, with an empty search.
    ASSERT_EQ(ui().domains.size(), 1u);
    EXPECT_EQ(ui().domains.begin()->second.search, "");
    EXPECT_EQ(ui().domains.begin()->first.identity(), extra.get());
    player().collect_all();
    with_ctx([&](UpdateContext& ctx) {
        const auto children = live_child_domains(ctx.mc, system_domain(ctx));
        ASSERT_EQ(children.size(), before + 1);
        EXPECT_EQ(children.back(), extra);
    });
    ui().domains.clear();
    player().collect_all();
    with_ctx([&](UpdateContext& ctx) {
        const auto system = system_domain(ctx);
        EXPECT_EQ(system->children.size(), before + 1);
        EXPECT_EQ(live_child_domains(ctx.mc, system).size(), before);
        // The dead entry went from the list with that call.
        EXPECT_EQ(system->children.size(), before);
    });
}

}  // namespace
}  // namespace pennon_debug_ui::class_messages_test

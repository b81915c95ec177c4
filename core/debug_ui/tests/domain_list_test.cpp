// The "Domain List" over the haxe movie and the movie it loads into a new
// application domain: the tree of domains from the system domain, each
// section's classes in local-name order, the search, and the messages its
// buttons push.
#include <gtest/gtest.h>

#include "class_ui_fixture.hpp"
#include "core/debug/identity_text.hpp"
#include "core/debug_ui/class_name_text.hpp"
#include "core/debug_ui/domain_list_window.hpp"

namespace pennon_debug_ui::domain_list_test {
namespace {

namespace m = pennon_core::debug_message;
namespace avm2 = pennon_core::avm2;
using L = std::vector<std::string>;

TEST(DebugDomainSearch, OnlyAsciiLettersChangeCase) {
    EXPECT_EQ(domain_search_lowercase("flash.display.SPRITE"), "flash.display.sprite");
    EXPECT_EQ(domain_search_lowercase("Zoo_09.[]@"), "zoo_09.[]@");
    // An upper-case E with acute accent stays itself, so it does not find the lower-case one.
    EXPECT_EQ(domain_search_lowercase("\xc3\x89t\xc3\xa9"), "\xc3\x89t\xc3\xa9");
    EXPECT_EQ(domain_search_lowercase("\xc3\xa9t\xc3\xa9").find(domain_search_lowercase("\xc3\x89")),
              std::string::npos);
}

class DebugDomainList : public testing::ClassUiTest {
protected:
    void SetUp() override {
        ClassUiTest::SetUp();
        if (HasFatalFailure()) return;
        with_ctx([&](UpdateContext& ctx) {
            system = system_domain(ctx);
            const auto children = live_child_domains(ctx.mc, system);
            // In the order they were made: the movie's domain, an empty one
            // the movie keeps, then the one it loaded the second movie into.
            ASSERT_EQ(children.size(), 3u);
            movie_domain = children[0];
            fresh_domain = children[1];
            loaded_domain = children[2];
            EXPECT_EQ(classes_named(movie_domain, "", "ClassMovie").size(), 1u);
            EXPECT_TRUE(fresh_domain->classes.map.empty());
            EXPECT_EQ(classes_named(loaded_domain, "", "ClassChild").size(), 1u);
            const auto nested = live_child_domains(ctx.mc, movie_domain);
            ASSERT_EQ(nested.size(), 1u);
            nested_domain = nested[0];
        });
        ui().queue_message(m::ShowDomainList{});
        frame();
        frame();
        ImGui::SetWindowPos("Domain List", ImVec2(0, 0));
        ImGui::SetWindowSize("Domain List", ImVec2(500, 900));
        frame();
    }

    // The scroll area's window and the id seeds of the sections in it.
    static std::string tree_window() {
        const ImGuiID list = ImGui::FindWindowByName("Domain List")->ID;
        return fmt::format("Domain List/##domains_{:08X}", ImHashStr("##domains", 0, list));
    }
    static ImGuiID section_scope(ImGuiID seed, std::uint32_t depth, avm2::Domain d) {
        return hash_name(seed, fmt::format("domain_{}_{}", depth, pennon_core::identity_text(d.get())));
    }
    ImGuiID system_scope() { return section_scope(window_id(tree_window()), 0, system); }
    ImGuiID movie_scope() {
        return section_scope(hash_name(hash_name(system_scope(), "##section"), "child_domain_0_0"), 1, movie_domain);
    }
    // Opens or closes a section by its arrow (activated in the next frame).
    void toggle(ImGuiID scope) {
        ImGui::ActivateItem(hash_name(scope, "##section"));
        frame();
    }
    static std::string domain_line(avm2::Domain d) { return "Domain " + pennon_core::identity_text(d.get()); }
    static L class_lines(const L& lines) {
        L out;
        for (const auto& l : lines)
            if (l.starts_with("Class ")) out.push_back(l);
        return out;
    }

    avm2::Domain system, movie_domain, fresh_domain, loaded_domain, nested_domain;
};

TEST_F(DebugDomainList, SectionsStartClosedAndListTheirChildrenThenTheirClasses) {
    EXPECT_EQ(logged(), (L{"Domain List", "{ Search }", domain_line(system)}));

    toggle(system_scope());
    auto lines = logged();
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[2], domain_line(system));
    EXPECT_EQ(lines[3], domain_line(movie_domain));
    EXPECT_EQ(lines[4], domain_line(fresh_domain));
    EXPECT_EQ(lines[5], domain_line(loaded_domain));
    // The builtin classes, by local name whatever their package.
    const auto builtin = class_lines(lines);
    EXPECT_GT(builtin.size(), 100u);
    EXPECT_TRUE(testing::ClassUiTest::has_line(builtin, "Class flash.display.Sprite"));
    EXPECT_TRUE(testing::ClassUiTest::has_line(builtin, "Class Object"));
    EXPECT_LT(line_index(builtin, "Class flash.utils.ByteArray"), line_index(builtin, "Class flash.display.Sprite"));
    EXPECT_LT(line_index(builtin, "Class flash.display.Sprite"), line_index(builtin, "Class flash.text.TextField"));
    EXPECT_FALSE(testing::ClassUiTest::has_line(builtin, "Class zoo.Dog"));

    toggle(movie_scope());
    lines = logged();
    // The nested domain comes right under its parent's header, before its classes.
    const auto at = line_index(lines, domain_line(movie_domain));
    ASSERT_GE(at, 0);
    EXPECT_EQ(lines[at + 1], domain_line(nested_domain));
    L movie_classes;
    for (std::size_t i = at + 2; i < lines.size() && lines[i] != domain_line(fresh_domain); ++i)
        movie_classes.push_back(lines[i]);
    // Local names order them: zz.Alpha before aa.Beta; the two Twins side by
    // side; the main class, in the public namespace, bare.
    for (const char* name : {"Class zz.Alpha", "Class aa.Beta", "Class ClassMovie", "Class zoo.Dog"})
        EXPECT_TRUE(has_line(movie_classes, name)) << name;
    EXPECT_LT(line_index(movie_classes, "Class zz.Alpha"), line_index(movie_classes, "Class aa.Beta"));
    const auto twin = std::min(line_index(movie_classes, "Class aa.Twin"), line_index(movie_classes, "Class zoo.Twin"));
    ASSERT_GE(twin, 0);
    EXPECT_EQ(std::abs(line_index(movie_classes, "Class aa.Twin") - line_index(movie_classes, "Class zoo.Twin")), 1);

    // A domain with neither children nor classes opens on an empty body.
    toggle(section_scope(hash_name(hash_name(system_scope(), "##section"), "child_domain_0_1"), 1, fresh_domain));
    lines = logged();
    const auto fresh = line_index(lines, domain_line(fresh_domain));
    ASSERT_GE(fresh, 0);
    EXPECT_EQ(lines[fresh + 1], domain_line(loaded_domain));

    // A closed section hides its children and classes.
    toggle(system_scope());
    EXPECT_EQ(logged(), (L{"Domain List", "{ Search }", domain_line(system)}));
}

TEST_F(DebugDomainList, TheSearchHidesClassRowsInAnyAsciiCase) {
    toggle(system_scope());
    toggle(movie_scope());
    struct Case {
        const char* search;
        bool (*keeps)(const std::string&);
    };
    const Case cases[] = {
        {"SPRITE", [](const std::string& l) { return l.find("prite") != std::string::npos; }},
        {"display.", [](const std::string& l) { return l.find("display.") != std::string::npos; }},
        {"Zoo.", [](const std::string& l) { return l.starts_with("Class zoo."); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search);
        ui().domain_list->search = c.search;
        const auto lines = logged();
        // The typed text shows as typed; domain headers stay whatever it is.
        EXPECT_EQ(lines[1], std::string("{ ") + c.search + " }");
        for (const auto& d : {system, movie_domain, nested_domain, fresh_domain, loaded_domain})
            EXPECT_TRUE(has_line(lines, domain_line(d)));
        const auto shown = class_lines(lines);
        EXPECT_FALSE(shown.empty());
        for (const auto& l : shown) EXPECT_TRUE(c.keeps(l)) << l;
    }
    ui().domain_list->search = "SPRITE";
    EXPECT_TRUE(has_line(logged(), "Class flash.display.Sprite"));
    ui().domain_list->search = "no such class";
    EXPECT_TRUE(class_lines(logged()).empty());
}

TEST_F(DebugDomainList, ButtonsAskForTheDomainAndTheClassWindows) {
    toggle(system_scope());
    toggle(movie_scope());
    // The class rows are numbered over every class, hidden ones too: the
    // search leaves zoo.Dog its number.
    std::size_t dog_number = 0;
    avm2::Class dog;
    with_ctx([&](UpdateContext& ctx) {
        dog = root_class(ctx, "dog");
        std::vector<std::string> local_names;
        for (const auto& [name, bucket] : movie_domain->classes.map)
            for (std::size_t i = 0; i < bucket.size(); ++i) local_names.push_back(class_text_utf8(name.as_wstr()));
        std::sort(local_names.begin(), local_names.end());
        dog_number =
            static_cast<std::size_t>(std::find(local_names.begin(), local_names.end(), "Dog") - local_names.begin());
    });
    ui().domain_list->search = "dog";
    frame();
    const ImGuiID dog_button = text_button_id(
        hash_name(hash_name(movie_scope(), "##section"), fmt::format("class_{}", dog_number)), dog.get());
    ASSERT_TRUE(sweep_click(tree_window(), dog_button));
    frame();
    ASSERT_EQ(ui().classes.size(), 1u);
    EXPECT_EQ(ui().classes.begin()->first.identity(), dog.get());

    // Out of the way of the sweep.
    ui().classes.clear();
    frame();
    // An open section's node is on the id stack when the button beside it is drawn.
    ASSERT_TRUE(
        sweep_click(tree_window(), hash_name(hash_name(movie_scope(), "##section"), domain_line(movie_domain))));
    ASSERT_EQ(ui().domains.size(), 1u);
    EXPECT_EQ(ui().domains.begin()->first.identity(), movie_domain.get());
    // The domain's button leaves its section as it was: still open.
    EXPECT_TRUE(has_line(logged(), "Class zoo.Dog"));
}

TEST_F(DebugDomainList, ShowingTheListAgainStartsItAfresh) {
    ui().domain_list->search = "sprite";
    ui().queue_message(m::ShowDomainList{});
    frame();
    ASSERT_TRUE(ui().domain_list);
    EXPECT_EQ(ui().domain_list->search, "");
    click_close("Domain List");
    EXPECT_FALSE(ui().domain_list);
    frame();
    EXPECT_FALSE(drawn_window("Domain List"));
}

}  // namespace
}  // namespace pennon_debug_ui::domain_list_test

// The AS3 object, class, movie and domain windows on the virtual screen over
// the haxe movie ClassMovie (which loads ClassChild into a domain of its
// own): each opened by a queued request or by a button that xdotool
// clicks where tesseract reads it, and their titles and rows read back.
#include <fstream>

#include "core/debug/identity_text.hpp"
#include "core/debug_ui/avm2_class_window.hpp"
#include "core/debug_ui/avm2_handle.hpp"
#include "core/debug_ui/avm2_object_window.hpp"
#include "core/debug_ui/gui_text.hpp"
#include "core/debug_ui/movie_button.hpp"
#include "core/player/gc_root.hpp"
#include "desktop/gui/tests/debug_screen/screen_host.hpp"

namespace pennon_gui::classes_xtest {
namespace {

namespace m = pennon_core::debug_message;

struct DebugOnScreenClasses : testing::ScreenHost {
    std::string movie_file() const override { return "ClassMovie.swf"; }
    std::vector<std::string> companion_files() const override { return {"ClassChild.swf"}; }
    void SetUp() override {
        ScreenHost::SetUp();
        if (HasFatalFailure()) return;
        // The loader's file arrives at the next step, its scripts run at the one after.
        for (int i = 0; i < 4; ++i) movie->step();
    }

    // The toolkit names of the open class windows, by the class's shown name.
    std::map<std::string, std::string> class_windows() {
        std::map<std::string, std::string> out;
        with_ctx([&](pennon_core::UpdateContext& ctx) {
            for (const auto& [handle, window] : ui().classes) {
                const auto cls = handle.fetch(ctx.root.dynamic_roots);
                out[pennon_core::identity_text(cls.get())] = pennon_debug_ui::class_window_name(ctx.mc, cls);
            }
        });
        return out;
    }
    std::string class_window_of(const char* holder_property) {
        std::string name;
        with_ctx([&](pennon_core::UpdateContext& ctx) {
            const auto cls = holder_object(ctx, holder_property).ptr->instance_class;
            name = pennon_debug_ui::class_window_name(ctx.mc, cls);
        });
        return name;
    }
    void open_class_of(const char* holder_property) {
        with_ctx([&](pennon_core::UpdateContext& ctx) {
            const auto cls = holder_object(ctx, holder_property).ptr->instance_class;
            ui().queue_message(m::OpenClassWindow{pennon_core::ClassHandle::make(ctx.mc, ctx.root.dynamic_roots, cls)});
        });
        frames(3);
    }
    // OCR may read the 0 as "o", or see a stray "O" before it.
    static bool starts_with_address(const std::optional<std::string>& s) {
        if (!s) return false;
        const std::string_view text = s->starts_with("O0") ? std::string_view(*s).substr(1) : std::string_view(*s);
        return text.starts_with("0x") || text.starts_with("ox");
    }
};

TEST_F(DebugOnScreenClasses, AnObjectsClassButtonThenItsSuperClassButtonOpenTheirWindows) {
    std::string object_window;
    with_ctx([&](pennon_core::UpdateContext& ctx) {
        const auto dog = holder_object(ctx, "dog");
        object_window = pennon_debug_ui::avm2_window_name(ctx.mc, dog);
        ui().queue_message(m::OpenAvm2ObjectWindow{pennon_debug_ui::make_avm2_handle(ctx, dog)});
    });
    frames(3);
    place(object_window, {10, 40}, {600, 420});
    auto words = read_with({"Information", "Properties"});
    // The title: the class's local name and the object's address.
    EXPECT_TRUE(starts_with_address(after_label(words, "Dog"))) << all_text(words);
    press("Information");
    words = read_with({"Instance Of"});
    EXPECT_TRUE(reads(after_label(words, "Instance Of"), "zoodog")) << all_text(words);

    press("zoo.Dog");
    ASSERT_EQ(ui().classes.size(), 1u);
    const std::string dog_window = class_window_of("dog");
    place(dog_window, {10, 40}, {600, 420});
    words = read_with({"zoo.Dog", "Class Info", "Namespace zoo", "Sealed?"});
    const auto title = find(words, "zoo.Dog");
    ASSERT_TRUE(title) << all_text(words);
    EXPECT_LT(title->top, 70);
    const std::pair<const char*, const char*> rows[] = {
        {"Namespace", "zoo"}, {"Name", "dog"}, {"Sealed?", "true"}, {"Final?", "false"}, {"Interface?", "false"},
    };
    // Below the tabs ("Superclasses and Interfaces" reads much like "Interface?").
    const int grid = title->top + 40;
    for (const auto& [row, value] : rows)
        EXPECT_TRUE(reads(after_label(words, row, grid), value)) << row << ": " << all_text(words);
    const auto movie_row = after_label(words, "Movie", grid);
    EXPECT_TRUE(movie_row && movie_row->starts_with("swf")) << all_text(words);

    press("Superclasses and Interfaces");
    words = read_with({"Super Chain", "zoo.Animal", "zoo.Loud", "zoo.Named"});
    // The chain's buttons stacked in its cell from the class up, then the
    // interfaces' (Loud from the class, Named from its superclass).
    const auto chain = find(words, "Super Chain");
    ASSERT_TRUE(chain) << all_text(words);
    EXPECT_TRUE(in_order(words, {"zoo.Dog", "zoo.Animal", "Object", "Interfaces"}, chain->top - 4)) << all_text(words);
    const auto interfaces = find(words, "Interfaces", chain->top);
    ASSERT_TRUE(interfaces) << all_text(words);
    EXPECT_TRUE(find(words, "zoo.Loud", interfaces->top - 4)) << all_text(words);
    EXPECT_TRUE(find(words, "zoo.Named", interfaces->top - 4)) << all_text(words);

    press("zoo.Animal");
    const auto windows = class_windows();
    ASSERT_EQ(windows.size(), 2u);
    std::string animal_window;
    for (const auto& [identity, name] : windows)
        if (name != dog_window) animal_window = name;
    place(animal_window, {40, 60}, {560, 380});
    words = read_with({"Class Info", "zoo.Animal"});
    EXPECT_TRUE(reads(after_label(words, "Name"), "animal")) << all_text(words);
    EXPECT_TRUE(reads(after_label(words, "Namespace"), "zoo")) << all_text(words);
}

TEST_F(DebugOnScreenClasses, AClassesMovieButtonOpensTheMovieWindow) {
    open_class_of("dog");
    place(class_window_of("dog"), {10, 40}, {600, 420});
    const auto words = read_with({"Movie", "Sealed?"});
    const auto movie_label = find(words, "Movie");
    ASSERT_TRUE(movie_label) << all_text(words);
    const auto row = row_from(words, *movie_label);
    ASSERT_GE(row.size(), 2u) << all_text(words);
    // The button: "SWF" and the movie's address.
    const auto button = std::find_if(words.begin(), words.end(), [&](const testing::OcrWord& w) {
        return w.left > movie_label->left + movie_label->width && std::abs(w.cy() - movie_label->cy()) < 8;
    });
    ASSERT_NE(button, words.end());
    click_at(button->cx(), button->cy());
    ASSERT_EQ(ui().movies.size(), 1u);
    std::string window, url;
    with_ctx([&](pennon_core::UpdateContext& ctx) {
        const auto movie = pennon_debug_ui::fetch_movie(ctx, ui().movies.begin()->first);
        const auto identity = pennon_debug_ui::movie_identity_text(movie);
        window = pennon_debug_ui::window_name("SWF " + identity, identity);
        url = movie->url;
        // The class came from the root movie.
        EXPECT_EQ(movie.get(), ctx.root.root_movie.gc().get());
    });
    place(window, {10, 40}, {700, 420});
    const auto movie_words = read_with({"Version", "Frame Rate", "Num Frames"});
    EXPECT_EQ(after_label(movie_words, "Version"), "10") << all_text(movie_words);
    EXPECT_EQ(after_label(movie_words, "Size"), "400x300") << all_text(movie_words);
    EXPECT_EQ(after_label(movie_words, "Frame Rate"), "30") << all_text(movie_words);
    // The URL runs past the window's edge: its start, and the file's length.
    const auto url_row = after_label(movie_words, "URL");
    // The reader takes the f of "file" for a T now and then: one letter of
    // the start may differ.
    const auto starts_like = [](const std::string& read, std::string_view want) {
        if (read.size() < want.size()) return false;
        int differing = 0;
        for (std::size_t i = 0; i < want.size(); ++i) differing += read[i] != want[i];
        return differing <= 1;
    };
    EXPECT_TRUE(url_row && starts_like(*url_row, "filetmp")) << url << " read: " << all_text(movie_words);
    std::ifstream in(dir.path / "ClassMovie.swf", std::ios::binary | std::ios::ate);
    const auto length = std::to_string(static_cast<long long>(in.tellg()));
    EXPECT_TRUE(reads(after_label(movie_words, "Length"), length + "bytes" + length + "compressed"))
        << all_text(movie_words);
}

TEST_F(DebugOnScreenClasses, TheDomainListsClassButtonOpensTheClassAndItsDomainButtonAsksForTheDomain) {
    ui().queue_message(m::ShowDomainList{});
    frames(3);
    place("Domain List", {10, 40}, {600, 420});
    // Searched first, so the system domain's own classes stay hidden.
    press("Search");
    (void)testing::run_command("xdotool type dog");
    for (int i = 0; i < 300 && ui().domain_list->search != "dog"; ++i) frame();
    ASSERT_EQ(ui().domain_list->search, "dog");
    // Every domain section opens by the arrow before its button: the system
    // domain, then its children (the movie's own and the loaded one's).
    const auto open_sections = [&](int below_y) {
        // The reading that finds the most rows (one may slur a row).
        std::vector<testing::OcrWord> rows;
        for (const int scale : {1, 2, 3}) {
            std::vector<testing::OcrWord> found;
            for (const auto& w : read_scaled(scale))
                if (reads_as(plain(w.text), "domain") && w.top > below_y && w.top > 80) found.push_back(w);
            if (found.size() > rows.size()) rows = found;
            if (rows.size() >= 3) break;
        }
        // Bottom up: a section opening moves only the rows below it.
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.top > b.top; });
        for (const auto& w : rows) click_at(w.left - 18, w.cy());
        return static_cast<int>(rows.size());
    };
    auto words = read_with({"Domain"});
    // The system domain's row, below the window's title "Domain List".
    const auto system = find(words, "Domain", 70);
    ASSERT_TRUE(system) << all_text(words);
    click_at(system->left - 18, system->cy());
    // The movie's own domain, the loaded movie's and the one the movie makes.
    EXPECT_EQ(open_sections(system->top + 4), 3) << all_text(read_screen());
    words = read_with({"Class zoo.Dog"});
    ASSERT_TRUE(find(words, "Class zoo.Dog")) << all_text(words);
    // The search hides every other class: no name without "dog" is listed.
    for (const auto& w : words)
        if (plain(w.text) == "class") {
            EXPECT_NE(after_label(words, "Class")->find("dog"), std::string::npos);
        }

    press("Class zoo.Dog");
    ASSERT_EQ(ui().classes.size(), 1u);
    EXPECT_EQ(class_windows().begin()->second, class_window_of("dog"));

    place("Domain List", {10, 40}, {600, 420});
    EXPECT_TRUE(ui().domains.empty());
    const auto domain_button = find(read_with({"Domain"}), "Domain", 70);
    ASSERT_TRUE(domain_button);
    click_at(domain_button->cx(), domain_button->cy());
    EXPECT_EQ(ui().domains.size(), 1u);
}

}  // namespace
}  // namespace pennon_gui::classes_xtest

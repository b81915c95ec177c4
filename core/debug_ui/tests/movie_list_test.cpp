// The "Known Movie List" over a real player: the haxe movie that loads the
// other haxe movie a few frames in. Rows show each live movie's URL, script
// machine and declared size (the file's own bytes 4-7); the URL filter folds
// A to Z only; a movie loaded later appears in the next frame; the buttons
// open the movie's window and save it.
#include <gtest/gtest.h>

#include "core/debug_ui/known_movies.hpp"
#include "core/library/library.hpp"
#include "movie_windows_fixture.hpp"

namespace pennon_debug_ui::movie_list_test {
namespace {

namespace m = pennon_core::debug_message;

// The declared length of a SWF file, read from the file.
std::int32_t declared_length(const std::filesystem::path& file) {
    const std::string b = testlib::read_file(file);
    return static_cast<std::int32_t>(static_cast<std::uint8_t>(b[4]) | static_cast<std::uint8_t>(b[5]) << 8 |
                                     static_cast<std::uint8_t>(b[6]) << 16 |
                                     static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[7])) << 24);
}

class MovieList : public testing::MovieWindowsTest {
protected:
    std::filesystem::path movie_path() override { return std::filesystem::path(DEBUG_UI_FIXTURES) / "MovieLoader.swf"; }
    void adjust_options(pennon_loading::testing::HeadlessOptions& options) override { options.local_loads = true; }

    void open_list() {
        ui().queue_message(m::ShowMovieList{});
        frame();
        place_window("Known Movie List");
    }
    // The body rows drawn: the lines that name a script machine.
    std::vector<std::string> rows() {
        auto lines = text_frame();
        std::vector<std::string> out;
        for (const auto& l : lines)
            if (l.find("AVM 1") != std::string::npos || l.find("AVM 2") != std::string::npos) out.push_back(l);
        return out;
    }
    std::size_t known_count() {
        std::size_t n = 0;
        with_ctx([&](UpdateContext& ctx) { n = known_movies(ctx).size(); });
        return n;
    }
};

TEST_F(MovieList, RowsShowUrlMachineAndSizeAndALaterMovieAppears) {
    open_list();
    const auto lines = text_frame();
    ASSERT_FALSE(lines_with(lines, "Name").empty());
    const auto header = lines_with(lines, "Name")[0];
    for (const char* column : {"URL", "AVM", "Size", "Save"}) EXPECT_NE(header.find(column), std::string::npos);

    const auto root = root_movie();
    auto now = rows();
    ASSERT_EQ(now.size(), 1u) << "loaded too early?";
    EXPECT_NE(now[0].find(root->url), std::string::npos) << now[0];
    EXPECT_NE(now[0].find("AVM 2"), std::string::npos);
    EXPECT_NE(now[0].find(std::to_string(declared_length(movie_path()))), std::string::npos) << now[0];

    // The loader starts on its third frame; the load runs before a step.
    for (int i = 0; i < 4; ++i) headless->step();
    now = rows();
    ASSERT_EQ(now.size(), 2u);
    EXPECT_EQ(known_count(), 2u);
    const auto loaded = std::filesystem::path(DEBUG_UI_FIXTURES) / "DebugMovie.swf";
    const auto found = lines_with(now, "DebugMovie.swf");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found[0].find("AVM 2"), std::string::npos);
    EXPECT_NE(found[0].find(std::to_string(declared_length(loaded))), std::string::npos) << found[0];
}

TEST_F(MovieList, TheFilterFoldsAsciiLettersOnlyAndTheCrossEmptiesIt) {
    for (int i = 0; i < 4; ++i) headless->step();
    open_list();
    ASSERT_EQ(rows().size(), 2u);
    struct Case {
        const char* search;
        std::size_t rows;
    };
    const Case cases[] = {
        {"", 2},
        {"MOVIELOADER", 1},
        {"debugmovie.SWF", 1},
        {".swf", 2},
        {" .swf", 0},        // a space is kept
        {"MOVİELOADER", 0},  // no folding beyond A to Z
        {"SWF 0x", 0},       // the button's text is no URL
        {"no such movie", 0},
    };
    for (const auto& c : cases) {
        ui().movie_list->search = c.search;
        EXPECT_EQ(rows().size(), c.rows) << c.search;
    }
    ui().movie_list->search = "nothing";
    const std::string cross = "\xe2\x9c\x95";
    ASSERT_TRUE(click_item("Known Movie List", item_id("Known Movie List", {cross.c_str()})));
    EXPECT_TRUE(ui().movie_list->search.empty());
    EXPECT_EQ(rows().size(), 2u);

    // A second request keeps the window and empties the search.
    ui().movie_list->search = "debug";
    ui().queue_message(m::ShowMovieList{});
    frame();
    ASSERT_TRUE(ui().movie_list);
    EXPECT_TRUE(ui().movie_list->search.empty());
}

TEST_F(MovieList, ButtonsOpenTheMovieWindowAndSaveTheMovie) {
    open_list();
    const auto root = root_movie();
    ASSERT_TRUE(click_item("Known Movie List", movie_button_id("Known Movie List", "movies", root.gc())));
    ASSERT_EQ(ui().movies.size(), 1u);
    frame();
    EXPECT_NE(drawn_window(movie_window_name(root.gc())), nullptr);

    ASSERT_TRUE(click_item("Known Movie List", list_save_id(root.gc())));
    auto items = ui().take_items_to_save();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].suggested_name, "MovieLoader.swf");
    EXPECT_EQ(std::string(items[0].data.begin(), items[0].data.begin() + 3), "CWS");

    // Closing drops the window and its search; a new one starts empty.
    ui().movie_list->search = "x";
    click_close("Known Movie List");
    EXPECT_FALSE(ui().movie_list);
}

// Movies the list meets beside loaded ones: a placeholder with no body, a
// declared length past 2^31 - 1, and an ActionScript 3 movie run as AVM1.
TEST_F(MovieList, PlaceholdersShowEmptyNegativeSizesAndTheMachineRun) {
    pennon_core::MovieHandle placeholder, odd;
    with_ctx([&](UpdateContext& ctx) {
        auto empty = pennon_common::tag_utils::SwfMovieData::empty(10, std::nullopt);
        empty.url = "placeholder://empty";
        auto as3_as_avm1 = pennon_common::tag_utils::SwfMovieData::fake_with_compressed_data(10, std::nullopt, {0, 0});
        as3_as_avm1.url = "placeholder://odd%s##x";  // shown as text, never as a format or id
        as3_as_avm1.header.file_attributes = swf::FileAttributes{swf::FileAttributes::IS_ACTION_SCRIPT_3};
        as3_as_avm1.treat_as_avm1 = true;
        as3_as_avm1.header.uncompressed_len = static_cast<std::int32_t>(2147483648u);
        const auto a = pennon_common::tag_utils::SwfMovie::make(ctx.mc, std::move(empty));
        const auto b = pennon_common::tag_utils::SwfMovie::make(ctx.mc, std::move(as3_as_avm1));
        // Known to the library, and kept alive by the handles.
        pennon_library::Library library(ctx);
        library.library_for_movie_mut(a);
        library.library_for_movie_mut(b);
        placeholder = make_movie_handle(ctx, a.gc());
        odd = make_movie_handle(ctx, b.gc());
    });
    open_list();
    const auto lines = text_frame();
    const auto empty = lines_with(lines, "placeholder://empty");
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_NE(empty[0].find("(Empty)"), std::string::npos) << empty[0];
    EXPECT_EQ(empty[0].find("Save File..."), std::string::npos) << empty[0];
    const auto odd_row = lines_with(lines, "placeholder://odd%s##x");
    ASSERT_EQ(odd_row.size(), 1u);
    EXPECT_NE(odd_row[0].find("AVM 1 -2147483648 Save File..."), std::string::npos) << odd_row[0];

    // A movie nothing else holds stays while a handle (a window's) has it,
    // and drops out of the list once the handle goes and the arena collects.
    player().collect_all();
    EXPECT_EQ(lines_with(text_frame(), "placeholder://odd").size(), 1u);
    odd = {};
    player().collect_all();
    const auto after = text_frame();
    EXPECT_TRUE(lines_with(after, "placeholder://odd").empty());
    EXPECT_EQ(lines_with(after, "placeholder://empty").size(), 1u);
}

}  // namespace
}  // namespace pennon_debug_ui::movie_list_test

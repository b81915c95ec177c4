// The movie window over an AVM1 movie from our SWF writer (zlib, 550 x 400
// at 24 fps, two file attribute flags, shapes exported under names, a
// sprite) played with two parameters: the Information grid as drawn, the
// parameters once their section opens, and the Characters panel's order,
// export names and search.
#include <gtest/gtest.h>

#include <fstream>

#include "core/debug_ui/movie_character_rows.hpp"
#include "movie_windows_fixture.hpp"
#include "testlib/swfbuild/swf_builder.hpp"

namespace pennon_debug_ui::movie_window_test {
namespace {

namespace m = pennon_core::debug_message;

// Builds the body of an export tag: a 16-bit count, then an id and a name for each entry. Entries
// are written in the order given, repeated ids included, which lets a caller export one character
// under two names.
swfbuild::Bytes export_assets(const std::vector<std::pair<std::uint16_t, std::string>>& names) {
    swfbuild::ByteWriter w;
    w.u16(static_cast<std::uint16_t>(names.size()));
    for (const auto& [id, name] : names) w.u16(id).str(name);
    return w.take();
}

swfbuild::Bytes library_movie() {
    swfbuild::MovieBuilder movie(8);
    movie.compression(swfbuild::Compression::Zlib).stage(550, 400).frame_rate(24);
    movie.file_attributes(0x01 | 0x10);
    // Defined out of numeric order on purpose of the Characters test: a panel that kept definition
    // order would start with 21.
    for (const std::uint16_t id : {21, 1, 10}) {
        swfbuild::ShapeBuilder shape(1, id);
        shape.bounds({0, 200, 0, 200});
        shape.fill1(shape.fill(swfbuild::Fill::solid({200, 40, 40, 255})));
        // The four steps add up to zero, so the outline closes on the square given as bounds.
        shape.move_to(0, 0).line_to(200, 0).line_to(0, 200).line_to(-200, 0).line_to(0, -200);
        movie.define_shape(shape);
    }
    // The sprite holds one empty frame and is never exported, which gives the panel a row with a
    // kind and no name.
    swfbuild::TagStream sprite;
    sprite.show_frame().end();
    movie.define_sprite(2, sprite);
    // 21 is exported twice: the later name is the one shown.
    movie.raw(56, export_assets({{10, "abcdef"}, {21, "first"}, {21, "second1"}}));
    swfbuild::Place placed;
    placed.depth = 1;
    placed.id = 1;
    movie.place(placed);
    // Two shown frames are what the grid's "Num Frames 2" counts.
    movie.show_frame().show_frame().end();
    return movie.build();
}

class MovieWindowTest : public testing::MovieWindowsTest {
protected:
    // Writes the file anew on each call, and a test also calls it just to learn the path. That is
    // harmless only while library_movie gives the same bytes every time. The stream is a
    // temporary, so the file is closed before the path is returned.
    std::filesystem::path movie_path() override {
        const auto path = folder.path / "library.swf";
        const auto bytes = library_movie();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    void adjust_options(pennon_loading::testing::HeadlessOptions& options) override {
        options.parameters = {{"level", "3"}, {"player name", "Ada & co"}};
    }

    // Queues the request, lets one frame apply it, then moves and enlarges the window so that its
    // items can be clicked. The returned name is the key for item_id, click_item and click_close.
    std::string open_root_window() {
        ui().queue_message(m::OpenRootMovieWindow{});
        frame();
        const std::string name = movie_window_name(root_movie().gc());
        place_window(name);
        return name;
    }
    std::vector<std::string> body() { return text_frame(); }

    testlib::TempFolder folder{"dbgmovie-window"};
};

TEST_F(MovieWindowTest, InformationShowsTheHeaderFlagsAndParameters) {
    const std::string name = open_root_window();
    const auto lines = body();
    const auto file = movie_path();
    const std::string bytes = testlib::read_file(file);
    // Bytes 4 to 7 stay uncompressed in a zlib SWF, so the full length can be read straight from
    // the file, lowest byte first: 10 02 00 00 in hex is 16 + 512 = 528. The top byte is widened
    // before its shift to keep it out of an int's sign bit.
    const std::uint32_t declared = static_cast<std::uint8_t>(bytes[4]) | static_cast<std::uint8_t>(bytes[5]) << 8 |
                                   static_cast<std::uint8_t>(bytes[6]) << 16 |
                                   static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[7])) << 24;
    const auto root = root_movie();
    // Each entry is one drawn line, label and value together. "Loader URL" stands alone because no
    // value is drawn, and the second flag has a line without a label.
    const std::vector<std::string> expected = {
        "Information Characters",
        "Save File...",
        "URL " + root->url,
        "Loader URL",
        "Version 8",
        "Encoding UTF-8",
        "Size 550 x 400",
        "Frame Rate 24",
        "Compression Zlib",
        "Length " + std::to_string(declared) + " bytes (" + std::to_string(bytes.size()) + " compressed)",
        "Num Frames 2",
        "Flags Has XMP Metadata",
        "Use Network Sandbox",
        "Parameters",
    };
    auto at = std::find(lines.begin(), lines.end(), expected[0]);
    ASSERT_NE(at, lines.end());
    // Lines are compared one after another from the tab bar on, so an extra or missing row fails
    // the test too.
    for (const auto& line : expected) {
        ASSERT_NE(at, lines.end()) << line;
        EXPECT_EQ(*at, line);
        ++at;
    }
    // Closed at first; opened, its fields show each name and value.
    EXPECT_TRUE(lines_with(lines, "Ada").empty());
    ASSERT_TRUE(click_item(name, item_id(name, {"Parameters"})));
    const auto opened = body();
    EXPECT_FALSE(lines_with(opened, "level").empty());
    const auto ada = lines_with(opened, "Ada & co");
    ASSERT_EQ(ada.size(), 1u);
    EXPECT_NE(ada[0].find("player name"), std::string::npos) << ada[0];
}

TEST_F(MovieWindowTest, CharactersListIdsInOrderWithTheLastExportName) {
    const std::string name = open_root_window();
    ASSERT_TRUE(click_item(name, item_id(name, {"Characters"})));
    // Setting search through this reference skips typing into the field. It serves only until the
    // window is requested again; later checks look the window up anew.
    auto& window = ui().movies.begin()->second;
    EXPECT_EQ(window.open_panel, pennon_core::MoviePanel::Characters);
    auto rows_drawn = [&] {
        const auto lines = body();
        std::vector<std::string> rows;
        for (const auto& l : lines)
            // Rows begin with an id and a blank (the search field's text has no kind after it).
            if (!l.empty() && l[0] >= '0' && l[0] <= '9' && l.find(' ') != std::string::npos) rows.push_back(l);
        return rows;
    };
    // Ids sort as numbers: as text, 10 would come before 2.
    EXPECT_EQ(rows_drawn(),
              (std::vector<std::string>{"1 Graphic", "2 MovieClip", "10 Graphic abcdef", "21 Graphic second1"}));
    struct Case {
        const char* search;
        std::vector<std::string> rows;
    };
    // Digits match anywhere in an id, so "1" finds 1, 10 and 21. "first" finds nothing because the
    // later export of 21 replaced it.
    const Case cases[] = {
        {"1", {"1 Graphic", "10 Graphic abcdef", "21 Graphic second1"}},
        {"ABC", {"10 Graphic abcdef"}},
        {"first", {}},
        {"2", {"2 MovieClip", "21 Graphic second1"}},
        {"\xc3\x89", {}},
    };
    for (const auto& c : cases) {
        window.search = c.search;
        EXPECT_EQ(rows_drawn(), c.rows) << c.search;
    }

    // Asking for the window again starts it afresh.
    ui().queue_message(m::OpenRootMovieWindow{});
    frame();
    // The loop left the Characters panel open with a search set, so keeping the old window would
    // fail the next two checks.
    ASSERT_EQ(ui().movies.size(), 1u);
    EXPECT_EQ(ui().movies.begin()->second.open_panel, pennon_core::MoviePanel::Information);
    EXPECT_TRUE(ui().movies.begin()->second.search.empty());
    // Its close button drops it.
    click_close(name);
    EXPECT_TRUE(ui().movies.empty());
}

// Checks the row function directly on a hand-made library, without drawing a window.
TEST(MovieCharacterRows, ExportNamesAndSearchByIdDigitsOrName) {
    MovieLibraryCopy library;
    library.characters = {{21, "Graphic"}, {1, "Sound"}, {300, "Font"}, {10, "BinaryData"}};
    library.exports = {{"Alpha", 21}, {"abcDEF", 10}, {"beta", 21}, {"Ünder", 300}};
    auto text = [&](std::string_view search) {
        std::vector<std::string> out;
        // A row with no export name ends in a blank, as in "1 Sound ".
        for (const auto& r : movie_character_rows(library, search))
            out.push_back(std::to_string(r.id) + " " + r.kind + " " + r.export_name);
        return out;
    };
    EXPECT_EQ(text(""), (std::vector<std::string>{"1 Sound ", "10 BinaryData abcDEF", "21 Graphic beta",
                                                  "300 Font \xc3\x9cnder"}));
    EXPECT_EQ(text("DEF"), (std::vector<std::string>{"10 BinaryData abcDEF"}));
    // Letter case isn't why this misses: "beta", listed later for 21, replaced "Alpha".
    EXPECT_EQ(text("alpha"), (std::vector<std::string>{}));
    EXPECT_EQ(text("\xc3\xbcnder"), (std::vector<std::string>{}));
    // Only ASCII letters fold: NDER matches nder, while the capital Ü must match byte for byte,
    // which is why the small ü above finds nothing.
    EXPECT_EQ(text("\xc3\x9cNDER"), (std::vector<std::string>{"300 Font \xc3\x9cnder"}));
    EXPECT_EQ(text("0"), (std::vector<std::string>{"10 BinaryData abcDEF", "300 Font \xc3\x9cnder"}));
}

}  // namespace
}  // namespace pennon_debug_ui::movie_window_test

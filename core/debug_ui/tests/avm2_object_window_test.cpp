// The AVM2 object window over the haxe movie's objects: tabs by kind, the
// Information rows, the PNG and byte exports, the Class Info panel, and
// the Elements panel over holes, a 500,000-element array and a sparse one
// of the greatest length.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>

#include "avm2_fixture.hpp"
#include "core/avm2/flash/display/bitmap_data.hpp"
#include "core/debug_ui/avm2_object_window.hpp"
#include "gui_log.hpp"

namespace pennon_debug_ui::avm2_object_window_test {
namespace {

using testing::Avm2WindowTest;
using Avm2ObjectWindows = Avm2WindowTest;
using Panel = pennon_core::Avm2ObjectWindow::Panel;

// Compares whole lines, so a row with an extra button or trailing text does not match. The tests
// below rely on this to show that a button is absent.
bool has_line(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}
// The full log, one line per row, for the message of a failed check.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

TEST_F(Avm2ObjectWindows, TabsFollowTheKind) {
    const struct {
        const char* object;
        std::vector<const char*> tabs;
    } cases[] = {
        {"counted", {"Information", "Properties"}},
        {"dynamicObject", {"Information", "Properties"}},
        {"vector", {"Information", "Properties"}},
        {"bytes", {"Information", "Properties"}},
        {"holes", {"Information", "Properties", "Elements"}},
        {"countedClass", {"Information", "Properties", "Class Info"}},
        {"sheet", {"Information", "Properties", "Style Sheet"}},
    };
    // Labels are compared by position, so the order of the tabs is checked as well as their
    // presence. The first two are the same for all the listed kinds, and an extra tab, where there
    // is one, comes third.
    with_ctx([&](UpdateContext& ctx) {
        for (const auto& c : cases) {
            std::vector<const char*> got;
            for (const auto& tab : avm2_tabs_for(movie_object(ctx, c.object))) got.push_back(tab.label);
            // Stops before the loop below could index past the shorter list.
            ASSERT_EQ(got.size(), c.tabs.size()) << c.object;
            for (std::size_t i = 0; i < got.size(); ++i) EXPECT_STREQ(got[i], c.tabs[i]) << c.object;
        }
    });
}

TEST_F(Avm2ObjectWindows, OpensOnPropertiesAndReopeningResetsIt) {
    pennon_core::AVM2ObjectHandle handle;
    const std::string name = open_object_window("counted", &handle);
    ASSERT_NE(drawn_window(name), nullptr);
    // The toolkit shows the part of a name before "###" and takes the window's identity from the
    // rest, so this compares the visible title alone.
    EXPECT_EQ(name.substr(0, name.find("###")), "Counted " + pennon_core::identity_text(handle.identity()));
    auto& window = state_of(handle);
    EXPECT_EQ(window.open_panel, Panel::Properties);
    // Both fields are moved off their opening values, so that the reset on reopening can be seen.
    window.open_panel = Panel::Information;
    window.search = "count";
    open_object_window("counted");
    // Opening the same object again reuses its entry instead of adding a second window.
    ASSERT_EQ(ui().avm2_objects.size(), 1u);
    // The state is looked up afresh here instead of through the earlier reference.
    EXPECT_EQ(state_of(handle).open_panel, Panel::Properties);
    EXPECT_TRUE(state_of(handle).search.empty());
    // Closing removes the entry at once; the frame after it shows that nothing is drawn under the
    // name any more.
    click_close(name);
    EXPECT_TRUE(ui().avm2_objects.empty());
    frame();
    EXPECT_EQ(drawn_window(name), nullptr);
}

TEST_F(Avm2ObjectWindows, AClipsWindowOpensItsScriptObjectsWindow) {
    const void* address = nullptr;
    std::string title;
    std::string name;
    with_ctx([&](UpdateContext& ctx) {
        const auto holder = named(ctx, "holder");
        name = display_window_name(holder);
        const auto object = *pennon_avm2_flash::script_object_of(holder);
        address = object.ptr.get();
        title = avm2_window_name(ctx.mc, object);
    });
    open_window_on(named_holder(), pennon_core::Panel::Position);
    const ImGuiID table = item_id(name, {"##position"});
    // Rebuilds the button's id as the toolkit nests it: the table's id seeds a hash of the
    // pointer's own bytes, and that result seeds the hash of the label. The address hashed must be
    // that of the script object, not of the clip.
    const ImGuiID button = ImHashStr("##object", 0, ImHashData(&address, sizeof(address), table));
    ASSERT_TRUE(click_item(name, button));
    // The entry exists right after the click, but the window is drawn under its title only after
    // another frame.
    ASSERT_EQ(ui().avm2_objects.size(), 1u);
    EXPECT_EQ(ui().avm2_objects.begin()->first.identity(), address);
    EXPECT_EQ(ui().avm2_objects.begin()->first.kind, a2::ObjectKind::StageObject);
    frame();
    EXPECT_NE(drawn_window(title), nullptr);
}

// The Information panel's lines for the object.
class Avm2Information : public Avm2WindowTest {
protected:
    // Clears the other object windows first, so one test can read several objects in turn and each
    // log shows just the latest. The panel is chosen after opening, because opening sets it to
    // Properties. A handle from an earlier call has no entry once this has run.
    std::vector<std::string> information(const std::string& object, std::string* name = nullptr) {
        ui().avm2_objects.clear();
        pennon_core::AVM2ObjectHandle handle;
        const std::string window = open_object_window(object, &handle);
        if (name) *name = window;
        state_of(handle).open_panel = Panel::Information;
        frame();
        return testing::logged_frame([&] { player().show_debug_ui(gui, 0.0); });
    }
};

TEST_F(Avm2Information, RowsByKind) {
    auto lines = information("counted");
    EXPECT_TRUE(has_line(lines, "Instance Of [ Counted ]")) << joined(lines);
    EXPECT_FALSE(has_line(lines, "Byte Array 0 bytes"));

    lines = information("bitmap");
    EXPECT_TRUE(has_line(lines, "Bitmap Data Size 2 x 1")) << joined(lines);
    EXPECT_TRUE(has_line(lines, "Bitmap Data Status Alive [ Sync & Save PNG... ]")) << joined(lines);
    EXPECT_TRUE(has_line(lines, "Bitmap Data Transparency [x] Transparent")) << joined(lines);
    // Set by setPixel32 and never drawn: the CPU copy is ahead.
    EXPECT_TRUE(has_line(lines, "Bitmap Data Sync CPU modified from 0, 0 to 2, 1")) << joined(lines);

    lines = information("opaque");
    // Unlike the bitmap above, this one has no pending CPU change, which makes it the starting
    // point for the dirty region test.
    EXPECT_TRUE(has_line(lines, "Bitmap Data Sync Clean")) << joined(lines);
    EXPECT_TRUE(has_line(lines, "Bitmap Data Size 3 x 2")) << joined(lines);
    EXPECT_TRUE(has_line(lines, "Bitmap Data Transparency [ ] Transparent")) << joined(lines);

    lines = information("disposed");
    EXPECT_TRUE(has_line(lines, "Bitmap Data Size 0 x 0")) << joined(lines);
    // The whole row ends at the status, so a disposed bitmap offers no PNG button.
    EXPECT_TRUE(has_line(lines, "Bitmap Data Status Disposed")) << joined(lines);

    lines = information("bytes");
    EXPECT_TRUE(has_line(lines, "Byte Array 5 bytes [ Save File... ]")) << joined(lines);
    lines = information("emptyBytes");
    // With no bytes there is no save button on the row, unlike the five-byte array above.
    EXPECT_TRUE(has_line(lines, "Byte Array 0 bytes")) << joined(lines);
}

TEST_F(Avm2Information, DirtyRegionsAreNamed) {
    pennon_core::AVM2ObjectHandle handle;
    open_object_window("opaque", &handle);
    with_ctx([&](UpdateContext& ctx) {
        auto data = pennon_avm2_flash::bitmap_data_of(movie_value(ctx, "opaque"));
        ASSERT_TRUE(data);
        // Marks a 2 x 1 part of the 3 x 2 bitmap by hand, without changing a pixel. The row must
        // name that part and not the full size.
        data->raw().set_cpu_dirty(pennon_render::PixelRegion{0, 0, 2, 1});
    });
    // The window is closed and opened anew here, but the mark belongs to the bitmap's data and so
    // survives.
    const auto lines = information("opaque");
    EXPECT_TRUE(has_line(lines, "Bitmap Data Sync CPU modified from 0, 0 to 2, 1")) << joined(lines);
}

TEST_F(Avm2Information, AClipsObjectNamesItsDisplayObject) {
    std::string window;
    const auto lines = information("holderSelf", &window);
    EXPECT_TRUE(has_line(lines, "Display Object [ MovieClip \"holder\" ]")) << joined(lines);
}

TEST_F(Avm2Information, RestingOnTheDisplayObjectButtonOutlinesTheClip) {
    std::string window;
    pennon_core::AVM2ObjectHandle handle;
    ui().avm2_objects.clear();
    window = open_object_window("holderSelf", &handle);
    state_of(handle).open_panel = Panel::Information;
    frame();
    // Renders the stage anew on each call and reads one pixel from rows of four bytes per pixel.
    // For (17, 35) the offset is (35 * width + 17) * 4; alpha is left out. That point is 3 px left
    // of the clip's edge and halfway down its side, so the outline crosses it.
    const auto pixel_at = [&](int x, int y) {
        const auto rgba = headless->render();
        const std::size_t i = (static_cast<std::size_t>(y) * headless->width() + static_cast<std::size_t>(x)) * 4;
        return std::array<int, 3>{rgba[i], rgba[i + 1], rgba[i + 2]};
    };
    // The clip's square spans 20..60 x 20..50: the outline lies 5 px out, 5 px thick.
    EXPECT_EQ(pixel_at(17, 35), (std::array<int, 3>{255, 255, 255}));
    // Sweeps the pointer over the window until the state reports a hovered display object, so the
    // button's position need not be known. The loops stop with the pointer still on it, which
    // keeps the outline up for the pixel check below.
    bool found = false;
    for (float y = 0; y < 200 && !found; y += 3)
        for (float x = 10; x < 400 && !found; x += 10) {
            frame([&](ImGuiIO& io) { io.MousePos = ImVec2(x, y); });
            found = state_of(handle).hovered_display_object.has_value();
        }
    // The optional is dereferenced next, so the test must stop here if the sweep found nothing.
    ASSERT_TRUE(found);
    with_ctx([&](UpdateContext& ctx) {
        EXPECT_EQ(state_of(handle).hovered_display_object->identity(), named(ctx, "holder").gc().header()->payload());
    });
    EXPECT_EQ(pixel_at(17, 35), (std::array<int, 3>{255, 0, 0}));
    // Gone on the first frame after the pointer leaves.
    frame([&](ImGuiIO& io) { io.MousePos = ImVec2(1000, 1000); });
    // The window is 700 x 800 at the origin, so (1000, 1000) lies outside it. The state must
    // forget the object as well as the outline.
    EXPECT_FALSE(state_of(handle).hovered_display_object);
    EXPECT_EQ(pixel_at(17, 35), (std::array<int, 3>{255, 255, 255}));
}

// Clicks a button of the Information panel and gives the item it saved.
class Avm2Exports : public Avm2Information {
protected:
    // Runs the whole export path: opens the object on its Information panel, clicks the button by
    // its label within the panel's table, then takes what the click queued for saving. No file is
    // written here.
    pennon_core::ItemToSave save(const std::string& object, const char* button) {
        std::string window;
        information(object, &window);
        EXPECT_TRUE(click_item(window, item_id(window, {"##avm2_information", button}))) << button;
        auto items = ui().take_items_to_save();
        EXPECT_EQ(items.size(), 1u);
        // With nothing queued, a default item lets the caller's checks fail instead of reading the
        // front of an empty list.
        return items.empty() ? pennon_core::ItemToSave{} : std::move(items.front());
    }
};

TEST_F(Avm2Exports, ByteArraySavesEveryByteAsBin) {
    const auto item = save("bytes", "Save File...");
    // Values above 127 are included to show that bytes pass through unchanged.
    EXPECT_EQ(item.data, (std::vector<std::uint8_t>{1, 2, 3, 250, 255}));
    std::string address;
    with_ctx([&](UpdateContext& ctx) { address = pennon_core::identity_text(movie_object(ctx, "bytes").ptr.get()); });
    EXPECT_EQ(item.suggested_name, address + ".bin");
}

TEST_F(Avm2Exports, BitmapPngHoldsItsPixelsInStraightAlpha) {
    std::vector<std::uint8_t> stored;
    // Copies the four bytes of each pixel in memory order, to confirm the stored form before the
    // export is judged.
    with_ctx([&](UpdateContext& ctx) {
        const auto data = pennon_avm2_flash::bitmap_data_of(movie_value(ctx, "bitmap"));
        for (const auto& p : data->raw().pixels()) {
            const auto* b = reinterpret_cast<const std::uint8_t*>(&p);
            stored.insert(stored.end(), b, b + 4);
        }
    });
    // setPixel32 0x80800000 keeps (64, 0, 0, 128); the opaque pixel as set.
    ASSERT_EQ(stored, (std::vector<std::uint8_t>{64, 0, 0, 128, 0x10, 0xe0, 0xa0, 0xff}));
    const auto item = save("bitmap", "Sync & Save PNG...");
    ASSERT_TRUE(item.suggested_name.ends_with(".png"));
    const auto png = std::filesystem::temp_directory_path() / ("pennon_avm2_bitmap_" + item.suggested_name);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the decoder opens it.
    std::ofstream(png, std::ios::binary)
        .write(reinterpret_cast<const char*>(item.data.data()), static_cast<std::streamsize>(item.data.size()));
    // ImageMagick decodes it back.
    const std::string command = "convert '" + png.string() + "' -depth 8 rgba:-";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<std::uint8_t> decoded;
    // The character is kept as an int so that the byte 255, which occurs in these pixels, is not
    // taken for the end of the stream.
    for (int c; (c = std::fgetc(pipe)) != EOF;) decoded.push_back(static_cast<std::uint8_t>(c));
    EXPECT_EQ(pclose(pipe), 0);
    // Removed before the last comparison, so a mismatch leaves no file behind.
    std::filesystem::remove(png);
    // Stored colour is multiplied by alpha: 128 * 128 / 255 gives 64. Undoing it gives 64 * 255 /
    // 128 = 127.5, cut to 127, so the red set as 128 comes back one lower. The opaque pixel is
    // unchanged.
    EXPECT_EQ(decoded, (std::vector<std::uint8_t>{127, 0, 0, 128, 0x10, 0xe0, 0xa0, 0xff}));
}

TEST_F(Avm2Information, ClassInfoNamesTheClassRepresented) {
    pennon_core::AVM2ObjectHandle handle;
    open_object_window("countedClass", &handle);
    // Opening leaves the window on Properties, so the panel is set afterwards and drawn once
    // before the logged frame.
    state_of(handle).open_panel = Panel::ClassInfo;
    frame();
    const auto lines = testing::logged_frame([&] { player().show_debug_ui(gui, 0.0); });
    EXPECT_TRUE(has_line(lines, "Represents Class [ Counted ]")) << joined(lines);
}

TEST_F(Avm2Information, AStyleSheetsPanelShowsItsStyles) {
    pennon_core::AVM2ObjectHandle handle;
    open_object_window("sheet", &handle);
    state_of(handle).open_panel = Panel::StyleSheet;
    frame();
    const auto lines = testing::logged_frame([&] { player().show_debug_ui(gui, 0.0); });
    EXPECT_TRUE(has_line(lines, ".note")) << joined(lines);
}

// The Elements panel drawn alone in a window of the test's own.
class Avm2Elements : public Avm2WindowTest {
protected:
    // Fills one window between its begin and end calls; the caller supplies the frame around it.
    // The toolkit applies a scroll request when the window next begins, and its scroll limit comes
    // from the content of the frame before. Tests therefore draw twice: once to measure or
    // request, once to read the result.
    void content(const std::string& object, float scroll, ElementsLayout& layout) {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(500, 600));
        ImGui::Begin("elements");
        if (scroll > 0) ImGui::SetScrollY(scroll);
        with_ctx([&](UpdateContext& ctx) { layout = show_avm2_elements(ctx, movie_object(ctx, object), messages); });
        // Still zero on a window's first frame, as no content has been measured yet.
        max_scroll = ImGui::GetScrollMaxY();
        ImGui::End();
    }
    ElementsLayout draw(const std::string& object, float scroll = 0) {
        ElementsLayout layout;
        ImGui::NewFrame();
        content(object, scroll, layout);
        ImGui::Render();
        return layout;
    }
    // Draws the same content inside a logged frame, which starts and ends the frame itself. It
    // does not scroll.
    ElementsLayout draw(const std::string& object, std::vector<std::string>* lines) {
        ElementsLayout layout;
        *lines = testing::logged_frame([&] { content(object, 0, layout); });
        return layout;
    }
    // Collects what the panel would ask for; these tests do not pass it on.
    std::vector<pennon_core::Message> messages;
    float max_scroll = 0;
};

TEST_F(Avm2Elements, HolesAreListedAsEmpty) {
    std::vector<std::string> lines;
    draw("holes");
    const auto layout = draw("holes", &lines);
    // Holes count towards the listed rows: three indices, of which two hold values.
    EXPECT_EQ(layout.listed, 3u);
    EXPECT_TRUE(has_line(lines, "Index Value")) << joined(lines);
    EXPECT_TRUE(has_line(lines, "0 { a }")) << joined(lines);
    // Strings are written in braces, so a hole's bare "(Empty)" can't be confused with a string of
    // that text.
    EXPECT_TRUE(has_line(lines, "1 (Empty)")) << joined(lines);
    EXPECT_TRUE(has_line(lines, "2 { c }")) << joined(lines);
}

TEST_F(Avm2Elements, AnEmptyArrayShowsTheHeaderOnly) {
    std::vector<std::string> lines;
    draw("emptyArray");
    const auto layout = draw("emptyArray", &lines);
    EXPECT_EQ(layout.listed, 0u);
    EXPECT_EQ(layout.laid_out, 0u);
    ASSERT_FALSE(lines.empty());
    // The header being the last line shows that no row follows it.
    EXPECT_EQ(lines.back(), "Index Value") << joined(lines);
}

// The toolkit's log lays out every row (it turns clipping off), so the
// long arrays are read through what the panel laid out.
TEST_F(Avm2Elements, ABigArrayScrollsToItsEnd) {
    draw("big");
    auto layout = draw("big");
    EXPECT_EQ(layout.listed, 500000u);
    // The end is one past the last index laid out, so near the top it stays small however long the
    // array is.
    EXPECT_LT(layout.end, 200u);
    // A scroll of zero is not requested at all, so without a real limit the check of the array's
    // end would mean nothing.
    ASSERT_GT(max_scroll, 0.0f);
    draw("big", max_scroll);
    layout = draw("big", max_scroll);
    EXPECT_EQ(layout.end, 500000u);
    // Reaching the last index must not mean having laid out all those before it.
    EXPECT_LT(layout.laid_out, 200u);
}

TEST_F(Avm2Elements, ASparseArrayOfTheGreatestLengthLaysOutAScreenful) {
    draw("sparse");
    // The clock starts after a first draw, so the time covers one frame of a window that already
    // exists.
    const auto t0 = std::chrono::steady_clock::now();
    auto layout = draw("sparse");
    const auto took = std::chrono::steady_clock::now() - t0;
    // Laying out every index would take minutes; a screenful takes about a
    // millisecond. The bound holds on a loaded machine.
    EXPECT_LT(took, std::chrono::seconds(2)) << std::chrono::duration<double>(took).count() << " s";
    EXPECT_LT(layout.end, 200u);
    // The count stops at the cap, not at the array's length.
    EXPECT_EQ(layout.listed, kMaxListedElements);
    // Scrolled to the end of what is listed.
    draw("sparse", max_scroll);
    // The second draw is the one on which the requested scroll has taken effect.
    layout = draw("sparse", max_scroll);
    EXPECT_EQ(layout.end, kMaxListedElements);
    EXPECT_LT(layout.laid_out, 200u);
}

TEST_F(Avm2Elements, ASparseArrayListsEveryIndexUpToItsLength) {
    std::vector<std::string> lines;
    draw("sparseThousand");
    const auto layout = draw("sparseThousand", &lines);
    // The logged frame lays out all the rows, so this length can be checked in full: 1000 rows
    // with a value at index 700 alone leave 999 empty ones.
    EXPECT_EQ(layout.listed, 1000u);
    EXPECT_TRUE(has_line(lines, "700 { seven hundred }")) << joined(lines);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.ends_with(" (Empty)"); }),
              999);
    // The last index is the length less one, and it is listed though nothing is stored there.
    EXPECT_TRUE(has_line(lines, "999 (Empty)"));
}

TEST(Avm2ElementsNote, NamesWhatIsLeftOut) {
    // The cap is passed in, so the wording is checked apart from the real limit. A cap of 900000
    // gives 899999 as the last index, while 4294967295 is the array's length, not an index.
    EXPECT_EQ(elements_cap_note(900000, 4294967295u),
              "Only indices 0 to 899999 of 4294967295 are listed: a scroll area holds no more rows.");
}

}  // namespace
}  // namespace pennon_debug_ui::avm2_object_window_test

// The font window over a movie of our SWF builder: a DefineFont3 font made
// from DejaVu Sans, drawn fitted so its rasters fill the library's glyph
// atlas, and device fonts of the system's font files.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdlib>
#include <fstream>

#include "core/debug/identity_text.hpp"
#include "core/debug_ui/font_button.hpp"
#include "core/debug_ui/font_handle.hpp"
#include "core/debug_ui/font_window.hpp"
#include "core/font/atlas.hpp"
#include "core/library/library.hpp"
#include "debug_ui_fixture.hpp"
#include "render/bitmap_atlas.hpp"
#include "swfbuild/font_tags.hpp"
#include "swfbuild/swf_builder.hpp"
#include "swfbuild/text_tags.hpp"
#include "testlib/files/temp_folder.hpp"

namespace pennon_debug_ui::font_window_test {
namespace {

using pennon_font::Font;
using pennon_gc::Gc;

// Runs the font window, the font button and the atlas texture copies through whole debug frames,
// then checks the logged text, the filled textures and the files offered for saving. The fixture
// writes a small movie with three embedded fonts, and tests either take a font from that movie's
// library or register a system font file as a device font. Windows are opened by queued messages,
// and their sections by writing ImGui's stored open state, which shows from the next frame on.
// Item ids are rebuilt by hashing as ImGui does, so a label or id scope changed in the windows
// must be changed here too.
constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kDejaVuSerif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
constexpr const char* kNotoCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";
constexpr const char* kNimbusSans = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";

// The string's chars turn into unsigned bytes one by one, so a byte such as 0xff keeps its value
// even where char is signed.
std::vector<std::uint8_t> file_bytes(const std::string& path) {
    const std::string s = testlib::read_file(path);
    return {s.begin(), s.end()};
}

// DejaVu Sans as a DefineFont3 of a few letters, and a static text in it at
// 24 px with pixel fitting, so drawing it places rasters in the atlas.
const swfbuild::FontTagMade& embedded_font_tag() {
    // Built once and shared: the movie embeds this tag and the tests read their expected metrics,
    // advances and kerning from the same object.
    static const swfbuild::FontTagMade made = [] {
        swfbuild::FontTagSpec wanted;
        wanted.name = "DejaVu Sans";
        // Other tests lean on this list: its five letters give "Glyph Count | 5", A and V are a
        // kerned pair, and "é" must stay out so that its lookup fails.
        wanted.chars = {U'A', U'V', U'T', U'o', U'a'};
        return swfbuild::define_font_from_file(1, file_bytes(kDejaVuSans), 0, wanted);
    }();
    return made;
}

// Character ids are 1, 3 and 4 for the fonts and 2 for the static text. A definition has to
// precede whatever refers to it, so the fonts come before the text, and the text before its
// settings and its placement.
swfbuild::Bytes font_movie() {
    const auto& font = embedded_font_tag();
    swfbuild::FontTagSpec serif;
    serif.name = "DejaVu Serif";
    serif.chars = {U'A', U'o'};
    const auto serif_tag = swfbuild::define_font_from_file(3, file_bytes(kDejaVuSerif), 0, serif);
    swfbuild::TextRecordSpec rec;
    rec.font_id = 1;
    // Lengths here are in twips, 20 to a pixel: 24 * 20 = 480 is 24 px, and the offsets 100 and
    // 600 put the text at 5 px, 30 px.
    rec.height = 24 * 20;
    rec.color = swfbuild::Rgba{0, 0, 0, 255};
    rec.x_offset = 100;
    rec.y_offset = 600;
    // A text record names glyphs by their index in the font, not by character code. Each advances
    // 400 twips, so the five letters take 5 * 20 = 100 px of the 400 px stage.
    for (std::uint32_t i = 0; i < font.glyphs.size(); ++i) rec.glyphs.push_back({i, 400});
    swfbuild::MovieBuilder mb(8);
    mb.stage(400, 100);
    mb.raw(75, font.body, true);
    mb.raw(75, serif_tag.body, true);
    // The OpenType file goes in whole, which lets the save test compare the saved bytes with the
    // file on disk.
    mb.raw(91, swfbuild::define_font_4(4, "Nimbus Sans CFF", false, false, file_bytes(kNimbusSans)), true);
    mb.raw(11, swfbuild::define_text(1, 2, {0, 8000, 0, 2000}, swfbuild::Matrix{}, {rec}), true);
    mb.raw(74, swfbuild::csm_text_settings(2, true, 0, 0.0f, 0.0f));
    swfbuild::Place p;
    p.depth = 1;
    p.id = 2;
    p.matrix = swfbuild::Matrix{};
    mb.place(p).show_frame();
    return mb.build();
}

// Fixture that plays the font movie and gives the tests their fonts, window helpers and input.
// Fonts are fetched and handles made inside with_ctx, while clicks and logging work between
// frames, on windows that have already been drawn.
class DebugFontWindow : public testing::DebugUiTest {
protected:
    std::filesystem::path movie_path() override {
        const auto path = folder.path / "fonts.swf";
        const auto bytes = font_movie();
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before its path is returned.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path;
    }

    static Gc<Font> embedded_font(UpdateContext& ctx, std::string_view name = "DejaVu Sans") {
        pennon_library::Library library(ctx);
        const auto movie = library.library_for_movie(root_clip(ctx).base().movie);
        EXPECT_TRUE(movie);
        // Fonts are matched by descriptor name alone, so each font in the movie needs a name of
        // its own. An unknown name fails the test and gives an empty pointer.
        for (const auto& font : (*movie)->fonts().all())
            if (font->descriptor.name == name) return font;
        ADD_FAILURE() << name;
        return {};
    }
    pennon_core::FontHandle make_handle_for(Gc<Font> font) {
        pennon_core::FontHandle handle;
        // Making a handle takes an update context, which exists only during the callback; the
        // handle is carried out by reference.
        with_ctx([&](UpdateContext& ctx) { handle = make_font_handle(ctx, font); });
        return handle;
    }
    // The face of a system font file, registered as the host registers device fonts.
    static Gc<Font> device_font(UpdateContext& ctx, const std::string& path, const std::string& name) {
        pennon_library::Library library(ctx);
        pennon_library::DeviceFonts devices(library, ctx.ui);
        pennon_core::FontDefinition definition;
        definition.name = name;
        definition.data = pennon::shared_bytes(file_bytes(path));
        // Registration must come first, as the lookup below finds the font by what was registered
        // here.
        EXPECT_TRUE(devices.register_device_font(definition)) << path;
        const auto descriptor = pennon_font::FontDescriptor::from_parts(name, false, false);
        // The query repeats the registered name with bold and italic off; the definition above
        // sets no style either.
        return *library.device_fonts().get(pennon_font::FontQuery{pennon_font::FontType::Device, descriptor});
    }

    // Opens the font's window through a queued message, placed and sized so
    // every row is drawn; gives its name.
    std::string open_font(Gc<Font> font, ImVec2 at = ImVec2(0, 0)) {
        std::string name;
        with_ctx([&](UpdateContext& ctx) {
            name = font_window_name(font.get());
            ui().queue_message(pennon_core::debug_message::OpenFontWindow{make_font_handle(ctx, font)});
        });
        // ImGui's by-name position and size calls do nothing for a window it doesn't know yet, so
        // the window has to be drawn before them.
        frame();
        frame();
        ImGui::SetWindowPos(name.c_str(), at);
        // A window at x = 0 gets 1200 px, any other 620. With windows at 0 and 640 the second
        // covers part of the first, but the first's left edge, where click_left points, stays
        // free.
        ImGui::SetWindowSize(name.c_str(), ImVec2(at.x == 0 ? 1200 : 620, 1000));
        frame();
        return name;
    }
    // A collapsing section opened as a click on its header would.
    void open_section(const std::string& name, ImGuiID id) {
        // ImGui keeps a header's open state under its id, nonzero for open. The window must have
        // been drawn before, since the lookup's result is used directly, and the contents appear
        // with the next frame.
        ImGui::FindWindowByName(name.c_str())->StateStorage.SetInt(id, 1);
    }
    // The id of atlas page i's section.
    ImGuiID page_id(const std::string& name, int i) {
        ImGuiID seed = item_id(name, {"atlas_page"});
        // Hashes the bytes of the int, as ImGui's PushID(int) does, so each page number gives its
        // section another id.
        seed = ImHashData(&i, sizeof i, seed);
        // ImGui hashes a label from "###" on, so the visible part, such as "Page 0", has no say in
        // the id.
        return ImHashStr("###page", 0, seed);
    }
    // Gives the first window of the map, so it is meant for tests with exactly one open; with none
    // open there is nothing to refer to.
    pennon_core::FontWindow& font_window() { return ui().fonts.begin()->second; }

    // Clicks the item by resting the pointer down the window's left edge,
    // where this window's buttons start; false when none hovers it.
    bool click_left(const std::string& name, ImGuiID id) {
        ImGuiWindow* w = ImGui::FindWindowByName(name.c_str());
        // An id of 0 must be turned away here: ImGui's HoveredId is 0 when nothing is hovered, so
        // the scan would take bare background for the item.
        if (!w || id == 0) return false;
        const ImRect rect = w->Rect();
        // Steps of 2 px are finer than a button's height, so the scan can't jump over one.
        for (float y = rect.Min.y + 1; y < rect.Max.y; y += 2) {
            frame([&](ImGuiIO& io) {
                io.MousePos = ImVec2(rect.Min.x + 16, y);
                io.MouseDown[0] = false;
            });
            // HoveredId is set while a frame's items are submitted, so it is read after the frame
            // that moved the pointer.
            if (GImGui->HoveredId != id) continue;
            // Press and release need a frame each: an ImGui button normally fires on release over
            // the item, so its action runs in the second of these frames.
            frame([&](ImGuiIO& io) { io.MouseDown[0] = true; });
            frame([&](ImGuiIO& io) { io.MouseDown[0] = false; });
            return true;
        }
        return false;
    }

    // One frame whose drawn text the toolkit's log keeps: a line per row,
    // table cells after "|".
    std::string logged_frame() {
        ImGui::SetCurrentContext(gui);
        std::string text;
        ImGuiIO& io = ImGui::GetIO();
        io.ClipboardUserData = &text;
        // The hook is a plain function pointer and its lambda can't capture, so the target string
        // travels as the user pointer.
        io.SetClipboardTextFn = [](void* user, const char* t) { *static_cast<std::string*>(user) = t; };
        ImGui::NewFrame();
        // Logging has to start after NewFrame and finish before Render, which is why this builds
        // the frame itself. Depth 0 opens no closed section for the log, so tests open the ones
        // they read.
        ImGui::LogToClipboard(0);
        player().show_debug_ui(gui, 0.0);
        // This hands the collected text to the clipboard hook; until then the string is empty.
        ImGui::LogFinish();
        ImGui::Render();
        return text;
    }

    testlib::TempFolder folder{"debug-font"};
};

TEST_F(DebugFontWindow, IdentityAndMetricsOfAnEmbeddedAndADeviceFont) {
    Gc<Font> embedded, device, empty;
    with_ctx([&](UpdateContext& ctx) {
        embedded = embedded_font(ctx);
        device = device_font(ctx, kDejaVuSans, "DejaVu Sans");
        // A font declared without glyphs: it shows the fallback metrics, scale 1 and zeros, and
        // the "no glyphs" text.
        empty = ctx.mc.alloc<Font>(Font::without_glyphs(pennon_font::FontDescriptor::from_parts("Declared", true, true),
                                                        pennon_font::FontType::EmbeddedCFF));
    });
    const auto& tag = embedded_font_tag();
    struct Case {
        Gc<Font> font;
        std::vector<std::string> rows;
    };
    // Rows are searched for as substrings, in no fixed order. The embedded scale is DefineFont3's
    // em of 1024 units in twentieths: 1024 * 20 = 20480.
    const Case cases[] = {
        {embedded,
         {"Name | DejaVu Sans", "Font Type | Embedded", "Bold | No", "Italic | No", "Has Layout | Yes",
          "Has Glyphs | Yes", fmt::format("Has Kerning Info | {}", tag.kerning.empty() ? "No" : "Yes"),
          "Scale | 20480.00", fmt::format("Ascent | {}", tag.ascent), fmt::format("Descent | {}", tag.descent),
          fmt::format("Leading | {}", tag.leading), "Glyph Count | 5",
          fmt::format("Kerning Pairs | {}", tag.kerning.size())}},
        // DejaVu Sans: 2048 units per em, 'hhea' ascender 1901, descender -483, no line gap.
        {device,
         {"Name | DejaVu Sans", "Font Type | Device", "Has Layout | Yes", "Has Kerning Info | Yes", "Scale | 2048.00",
          "Ascent | 1901", "Descent | 483", "Leading | 0", "Face Index | 0"}},
        {empty,
         {"Font Type | EmbeddedCFF", "Bold | Yes", "Italic | Yes", "Has Glyphs | No", "Has Kerning Info | No",
          "Scale | 1.00", "Ascent | 0", "Descent | 0", "Leading | 0", "Glyph Source: None",
          "This font has no glyphs."}},
    };
    for (const auto& c : cases) {
        const auto name = open_font(c.font);
        SCOPED_TRACE(name);
        ASSERT_NE(drawn_window(name), nullptr);
        open_section(name, item_id(name, {"Font Metrics"}));
        open_section(name, item_id(name, {"###glyph_source"}));
        frame();
        const std::string text = logged_frame();
        for (const auto& row : c.rows) EXPECT_NE(text.find(row), std::string::npos) << row << "\n" << text;
        // Closes the window before the next case. The embedded and the device font share the name
        // "DejaVu Sans", so a leftover window could supply rows that the next one lacks.
        ui().fonts.clear();
    }
}

TEST_F(DebugFontWindow, GlyphInfoLooksUpEachTypedCharacter) {
    Gc<Font> embedded;
    with_ctx([&](UpdateContext& ctx) { embedded = embedded_font(ctx); });
    const auto& tag = embedded_font_tag();
    // DefineFont3 advances are in twentieths of a unit: a stored 14000 is expected as 700, and
    // 14010 as 700.5 because the division is in floating point.
    const auto advance = [&](char32_t c) {
        for (const auto& g : tag.glyphs)
            if (g.code == c) return fmt::format("{}", g.advance / 20.0);
        ADD_FAILURE() << "no glyph";
        return std::string();
    };
    // Pairs are ordered, so A before V is not V before A; a pair that isn't listed kerns by 0.
    const auto kerning = [&](char32_t l, char32_t r) {
        for (const auto& k : tag.kerning)
            if (k.left == l && k.right == r) return k.value;
        return std::int16_t{0};
    };
    // Without a real kerning value here the first row would expect 0, and a window that ignored
    // kerning would pass.
    ASSERT_NE(kerning(U'A', U'V'), 0) << "DejaVu Sans kerns A and V";

    const auto name = open_font(embedded);
    open_section(name, item_id(name, {"Glyph Info"}));
    frame();
    // The empty field draws no grid.
    std::string text = logged_frame();
    EXPECT_EQ(text.find("Kerning to Next"), std::string::npos) << text;

    // "é" is not in the font; a repeat gets its own row, the last row no kerning.
    font_window().glyph_info_input = "AV\u00e9A";
    text = logged_frame();
    // Kerning belongs to the left character of a pair: V before the missing "é" shows 0, and the
    // last A, with nothing after it, shows "-".
    const std::string rows[] = {
        "| Char | Has Glyph | Advance | Kerning to Next |",
        fmt::format("| A | Yes | {} | {} |", advance(U'A'), kerning(U'A', U'V') / 20.0),
        fmt::format("| V | Yes | {} | 0 |", advance(U'V')),
        "| \u00e9 | No | - | 0 |",
        fmt::format("| A | Yes | {} | - |", advance(U'A')),
    };
    std::size_t at = 0;
    for (const auto& row : rows) {
        // Each search starts where the previous row was found, so the rows must also come in this
        // order. The two A rows differ in their kerning cell and can't be taken for each other.
        at = text.find(row, at);
        ASSERT_NE(at, std::string::npos) << row << "\n" << text;
    }
}

TEST_F(DebugFontWindow, SaveFontOffersTheFontFileUnchangedUnderItsOwnExtension) {
    // A web font of fontTools' making (Debian's python3-fonttools).
    const std::string woff = (folder.path / "DejaVuSans.woff").string();
    // The conversion runs in a shell, and any exit status but 0, such as from a missing fontTools,
    // ends the test here.
    ASSERT_EQ(std::system(fmt::format("/usr/bin/python3 -c \"from fontTools.ttLib import TTFont; f = TTFont('{}'); "
                                      "f.flavor = 'woff'; f.save('{}')\"",
                                      kDejaVuSans, woff)
                              .c_str()),
              0);
    struct Case {
        std::string path;
        // Empty: the movie's DefineFont4 around the file.
        std::string registered, suggested;
    };
    const Case cases[] = {
        {kNimbusSans, "", "Nimbus Sans CFF.otf"},
        {kDejaVuSans, "DejaVu Sans", "DejaVu Sans.ttf"},
        // A collection is saved whole, an OpenType-CFF file as such; a name
        // from the movie or host loses what a file name can't hold.
        {kNotoCjk, "Noto Sans CJK JP", "Noto Sans CJK JP.ttc"},
        {kNimbusSans, "Nimbus/Sans\x01\x7f", "NimbusSans.otf"},
        {woff, "DejaVu Sans Web", "DejaVu Sans Web.woff"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Gc<Font> font;
        with_ctx([&](UpdateContext& ctx) {
            font =
                c.registered.empty() ? embedded_font(ctx, "Nimbus Sans CFF") : device_font(ctx, c.path, c.registered);
        });
        // Confirms that the case took the intended route, from the movie's DefineFont4 or from a
        // registered device font, before its saved file is judged.
        EXPECT_EQ(font->type,
                  c.registered.empty() ? pennon_font::FontType::EmbeddedCFF : pennon_font::FontType::Device);
        const auto name = open_font(font);
        open_section(name, item_id(name, {"###glyph_source"}));
        frame();
        ASSERT_TRUE(click_left(name, item_id(name, {"Save Font"})));
        auto items = ui().take_items_to_save();
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].suggested_name, c.suggested);
        // Compared inside EXPECT_TRUE so that a mismatch prints the size instead of every byte of
        // a large font file.
        EXPECT_TRUE(items[0].data == file_bytes(c.path)) << items[0].data.size();
        ui().fonts.clear();
    }
}

TEST_F(DebugFontWindow, AFontButtonOpensItsFontsWindowOnce) {
    Gc<Font> device;
    with_ctx([&](UpdateContext& ctx) { device = device_font(ctx, kDejaVuSans, "DejaVu Sans"); });
    // The button of a window of the test's own, drawn in the debug frame's update.
    std::vector<pennon_core::Message> pushed;
    // Builds a frame by hand holding just the one window, with messages from the button gathered
    // in `pushed` instead of going to the debug UI.
    const auto draw_button = [&] {
        ImGui::SetCurrentContext(gui);
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(300, 100));
        ImGui::Begin("buttons");
        with_ctx([&](UpdateContext& ctx) { show_font(ctx, pushed, device); });
        ImGui::End();
        ImGui::Render();
    };
    // ImGui finds the window under the pointer from windows drawn in earlier frames, so a few
    // frames pass before the scan starts.
    for (int i = 0; i < 3; ++i) draw_button();
    // The button is known by the font's address.
    const void* font_id = device.get();
    // Same hashing as ImGui's PushID with a pointer: the bytes hashed are the address itself,
    // hence the pointer to the local that holds it.
    const ImGuiID button = ImHashStr("##object", 0, ImHashData(&font_id, sizeof font_id, item_id("buttons", {})));
    bool clicked = false;
    for (float y = 1; y < 100 && !clicked; y += 2) {
        ImGui::GetIO().MousePos = ImVec2(16, y);
        draw_button();
        if (GImGui->HoveredId != button) continue;
        ImGui::GetIO().MouseDown[0] = true;
        draw_button();
        ImGui::GetIO().MouseDown[0] = false;
        draw_button();
        // The scan ends once a message has arrived; going on could click the button again and
        // break the count of one below.
        clicked = !pushed.empty();
    }
    ASSERT_EQ(pushed.size(), 1u);
    auto* open = std::get_if<pennon_core::debug_message::OpenFontWindow>(&pushed[0]);
    ASSERT_NE(open, nullptr);
    // Asked twice: one window, keyed by the font.
    ui().queue_message(pushed[0]);
    // Both messages are handled before the count is checked; since windows are keyed by font, the
    // second finds the first one's entry.
    ui().queue_message(pushed[0]);
    frame();
    ASSERT_EQ(ui().fonts.size(), 1u);
    EXPECT_EQ(ui().fonts.begin()->first.identity(), device.get());
    frame();
    EXPECT_NE(drawn_window(font_window_name(device.get())), nullptr);
    // Asked again later: the window starts over.
    font_window().glyph_info_input = "typed";
    ui().queue_message(std::move(pushed[0]));
    frame();
    ASSERT_EQ(ui().fonts.size(), 1u);
    EXPECT_EQ(font_window().glyph_info_input, "");
}

// The page's pixels as the window should show them.
std::vector<std::uint8_t> page_rgba(const pennon_render::BitmapAtlas& page) {
    // to_rgba converts in place, so it works on a copy and leaves the atlas page as it is.
    pennon_render::Bitmap copy = page.page();
    copy.to_rgba();
    return copy.data;
}

TEST_F(DebugFontWindow, AtlasPagesAreCopiedOnceAndAgainAfterRefresh) {
    Gc<Font> sans, serif;
    // The library's, kept for the player's life.
    pennon_font::FontAtlas* atlas = nullptr;
    with_ctx([&](UpdateContext& ctx) {
        sans = embedded_font(ctx, "DejaVu Sans");
        serif = embedded_font(ctx, "DejaVu Serif");
        atlas = &pennon_library::Library(ctx).font_atlas();
    });
    // Two windows side by side, each with its own copy of the shared atlas.
    const std::string names[] = {open_font(sans, ImVec2(0, 0)), open_font(serif, ImVec2(640, 0))};
    // Each name carries its font's identity; with a shared name, one window's refresh would
    // replace the other's texture.
    const std::string texture_names[] = {"font-atlas-RGBA-page-0-" + pennon_core::identity_text(sans.get()),
                                         "font-atlas-RGBA-page-0-" + pennon_core::identity_text(serif.get())};
    for (const auto& name : names) {
        open_section(name, item_id(name, {"###glyph_source"}));
        open_section(name, item_id(name, {"###atlas-RGBA"}));
    }
    frame();
    std::string text = logged_frame();
    EXPECT_NE(text.find(fmt::format("Atlas: {}", static_cast<const void*>(atlas))), std::string::npos) << text;
    // Debug frames alone must not rasterise the movie's text; only the render below may fill the
    // atlas.
    ASSERT_TRUE(atlas->pages.empty()) << "nothing drawn yet";
    EXPECT_NE(text.find("(no pages allocated yet)"), std::string::npos) << text;

    // Drawing the fitted text gives the atlas its first page.
    headless->render();
    ASSERT_EQ(atlas->pages.size(), 1u);
    const auto page = atlas->pages[0];
    // Taken before the later raster is placed, so it stays the picture that both windows copied
    // first.
    const auto first = page_rgba(*page);
    for (const auto& name : names) open_section(name, page_id(name, 0));
    // This frame does more than log: it draws the opened page sections, which makes the textures
    // examined next.
    text = logged_frame();
    EXPECT_NE(text.find("Page 0"), std::string::npos) << text;
    EXPECT_NE(text.find(fmt::format("{}x{}", page->page().width, page->page().height)), std::string::npos) << text;
    for (const auto& texture_name : texture_names) {
        const auto* texture = textures->find(texture_name);
        ASSERT_NE(texture, nullptr) << texture_name;
        EXPECT_EQ(texture->width, page->page().width);
        EXPECT_TRUE(texture->pixels == first);
    }

    // A raster placed later shows only after "Refresh", then in the same
    // frame, and only in the window whose button it was.
    pennon_render::Bitmap raster;
    raster.width = raster.height = 8;
    raster.format = pennon_render::BitmapFormat::Rgba;
    // 8 * 8 pixels of 4 bytes make 256 bytes, all 0xff: an opaque white square.
    raster.data.assign(8 * 8 * 4, 0xff);
    const auto placed = atlas->place(raster, 0, 0);
    ASSERT_TRUE(placed);
    const auto second = page_rgba(*page);
    // If the raster had left the page's pixels unchanged, the checks below couldn't tell a
    // refreshed copy from a stale one.
    ASSERT_FALSE(second == first);
    // Two further frames would raise the fill count if the page were copied on every frame.
    frame();
    frame();
    for (const auto& texture_name : texture_names) {
        EXPECT_TRUE(textures->find(texture_name)->pixels == first);
        EXPECT_EQ(textures->find(texture_name)->fills, 1u) << "copied once";
    }
    // click_left's last frame is the one in which the button fires. No frame is run after it, so
    // the checks that follow prove that the refresh shows in that same frame.
    ASSERT_TRUE(click_left(names[0], item_id(names[0], {"Refresh"})));
    EXPECT_TRUE(textures->find(texture_names[0])->pixels == second);
    EXPECT_EQ(textures->find(texture_names[0])->fills, 2u);
    EXPECT_TRUE(textures->find(texture_names[1])->pixels == first);
    EXPECT_EQ(textures->find(texture_names[1])->fills, 1u);
    // The handle is made anew, so finding the window with it shows that the map compares fonts,
    // not handle objects. The window's own copy, under format and page number, must hold the new
    // pixels too.
    EXPECT_TRUE(ui().fonts.at(make_handle_for(sans)).atlas_textures.at({"RGBA", 0}).rgba == second);
}

TEST(DebugFontButton, NamesTheStyle) {
    using pennon_font::FontDescriptor;
    // The two flags are bold, then italic; a plain font gets no brackets, and both styles share
    // one pair.
    EXPECT_EQ(font_button_text(FontDescriptor::from_parts("Arial", false, false)), "Arial");
    EXPECT_EQ(font_button_text(FontDescriptor::from_parts("Arial", true, false)), "Arial (bold)");
    EXPECT_EQ(font_button_text(FontDescriptor::from_parts("Arial", false, true)), "Arial (italic)");
    EXPECT_EQ(font_button_text(FontDescriptor::from_parts("Arial", true, true)), "Arial (bold, italic)");
}

}  // namespace
}  // namespace pennon_debug_ui::font_window_test

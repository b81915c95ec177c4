// The debug windows' saves in their GUI test host, each through the GTK save
// panel that debug_save_window_test.py answers over the accessibility bus:
// the Preview tab's PNG, the movie window's SWF in its zlib and LZMA forms,
// a BitmapData's PNG, a ByteArray's bytes and device fonts' files, over the
// haxe movies of the debug windows' tests and their AVM1 movie from our SWF
// writer. What each file must equal is written beside it here and checked
// by the driver.
#include "core/avm2/flash/display/bitmap_data.hpp"
#include "core/avm2/flash/display_link.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/script_object.hpp"
#include "core/debug/identity_text.hpp"
#include "core/debug_ui/avm2_handle.hpp"
#include "core/debug_ui/avm2_object_name.hpp"
#include "core/debug_ui/display_handle.hpp"
#include "core/debug_ui/font_handle.hpp"
#include "core/debug_ui/font_window.hpp"
#include "core/debug_ui/gui_text.hpp"
#include "core/debug_ui/movie_button.hpp"
#include "core/debug_ui/show_windows.hpp"
#include "core/debug_ui/tests/avm1_debug_movie.hpp"
#include "core/display/child_container.hpp"
#include "core/display/ops.hpp"
#include "core/library/library.hpp"
#include "core/player/update_context.hpp"
#include "desktop/gui/tests/debug_save/debug_save_host.hpp"

namespace pennon_gui::debug_save_host_xtest {
namespace {

namespace m = pennon_core::debug_message;
namespace a2 = pennon_core::avm2;
using testing::DebugSaveHost;

pennon_display::DisplayObject root_child(pennon_core::UpdateContext& ctx, const char* name) {
    const auto stage = pennon_display::stage_of(ctx);
    const auto root = pennon_display::container_of(*stage)->depth_list.at(0);
    if (std::string_view(name) == "root") return root;
    const auto found = pennon_display::child_by_name(root, pennon_wstr::WString::from_utf8(name).as_wstr(), true);
    EXPECT_TRUE(found) << name;
    return *found;
}

// The root movie's window and its "Save File...".
void save_root_movie(DebugSaveHost& host, const std::string& folder) {
    std::string name;
    host.with_ctx([&](pennon_core::UpdateContext& ctx) {
        const auto identity = pennon_debug_ui::movie_identity_text(ctx.root.root_movie.gc());
        name = "SWF " + identity + "###" + identity;
    });
    host.ui().queue_message(m::OpenRootMovieWindow{});
    host.place(name);
    (void)host.save_through_panel(folder, name, "Save File...");
}

struct PreviewCase {
    const char* object;
    float scale;
    const char* folder;
};

// The clip's window on its Preview tab: "Render", the snapshot kept beside
// the case, then "Save as PNG...".
void save_previews(DebugSaveHost& host, std::span<const PreviewCase> cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object);
        host.ui().display_objects.clear();
        const auto folder = host.folder_of(c.folder);
        std::string name;
        host.with_ctx([&](pennon_core::UpdateContext& ctx) {
            const auto shown = root_child(ctx, c.object);
            name = pennon_debug_ui::display_window_name(shown);
            std::ofstream(folder / "identity") << pennon_core::identity_text(shown.gc().header()->payload());
            host.ui().queue_message(m::OpenDisplayObjectWindow{pennon_debug_ui::make_display_handle(ctx, shown)});
        });
        host.frames(2);
        ASSERT_EQ(host.ui().display_objects.size(), 1u);
        auto& window = host.ui().display_objects.begin()->second;
        window.panel = pennon_core::Panel::Preview;
        window.preview_scale = c.scale;
        host.place(name);
        host.press(name, "Render");
        ASSERT_TRUE(window.rendered_preview);
        const auto& shot = *window.rendered_preview;
        // The snapshot as the window keeps it: premultiplied RGBA rows.
        DebugSaveHost::write_bytes(folder / "snapshot.rgba", {shot.pixels.data(), shot.pixels.size()});
        std::ofstream(folder / "snapshot.size") << shot.width << " " << shot.height;
        (void)host.save_through_panel(c.folder, name, "Save as PNG...");
    }
}

// The hero clip at scale 2, and a green square at a scale that leaves its
// last column and row partly covered: coloured, partly transparent pixels.
TEST_F(DebugSaveHost, ThePreviewSavesItsSnapshotAsPng) {
    open(fixtures / "DebugMovie.swf");
    ASSERT_FALSE(HasFatalFailure());
    const PreviewCase cases[] = {{"heroSprite", 2.0f, "preview-hero"}, {"SuperHero", 1.05f, "preview-edges"}};
    save_previews(*this, cases);
}

// The AVM1 movie, written zlib-compressed by our SWF writer: a nested clip's
// preview, and the movie saved by its window.
TEST_F(DebugSaveHost, TheAvm1MovieSavesAPreviewAndItsSwf) {
    const auto path = work / "Avm1.swf";
    write_bytes(path, pennon_debug_ui::testing::avm1_debug_movie());
    open(path);
    ASSERT_FALSE(HasFatalFailure());
    const PreviewCase cases[] = {{"outer", 1.5f, "preview-avm1"}};
    save_previews(*this, cases);
    ASSERT_FALSE(HasFatalFailure());
    save_root_movie(*this, "swf-Avm1");
}

TEST_F(DebugSaveHost, TheMovieWindowSavesTheSwfInBothCompressedForms) {
    for (const char* form : {"Zlib", "Lzma"}) {
        SCOPED_TRACE(form);
        open(work / (std::string(form) + ".swf"));
        ASSERT_FALSE(HasFatalFailure());
        save_root_movie(*this, std::string("swf-") + form);
    }
}

struct Avm2SaveCase {
    const char* object;
    const char* label;
    const char* folder;
};

TEST_F(DebugSaveHost, TheAvm2ObjectWindowSavesBitmapPixelsAndBytes) {
    open(fixtures / "Avm2Objects.swf");
    ASSERT_FALSE(HasFatalFailure());
    const Avm2SaveCase cases[] = {
        {"opaque", "Sync & Save PNG...", "bitmap-opaque"},
        {"bitmap", "Sync & Save PNG...", "bitmap-translucent"},
        {"bytes", "Save File...", "bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object);
        ui().avm2_objects.clear();
        const auto folder = folder_of(c.folder);
        std::string name;
        with_ctx([&](pennon_core::UpdateContext& ctx) {
            auto* machine = pennon_avm2_flash::machine_of(ctx);
            ASSERT_NE(machine, nullptr);
            const auto holder = pennon_avm2_flash::script_object_of(root_child(ctx, "holder"));
            ASSERT_TRUE(holder);
            const auto key = machine->cx().strings.intern_wstr(pennon_wstr::WString::from_utf8(c.object)).as_string();
            const auto value = a2::get_own_dynamic_property(*holder, key);
            ASSERT_TRUE(value && value->is_object());
            const a2::Object object = value->as_object();
            auto handle = pennon_debug_ui::make_avm2_handle(ctx, object);
            const auto identity = pennon_core::identity_text(handle.identity());
            name = pennon_debug_ui::window_name(pennon_debug_ui::avm2::object_name(ctx.mc, object), identity);
            std::ofstream(folder / "identity") << identity;
            // A BitmapData's pixels as it stores them: premultiplied RGBA.
            if (const auto data = pennon_avm2_flash::bitmap_data_of(*value)) {
                std::vector<std::uint8_t> stored;
                for (const auto& p : data->raw().pixels()) {
                    const auto* b = reinterpret_cast<const std::uint8_t*>(&p);
                    stored.insert(stored.end(), b, b + 4);
                }
                write_bytes(folder / "pixels.rgba", stored);
                std::ofstream(folder / "pixels.size") << data->raw().width() << " " << data->raw().height();
            }
            ui().queue_message(m::OpenAvm2ObjectWindow{std::move(handle)});
        });
        ASSERT_FALSE(HasFatalFailure());
        frames(2);
        ASSERT_EQ(ui().avm2_objects.size(), 1u);
        ui().avm2_objects.begin()->second.open_panel = pennon_core::Avm2ObjectWindow::Panel::Information;
        place(name);
        (void)save_through_panel(c.folder, name, c.label);
    }
}

// Device fonts from the system's font files, registered as the host
// registers them: a TrueType file, an OpenType-CFF one and a collection.
TEST_F(DebugSaveHost, ADeviceFontSavesItsSystemFontFile) {
    open(fixtures / "DebugMovie.swf");
    ASSERT_FALSE(HasFatalFailure());
    const std::pair<const char*, const char*> fonts[] = {
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "DejaVu Sans"},
        {"/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf", "Nimbus Sans"},
        {"/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", "Noto Sans CJK JP"},
    };
    int index = 0;
    for (const auto& [path, family] : fonts) {
        SCOPED_TRACE(path);
        ui().fonts.clear();
        const std::string case_name = "font-" + std::to_string(index++);
        std::ofstream(folder_of(case_name) / "source") << path;
        std::string name;
        with_ctx([&](pennon_core::UpdateContext& ctx) {
            pennon_library::Library library(ctx);
            pennon_library::DeviceFonts devices(library, ctx.ui);
            pennon_core::FontDefinition definition;
            definition.name = family;
            const std::string file = testlib::read_file(path);
            definition.data = pennon::shared_bytes({file.begin(), file.end()});
            ASSERT_TRUE(devices.register_device_font(definition));
            const auto font = library.device_fonts().get(
                {pennon_font::FontType::Device, pennon_font::FontDescriptor::from_parts(family, false, false)});
            ASSERT_TRUE(font);
            name = pennon_debug_ui::font_window_name(font->get());
            ui().queue_message(m::OpenFontWindow{pennon_debug_ui::make_font_handle(ctx, *font)});
        });
        ASSERT_FALSE(HasFatalFailure());
        place(name);
        ImGuiWindow* window = ImGui::FindWindowByName(name.c_str());
        ASSERT_NE(window, nullptr);
        // The glyph source's section opened, as a click on its header does.
        window->StateStorage.SetInt(ImHashStr("###glyph_source", 0, window->ID), 1);
        (void)save_through_panel(case_name, name, "Save Font");
    }
}

}  // namespace
}  // namespace pennon_gui::debug_save_host_xtest

// The volume controls in headless GUI frames: the slider and the mute switch
// driven by the pointer, what the player hears at once and what
// "preferences.toml" keeps (once, at the slider's release).
#include "desktop/gui/dialogs/volume_controls.hpp"

#include "core/audio/backend.hpp"
#include "core/loading/tests/headless.hpp"
#include "core/player/player.hpp"
#include "desktop/global_preferences.hpp"
#include "desktop/gui/locale/text.hpp"
#include "desktop/gui/tests/dialogs/widget_scan.hpp"
#include "testlib/files/temp_folder.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace pennon_gui::volume_controls_test {
namespace {

using pennon_desktop::LanguageIdentifier;
using testing::GuiFrames;
using testing::mouse;
using testing::WidgetScan;

// Holds a preferences file in its own folder, the controls loaded from it and, if asked for, a
// playing movie, with frames that draw the controls. scan keeps a reference to frames and so is
// declared after it.
struct VolumeRig {
    testlib::TempFolder dir{"volume-controls"};
    std::shared_ptr<const pennon_desktop::GlobalPreferences> preferences;
    VolumeControls controls;
    std::unique_ptr<pennon_loading::testing::Headless> movie;
    GuiFrames frames;
    bool open = true;
    // The lambda reads controls, preferences and movie afresh in each frame, so it may be set up
    // here before the constructor body has filled them. Without a movie, show() gets a null
    // player.
    WidgetScan scan{
        frames, [this] {
            const LanguageIdentifier language;
            const TextLookup lookup = [](const LanguageIdentifier& l, std::string_view id) {
                return locale::text(l, id);
            };
            open = controls.show(DialogUi{language, lookup}, preferences.get(), movie ? &movie->player() : nullptr);
        }};
    // The mute switch and the slider.
    testing::FoundItem mute, slider;

    // The file has to be written before load() reads it, and the scan comes last because it draws
    // the controls. The checks here don't end the constructor, as a fatal one can't be used in it,
    // so a failed scan leaves mute and slider at their zero defaults.
    VolumeRig(const std::string& preferences_toml, bool with_player, std::optional<float> cli_volume = {}) {
        std::ofstream(dir.path / "preferences.toml") << preferences_toml;
        pennon_desktop::Opt opt;
        opt.config = dir.path;
        opt.volume = cli_volume;
        auto loaded = pennon_desktop::GlobalPreferences::load(opt);
        EXPECT_TRUE(loaded);
        preferences = std::make_shared<const pennon_desktop::GlobalPreferences>(std::move(*loaded));
        controls = VolumeControls::from_preferences(*preferences);
        if (with_player) {
            pennon_loading::testing::HeadlessOptions options;
            options.movie = std::filesystem::path(PENNON_GUI_SOURCE_DIR) / "demo" / "demo.swf";
            auto made = pennon_loading::testing::Headless::open(options);
            EXPECT_TRUE(made);
            if (made) movie = std::move(*made);
        }
        const auto items = scan.items_of("###volume-controls");
        EXPECT_EQ(items.size(), 2u);
        // Items come sorted top to bottom, then left to right, which puts the mute switch first.
        // Scanning only hovers, so it changes neither value.
        if (items.size() == 2) mute = items[0], slider = items[1];
    }
    // Reads the file from disk again at each call, byte for byte, so a test sees what has been
    // saved so far.
    std::string file() const {
        std::ifstream in(dir.path / "preferences.toml", std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Needs a rig built with a player, as movie is dereferenced unchecked.
    float heard() { return movie->player().audio().volume(); }
    // The pointer moves in a frame of its own before the button goes down, so that the slider is
    // already hovered when pressed. The button stays down until release(), which leaves room for a
    // drag.
    void press(ImVec2 at) {
        frames.glue->on_event(mouse(SDL_MOUSEMOTION, static_cast<int>(at.x), static_cast<int>(at.y)));
        scan.frame();
        frames.glue->on_event(mouse(SDL_MOUSEBUTTONDOWN, static_cast<int>(at.x), static_cast<int>(at.y)));
        scan.frame();
    }
    void release(ImVec2 at) {
        frames.glue->on_event(mouse(SDL_MOUSEBUTTONUP, static_cast<int>(at.x), static_cast<int>(at.y)));
        scan.frame();
    }
};

TEST(VolumeControls, ADragIsHeardAllTheWayAndKeptOnceAtTheRelease) {
    const std::string saved = "# mine\nvolume = 1.0\n";
    VolumeRig rig(saved, true);
    ASSERT_EQ(rig.controls.volume, 100.0f);
    // From the slider's right end leftwards until it reads 20.
    ImVec2 at(rig.slider.max.x, rig.slider.centre().y);
    rig.press(at);
    std::vector<float> heard;
    // One pixel a frame. The bound on at.x ends the loop if the slider doesn't react.
    while (rig.controls.volume > 20.0f && at.x > rig.slider.min.x) {
        at.x -= 1;
        rig.scan.move(at);
        heard.push_back(rig.heard());
        // Nothing is written while the slider is held.
        ASSERT_EQ(rig.file(), saved);
    }
    ASSERT_EQ(rig.controls.volume, 20.0f);
    EXPECT_FLOAT_EQ(rig.heard(), 0.2f);
    // More than three values strictly between the ends show that the player followed the drag, not
    // just its last position.
    EXPECT_GT(std::count_if(heard.begin(), heard.end(), [](float v) { return v > 0.2f && v < 1.0f; }), 3);
    rig.release(at);
    // The slider's 20 becomes the float 0.2f, and the digits are that float written as a double.
    // The comment line in the file is kept.
    EXPECT_EQ(rig.file(), "# mine\nvolume = 0.20000000298023224\n");
    EXPECT_TRUE(rig.open);

    // Mute is heard as silence and kept; unmuted, the slider's value is heard again.
    rig.scan.click(rig.mute.centre());
    EXPECT_EQ(rig.heard(), 0.0f);
    EXPECT_EQ(rig.file(), "# mine\nvolume = 0.20000000298023224\nmute = true\n");
    rig.scan.click(rig.mute.centre());
    EXPECT_FLOAT_EQ(rig.heard(), 0.2f);
    // Unmuting writes false instead of removing the key, and the saved volume is untouched.
    EXPECT_EQ(rig.file(), "# mine\nvolume = 0.20000000298023224\nmute = false\n");
}

TEST(VolumeControls, WithoutAMovieChangesAreKeptButAVolumeFromTheCommandLineKeepsNothing) {
    {
        VolumeRig rig("", false);
        rig.scan.click(rig.mute.centre());
        EXPECT_TRUE(rig.controls.muted);
        EXPECT_EQ(rig.file(), "mute = true\n");
        // The preferences object in memory changes along with the file.
        EXPECT_TRUE(rig.preferences->mute());
    }
    // The command line's 0.5 wins over the file's 0.9, so the slider starts at 50.
    VolumeRig rig("volume = 0.9\n", true, 0.5f);
    EXPECT_EQ(rig.controls.volume, 50.0f);
    rig.scan.click(rig.mute.centre());
    EXPECT_EQ(rig.heard(), 0.0f);
    rig.scan.click(rig.mute.centre());
    rig.scan.click(ImVec2(rig.slider.min.x + 2, rig.slider.centre().y));
    EXPECT_LT(rig.controls.volume, 50.0f);
    EXPECT_FLOAT_EQ(rig.heard(), rig.controls.volume / 100.0f);
    // Two mute clicks and a slider click were heard, yet the file still has its 0.9 and no mute
    // key.
    EXPECT_EQ(rig.file(), "volume = 0.9\n");
}

}  // namespace
}  // namespace pennon_gui::volume_controls_test

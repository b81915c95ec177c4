// A change of full screen in a window: the stage's event waits until the
// host has given the viewport its new size, so that a noScale movie's
// handler reads the stage at that size; a host whose viewport never changes
// tells it within a few frames.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/avm2/flash/avm2_side.hpp"
#include "core/backend/ui.hpp"
#include "core/loading/tests/headless.hpp"
#include "core/player/player.hpp"

namespace fullscreen_resize_test {
namespace {

class WindowUi final : public pennon_core::NullUiBackend {
public:
    explicit WindowUi(std::shared_ptr<std::vector<bool>> asked) : asked_(std::move(asked)) {}
    std::expected<void, pennon_core::FullscreenRefused> set_fullscreen(bool on) override {
        asked_->push_back(on);
        return {};
    }
    bool resizes_for_fullscreen() const override { return true; }

private:
    std::shared_ptr<std::vector<bool>> asked_;
};

struct FullScreenRun {
    std::shared_ptr<std::vector<std::string>> traces = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<std::vector<bool>> asked = std::make_shared<std::vector<bool>>();
    std::unique_ptr<pennon_loading::testing::Headless> player;

    FullScreenRun() {
        pennon_loading::testing::HeadlessOptions options;
        options.movie = std::string(AVM2_FLASH_ROYALE) + "/FullScreenChange.swf";
        options.avm2 = [] { return pennon_avm2_flash::make_avm2_side(); };
        options.trace = [t = traces](std::string_view line) { t->emplace_back(line); };
        options.ui = [a = asked] { return std::make_unique<WindowUi>(a); };
        auto opened = pennon_loading::testing::Headless::open(options);
        if (opened) player = std::move(*opened);
    }
    // Frames until the movie has asked the host `n` times in all.
    void step_until_asked(std::size_t n) {
        for (int i = 0; i < 10 && asked->size() < n; ++i) player->step();
    }
};

constexpr const char* kOn =
    "event fullScreen is FullScreenEvent true fullScreen true interactive true state fullScreenInteractive stage ";
constexpr const char* kOff =
    "event fullScreen is FullScreenEvent true fullScreen false interactive true state normal stage ";

TEST(FullScreenResize, TheEventWaitsForTheViewportsNewSize) {
    FullScreenRun run;
    ASSERT_TRUE(run.player);
    // The movie asks for full screen in one frame and leaves it in the next.
    run.step_until_asked(1);
    ASSERT_EQ(*run.asked, std::vector<bool>{true});
    EXPECT_TRUE(run.traces->empty()) << run.traces->front();
    run.player->player().set_viewport_dimensions({1280, 1024, 1.0});
    EXPECT_EQ(*run.traces, std::vector<std::string>{std::string(kOn) + "1280x1024"});
    run.step_until_asked(2);
    ASSERT_EQ(*run.asked, (std::vector<bool>{true, false}));
    run.player->player().set_viewport_dimensions({200, 200, 1.0});
    EXPECT_EQ(*run.traces, (std::vector<std::string>{std::string(kOn) + "1280x1024", std::string(kOff) + "200x200"}));
}

TEST(FullScreenResize, WithoutAResizeTheEventComesAFewFramesLater) {
    FullScreenRun run;
    ASSERT_TRUE(run.player);
    // The second frame leaves full screen while the first change still waits:
    // that one is told then, the second a few frames later.
    run.step_until_asked(2);
    EXPECT_EQ(*run.traces, std::vector<std::string>{std::string(kOn) + "200x200"});
    int frames = 0;
    while (run.traces->size() < 2 && frames < 100) {
        run.player->step();
        ++frames;
    }
    EXPECT_EQ(*run.traces, (std::vector<std::string>{std::string(kOn) + "200x200", std::string(kOff) + "200x200"}));
    EXPECT_GE(frames, 2);
    EXPECT_LE(frames, 40);
}

}  // namespace
}  // namespace fullscreen_resize_test

// A change of full screen in a window: the stage's event comes as the
// script's setter returns, the stage still at its size before the change;
// the window's new size reaches a noScale movie after it as a resize.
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

TEST(FullScreenResize, TheEventComesAtTheChangeAndTheResizeAfterIt) {
    FullScreenRun run;
    ASSERT_TRUE(run.player);
    // The movie asks for full screen in one frame and leaves it in the next;
    // the host resizes the viewport for each change a while after it.
    run.step_until_asked(1);
    ASSERT_EQ(*run.asked, std::vector<bool>{true});
    EXPECT_EQ(*run.traces, std::vector<std::string>{std::string(kOn) + "200x200"});
    run.player->player().set_viewport_dimensions({1280, 1024, 1.0});
    run.step_until_asked(2);
    ASSERT_EQ(*run.asked, (std::vector<bool>{true, false}));
    run.player->player().set_viewport_dimensions({200, 200, 1.0});
    EXPECT_EQ(*run.traces, (std::vector<std::string>{
                               std::string(kOn) + "200x200",
                               "event resize state fullScreenInteractive stage 1280x1024",
                               std::string(kOff) + "1280x1024",
                               "event resize state normal stage 200x200",
                           }));
}

TEST(FullScreenResize, AViewportThatNeverChangesStillHearsEachChange) {
    FullScreenRun run;
    ASSERT_TRUE(run.player);
    run.step_until_asked(2);
    EXPECT_EQ(*run.traces, (std::vector<std::string>{std::string(kOn) + "200x200", std::string(kOff) + "200x200"}));
    for (int i = 0; i < 40; ++i) run.player->step();
    EXPECT_EQ(run.traces->size(), 2u);
}

}  // namespace
}  // namespace fullscreen_resize_test

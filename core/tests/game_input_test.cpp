// Game controllers through the host entry, over an ActionScript 3 side that
// writes down what it is asked: devices before the machine is set up wait and
// are announced at the next frame; a removal marks the device's script object
// before "deviceRemoved" goes out; control values apply at once, even while a
// press waits.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/input/game_input.hpp"
#include "core/input/input_intake.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/player_builder.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/null_script_seams.hpp"
#include "fmt/format.h"

namespace pennon_core::game_input_test {
namespace {

namespace pe = player_event;
using pennon_gc::GcErased;

// Stand-in script objects: only compared, never read.
std::array<std::byte, 4> g_objects;
GcErased object(int i) { return GcErased(reinterpret_cast<pennon_gc::GcHeader*>(&g_objects[i])); }
int which(GcErased o) { return static_cast<int>(reinterpret_cast<std::byte*>(o.header()) - g_objects.data()); }

class RecordingAvm2 final : public NullAvm2Side {
public:
    explicit RecordingAvm2(std::vector<std::string>& log) : log_(log) {}
    bool set_up = false;
    std::vector<std::uint32_t> devices;

    bool is_set_up() const override { return set_up; }
    void game_input_add_device(UpdateContext&, const GameInputDeviceInfo& d) override {
        log_.push_back(fmt::format("add {} {}", d.number, d.controls.empty() ? -1.0 : d.controls[0].value));
        devices.push_back(d.number);
    }
    void game_input_tell_new_inputs(UpdateContext&) override { log_.push_back("tell"); }
    std::optional<GcErased> game_input_take_device(UpdateContext&, std::uint32_t number) override {
        log_.push_back(fmt::format("take {}", number));
        if (std::erase(devices, number) == 0) return std::nullopt;
        return object(0);
    }
    void game_input_set_value(UpdateContext&, std::uint32_t number, std::size_t control, double v) override {
        log_.push_back(fmt::format("value {} {} {}", number, control, v));
    }
    std::vector<GcErased> game_inputs(UpdateContext&) override { return {object(1), object(2)}; }
    void set_bool_slot(UpdateContext&, GcErased o, std::uint32_t index, bool v) override {
        log_.push_back(fmt::format("slot {} {} {}", which(o), index, v));
    }
    void dispatch_game_input_event(UpdateContext&, GcErased input, std::string_view type, GcErased d) override {
        log_.push_back(fmt::format("{} {} to {}", type, which(d), which(input)));
    }

private:
    std::vector<std::string>& log_;
};

struct Rig {
    std::vector<std::string> log;
    RecordingAvm2* avm2 = nullptr;
    std::shared_ptr<SharedPlayer> shared;
    Player* p = nullptr;
    Rig() {
        auto side = std::make_unique<RecordingAvm2>(log);
        avm2 = side.get();
        shared = PlayerBuilder{}.with_autoplay(true).with_avm2(std::move(side)).build();
        p = shared->player.get();
    }
    std::vector<std::string> take() { return std::exchange(log, {}); }
};

GameInputDeviceInfo pad(std::uint32_t number) { return {"pad", "Pad", {{"AXIS_0", -1, 1, 0.0}}, number}; }

TEST(GameInput, DevicesBeforeSetUpWaitWithTheirValuesAndAreAnnouncedOnce) {
    Rig rig;
    EXPECT_TRUE(rig.p->handle_event(pe::GameInputDeviceAdded{pad(4)}));
    rig.p->handle_event(pe::GameInputDeviceAdded{pad(4)});
    rig.p->handle_event(pe::GameInputDeviceAdded{pad(5)});
    rig.p->handle_event(pe::GameInputControl{4, 0, 0.5});
    rig.p->handle_event(pe::GameInputControl{4, 7, 0.9});  // no such control
    rig.p->handle_event(pe::GameInputDeviceRemoved{5});
    EXPECT_EQ(rig.take(), (std::vector<std::string>{"value 4 0 0.5", "value 4 7 0.9", "tell", "take 5"}));
    rig.p->mutate_with_update_context([](UpdateContext& ctx) {
        ASSERT_EQ(ctx.root.game_input_pending.size(), 1u);
        EXPECT_EQ(ctx.root.game_input_pending[0].controls[0].value, 0.5);
    });

    rig.avm2->set_up = true;
    rig.p->mutate_with_update_context([](UpdateContext& ctx) { game_input::tell_new_inputs(ctx); });
    EXPECT_EQ(rig.take(), (std::vector<std::string>{"tell", "add 4 0.5", "tell"}));
    rig.p->mutate_with_update_context([](UpdateContext& ctx) { game_input::tell_new_inputs(ctx); });
    EXPECT_EQ(rig.take(), (std::vector<std::string>{"tell"}));
}

TEST(GameInput, RemovalMarksTheDeviceBeforeDeviceRemovedGoesOut) {
    Rig rig;
    rig.avm2->set_up = true;
    rig.p->handle_event(pe::GameInputDeviceAdded{pad(4)});
    EXPECT_EQ(rig.take(), (std::vector<std::string>{"tell", "add 4 0"}));
    rig.p->handle_event(pe::GameInputDeviceRemoved{4});
    EXPECT_EQ(rig.take(), (std::vector<std::string>{"tell", "take 4", "slot 0 3 false", "slot 0 6 false",
                                                    "slot 0 4 true", "deviceRemoved 0 to 1", "deviceRemoved 0 to 2"}));
    // A device no one has: nothing beyond asking.
    rig.p->handle_event(pe::GameInputDeviceRemoved{4});
    EXPECT_EQ(rig.take(), (std::vector<std::string>{"tell", "take 4"}));
}

TEST(GameInput, ControlChangesGoInWhilePressesWait) {
    Rig rig;
    auto& wait = rig.p->input_intake().wait;
    wait.waiting_input.push_back(
        WaitingInput{pennon_platform::now(), pe::MouseDown{1, 1, MouseButton::Left, std::nullopt}, {}});
    EXPECT_TRUE(rig.p->handle_event(pe::GameInputControl{4, 0, 0.25}));
    EXPECT_TRUE(rig.p->handle_event(pe::GamepadButtonDown{GamepadButton::South}));
    EXPECT_EQ(rig.take(), (std::vector<std::string>{"value 4 0 0.25"}));
    EXPECT_EQ(wait.waiting_input.size(), 2u) << "the pad button queues behind the press";
}

}  // namespace
}  // namespace pennon_core::game_input_test

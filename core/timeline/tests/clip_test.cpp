// The clip model: an empty clip, naming once, clip-event handlers from a
// PlaceObject, and the button-mode, focus and tab predicates.
#include "core/frame/action_queue.hpp"
#include "core/timeline/button_mode.hpp"
#include "core/timeline/pointer.hpp"
#include "core/timeline/tests/harness.hpp"

namespace pennon_timeline::testing::clip_test {
namespace {

// The null AVM1 side whose objects all answer the given properties; names
// in `getters` are getters, counted each time one runs.
class PropsAvm1 final : public pennon_core::NullAvm1Side {
public:
    using Props = std::map<std::string, pennon_core::ScriptValue>;
    // The maps and the count are shared pointers so that a test keeps its own handle after the
    // side has moved into the player. Filling or clearing a map later changes what the next lookup
    // finds. With one argument there are no getters, and the count is private to the side.
    explicit PropsAvm1(std::shared_ptr<Props> props, std::shared_ptr<Props> getters = std::make_shared<Props>(),
                       std::shared_ptr<int> getter_runs = std::make_shared<int>(0))
        : props_(std::move(props)), getters_(std::move(getters)), getter_runs_(std::move(getter_runs)) {}
    // A getter wins over a stored property of the same name, and this branch is the only place
    // that raises the count. Names without a getter go on to the stored lookup.
    std::optional<pennon_core::ScriptValue> get_property(UpdateContext& ctx, pennon_gc::GcErased o,
                                                         std::string_view n) override {
        if (auto it = getters_->find(std::string(n)); it != getters_->end()) {
            ++*getter_runs_;
            return it->second;
        }
        return get_stored_property(ctx, o, n);
    }
    // Looks at names only, so a getter counts as present without being run. The object is ignored:
    // the root has the same properties as its child.
    bool has_property(UpdateContext&, pennon_gc::GcErased, std::string_view n) override {
        return props_->contains(std::string(n)) || getters_->contains(std::string(n));
    }
    // Never looks in the getters, so a name that exists only as a getter comes back as nullopt
    // here although has_property says true.
    std::optional<pennon_core::ScriptValue> get_stored_property(UpdateContext&, pennon_gc::GcErased,
                                                                std::string_view n) override {
        auto it = props_->find(std::string(n));
        if (it == props_->end()) return std::nullopt;
        return it->second;
    }
    void notify_listeners(UpdateContext&, std::string_view, std::string_view,
                          std::span<const pennon_core::ScriptValue>) override {}
    bool is_set_up() const override { return true; }
    void run_library_movie(UpdateContext&) override {}

private:
    std::shared_ptr<Props> props_;
    std::shared_ptr<Props> getters_;
    std::shared_ptr<int> getter_runs_;
};

// Builds a one-frame movie with the one-frame sprite 10 at depth 1. Leaving out the actions gives
// a child without clip-event handlers.
swfbuild::MovieBuilder with_child(std::uint8_t version, std::optional<swfbuild::Bytes> actions = std::nullopt) {
    swfbuild::MovieBuilder mb(version);
    swfbuild::TagStream empty;
    empty.show_frame();
    mb.define_sprite(10, empty);
    auto p = place(1, 10);
    p.clip_actions = actions;
    mb.place(p).show_frame();
    return mb;
}

// Both lookups are dereferenced unchecked, so the placement must have run first. The tests here
// that use it call tick() beforehand.
DisplayObject child_of(TimelinePlayer& p) { return *pennon_display::container_of(p.root())->child_at_depth(1); }

TEST(Clip, AnEmptyClip) {
    swfbuild::MovieBuilder mb(8);
    mb.show_frame();
    TimelinePlayer p(mb);
    p.run([&](UpdateContext& ctx) {
        auto clip = new_movie_clip(ctx, p.root().base().movie);
        EXPECT_EQ(total_frames(clip), 1);
        EXPECT_EQ(frames_loaded(clip), 1);
        EXPECT_EQ(current_frame(clip), 0);
        EXPECT_FALSE(playing(clip));
        // Read before naming, because the expected name is built from this value and the counter
        // must have moved on by exactly one afterwards.
        auto before = pennon_display::stage_record(ctx)->instance_counter;
        post_instantiation(ctx, clip, true, false);
        post_instantiation(ctx, clip, true, false);
        EXPECT_EQ(pennon_display::stage_record(ctx)->instance_counter, before + 1) << "named once";
        // The name takes the counter's value from before the increment: a counter at 4 gives
        // "instance4" and then stands at 5. The second post_instantiation call changes neither.
        EXPECT_EQ(pennon_wstr::WStrToUtf8(clip.base().name->as_wstr()).to_utf8_lossy().into_string(),
                  "instance" + std::to_string(before));
    });
}

TEST(Clip, HandlersKeepTheCommonEventsAndOnlyMappedKeys) {
    // The first handler carries a key byte, the second none. Each has a one-byte action block,
    // enough to show that the bytes are kept with the handler.
    auto actions = swfbuild::clip_actions(8, {{0x20000 | 0x2, 200, {0x00}}, {0x1 | 0x4000, std::nullopt, {0x00}}});
    TimelinePlayer p(with_child(8, actions));
    p.tick();
    auto handlers = clip_event_handlers(child_of(p));
    ASSERT_EQ(handlers.size(), 2u);
    EXPECT_EQ(handlers[0].events, 0x20000u | 0x2u);
    // An unmapped key byte loses only the key: the handler itself stays in the list with its whole
    // event mask.
    EXPECT_EQ(handlers[0].key_code, std::nullopt) << "key byte 200 maps to no key";
    EXPECT_EQ(handlers[1].events, 0x1u | 0x4000u);
    EXPECT_FALSE(handlers[0].action_bytes.is_empty());
}

TEST(Clip, ATimelineClipQueuesItsConstructAction) {
    TimelinePlayer p(with_child(8));
    bool construct_queued = false;
    p.run([&](UpdateContext& ctx) {
        // The root's frame is run by hand inside the update, so what it queued is still in the
        // action queue when the loop below reads it.
        run_frame_avm1(ctx, p.root());
        // Pops until the queue is empty, since the construct action may stand behind other
        // actions. The queue is left drained.
        while (auto a = ctx.root.actions.pop())
            if (std::holds_alternative<pennon_core::ConstructAction>(a->action)) construct_queued = true;
    });
    EXPECT_TRUE(construct_queued);
}

TEST(ButtonMode, ByFlagByClipEventsAndByHandlerNames) {
    auto props = std::make_shared<std::map<std::string, pennon_core::ScriptValue>>();
    TimelinePlayer plain(with_child(8), std::nullopt, std::make_unique<PropsAvm1>(props));
    plain.tick();
    plain.run([&](UpdateContext& ctx) {
        auto clip = child_of(plain);
        // The baseline: no flag, no clip events and an empty property map. Each later step adds
        // one reason at a time.
        EXPECT_FALSE(is_button_mode(ctx, clip));
        (*props)["onRollOver"] = true;
        EXPECT_TRUE(is_button_mode(ctx, clip)) << "a handler name, own or inherited";
        // The root sees the same onRollOver, since the side ignores which object is asked. The
        // false answer therefore comes from the root's place, not from a missing property.
        EXPECT_FALSE(is_button_mode(ctx, plain.root())) << "not for a clip right on the stage";
        // Without this the handler name would still make the clip a button, and the flag set next
        // would prove nothing.
        props->clear();
        clip_data_mut(clip).button_mode = true;
        EXPECT_TRUE(is_button_mode(ctx, clip));
        EXPECT_FALSE(is_focusable(ctx, plain.root())) << "a root is never focusable";
    });
    // The third way in: this player gets no handler properties and no flag is set, so the
    // placement's event mask alone must make the child a button.
    TimelinePlayer events(with_child(8, swfbuild::clip_actions(8, {{0x400, std::nullopt, {0x00}}})));
    events.tick();
    events.run([&](UpdateContext& ctx) { EXPECT_TRUE(is_button_mode(ctx, child_of(events))); });
}

TEST(ButtonMode, FocusAndTabPropertiesReadByVersion) {
    // An empty focus_enabled means that the property does not exist, which is kept apart from a
    // property that exists and holds undefined.
    struct Case {
        std::uint8_t version;
        std::optional<pennon_core::ScriptValue> focus_enabled;
        bool focusable;
    };
    // The string "0" turns on the version: from 7 on a non-empty string is true, while 6 converts
    // it to the number 0, which is false. "2" becomes 2 and is true in 6 as well.
    const Case cases[] = {
        {7, pennon_core::ScriptValue(std::string("0")), true},
        {6, pennon_core::ScriptValue(std::string("0")), false},
        {6, pennon_core::ScriptValue(std::string("2")), true},
        {8, std::nullopt, false},
        {8, pennon_core::ScriptValue(pennon_core::Undefined{}), false},
        {8, pennon_core::ScriptValue(1.0), true},
    };
    for (const auto& c : cases) {
        auto props = std::make_shared<std::map<std::string, pennon_core::ScriptValue>>();
        if (c.focus_enabled) (*props)["focusEnabled"] = *c.focus_enabled;
        TimelinePlayer p(with_child(c.version), std::nullopt, std::make_unique<PropsAvm1>(props));
        p.tick();
        p.run([&](UpdateContext& ctx) { EXPECT_EQ(is_focusable(ctx, child_of(p)), c.focusable) << int(c.version); });
    }
    auto props = std::make_shared<std::map<std::string, pennon_core::ScriptValue>>();
    TimelinePlayer p(with_child(8), std::nullopt, std::make_unique<PropsAvm1>(props));
    p.tick();
    p.run([&](UpdateContext& ctx) {
        // The map is empty here, so tabChildren is missing and the default applies.
        EXPECT_TRUE(is_tab_children_avm1(ctx, child_of(p))) << "undefined keeps the children";
        (*props)["tabChildren"] = pennon_core::Null{};
        // Null does not take the default that undefined gets: it is converted to a boolean, which
        // is false.
        EXPECT_FALSE(is_tab_children_avm1(ctx, child_of(p)));
    });
}

TEST(ButtonMode, InputDispatchReadsHandlerNamesAndTrackAsMenuWithoutRunningGetters) {
    using pennon_core::ScriptValue;
    struct Case {
        std::uint8_t version;
        std::optional<ScriptValue> stored;  // trackAsMenu
        bool getter;                        // trackAsMenu is a getter answering true
        bool tracks;
    };
    // Every row also has onPress as a getter. Stored values follow the version rule for strings,
    // so "0" tracks in 7 and not in 6.
    const Case cases[] = {
        {8, std::nullopt, false, false},
        {8, std::nullopt, true, false},  // a getter counts as absent
        {7, ScriptValue(std::string("0")), false, true},
        {6, ScriptValue(std::string("0")), false, false},
        {8, ScriptValue(true), false, true},
    };
    for (const auto& c : cases) {
        auto props = std::make_shared<PropsAvm1::Props>();
        auto getters = std::make_shared<PropsAvm1::Props>();
        // The test shares this count with the side, which the player owns, and can so read it once
        // the update is over. A new one per row keeps the rows apart.
        auto runs = std::make_shared<int>(0);
        (*getters)["onPress"] = ScriptValue(true);
        if (c.stored) (*props)["trackAsMenu"] = *c.stored;
        if (c.getter) (*getters)["trackAsMenu"] = ScriptValue(true);
        TimelinePlayer p(with_child(c.version), std::nullopt, std::make_unique<PropsAvm1>(props, getters, runs));
        p.tick();
        p.run([&](UpdateContext& ctx) {
            const auto clip = child_of(p);
            EXPECT_TRUE(is_button_mode(ctx, clip)) << "a handler defined by a getter still counts";
            // With trackAsMenu as a getter the expected answer is false although the getter would
            // return true, so the read has to go through the stored lookup.
            EXPECT_EQ(tracks_as_menu(ctx, *pennon_display::InteractiveObject::from(clip)), c.tracks) << int(c.version);
        });
        EXPECT_EQ(*runs, 0) << "no getter ran; version " << int(c.version);
    }
}

}  // namespace
}  // namespace pennon_timeline::testing::clip_test

// Display events through a recording AVM2 side: nothing is dispatched that
// nobody can hear, parents before children, and the frame phases visit only
// objects whose ancestors carry the work flags.
#include <functional>
#include <map>

#include "core/display/tests/fixture.hpp"
#include "core/seams/null_script_seams.hpp"

namespace pennon_display::events_test {
namespace {

using namespace testing;

class RecordingAvm2 final : public pennon_core::Avm2Side {
public:
    std::vector<std::pair<const void*, std::string>> dispatched;
    std::map<const void*, std::uint8_t> summaries;
    int constructed = 0;
    long summary_queries = 0;
    // Stands for a handler: runs inside each dispatch.
    std::function<void(const void*)> on_dispatch;

    bool is_set_up() const override { return true; }
    bool set_up_globals(UpdateContext&) override { return true; }
    std::optional<GcErased> construct_script_object(UpdateContext& ctx, GcErased) override {
        ++constructed;
        return ctx.mc.alloc<pennon_core::PropertyBag>().erase();
    }
    std::optional<pennon_core::ScriptValue> get_property(UpdateContext&, GcErased, std::string_view) override {
        return std::nullopt;
    }
    std::optional<std::expected<pennon_core::ScriptValue, pennon_core::ScriptError>> call_method(
        UpdateContext&, GcErased, std::string_view, std::span<const pennon_core::ScriptValue>) override {
        return std::nullopt;
    }
    std::optional<std::expected<pennon_core::ScriptValue, pennon_core::ScriptError>> call_function(
        UpdateContext&, GcErased, std::span<const pennon_core::ScriptValue>) override {
        return std::nullopt;
    }
    bool dispatch_display_event(UpdateContext&, GcErased obj, std::string_view event) override {
        dispatched.emplace_back(obj.payload(), std::string(event));
        if (on_dispatch) on_dispatch(obj.payload());
        return true;
    }
    // As the machine's addEventListener and removeEventListener leave the
    // object's summary, telling the display list of the change.
    void listen(const DisplayObject& o, std::uint8_t bits) {
        summaries[avm2_object(o).payload()] = bits;
        if (bits & kStageEventListenerBits) note_stage_event_listener(o);
        else note_stage_event_listeners_changed();
    }
    std::optional<std::uint8_t> display_listener_summary(GcErased obj) override {
        ++summary_queries;
        auto it = summaries.find(obj.payload());
        return it == summaries.end() ? std::uint8_t{0} : it->second;
    }
};

struct Events : ::testing::Test {
    RecordingAvm2* avm2 = nullptr;
    std::unique_ptr<Harness> h;
    void SetUp() override {
        auto side = std::make_unique<RecordingAvm2>();
        avm2 = side.get();
        pennon_core::PlayerBuilder b;
        b.with_avm2(std::move(side));
        h = std::make_unique<Harness>(std::move(b));
        // The stage of an ActionScript 3 movie.
        h->run([](UpdateContext& ctx) { container_write(ctx.mc, *stage_of(ctx)).is_action_script_3 = true; });
    }
    DisplayObject as3_object(UpdateContext& ctx, Kind kind) {
        auto o = make(ctx, kind, make_movie(ctx.mc, 10, true));
        set_avm2_object(ctx, o, *avm2->construct_script_object(ctx, o.erase()));
        return o;
    }
    // root [l [l1], m [m1]], not yet on the stage (which gets its script
    // object), by name, and each one's name by its script object.
    struct Tree {
        std::map<std::string, DisplayObject> o;
        std::map<const void*, std::string> names;
    };
    Tree off_stage_tree(UpdateContext& ctx) {
        auto stage = *stage_of(ctx);
        set_avm2_object(ctx, stage, *avm2->construct_script_object(ctx, stage.erase()));
        Tree t;
        for (const char* name : {"root", "l", "l1", "m", "m1"}) t.o.emplace(name, as3_object(ctx, Kind::MovieClip));
        t.o.emplace("stage", stage);
        insert_at_index(ctx, t.o.at("l"), t.o.at("l1"), 0);
        insert_at_index(ctx, t.o.at("m"), t.o.at("m1"), 0);
        insert_at_index(ctx, t.o.at("root"), t.o.at("l"), 0);
        insert_at_index(ctx, t.o.at("root"), t.o.at("m"), 1);
        for (const auto& [name, d] : t.o) t.names[avm2_object(d).payload()] = name;
        return t;
    }
};

TEST_F(Events, NoListenerMeansNoEvent) {
    h->run([&](UpdateContext& ctx) {
        auto stage = *stage_of(ctx);
        set_avm2_object(ctx, stage, *avm2->construct_script_object(ctx, stage.erase()));
        auto clip = as3_object(ctx, Kind::MovieClip);
        std::vector<DisplayObject> kids;
        for (int i = 0; i < 10; ++i) {
            kids.push_back(as3_object(ctx, Kind::MovieClip));
            insert_at_index(ctx, clip, kids.back(), static_cast<std::size_t>(i));
        }
        insert_at_index(ctx, stage, clip, 0);
        EXPECT_TRUE(avm2->dispatched.empty());

        // A capture listener for "addedToStage" on the stage hears every object
        // of an added subtree, the parent first.
        remove_child(ctx, stage, clip);
        avm2->listen(stage, 1u << 3);
        insert_at_index(ctx, stage, clip, 0);
        ASSERT_EQ(avm2->dispatched.size(), 11u);
        EXPECT_EQ(avm2->dispatched[0].first, avm2_object(clip).payload());
        EXPECT_EQ(avm2->dispatched[1].first, avm2_object(kids[0]).payload());
        EXPECT_EQ(avm2->dispatched[10].first, avm2_object(kids[9]).payload());
        for (const auto& d : avm2->dispatched) EXPECT_EQ(d.second, "addedToStage");

        // A plain listener on the stage does not: the event does not bubble.
        remove_child(ctx, stage, clip);
        avm2->dispatched.clear();
        avm2->listen(stage, 1u << 2);
        insert_at_index(ctx, stage, clip, 0);
        EXPECT_TRUE(avm2->dispatched.empty());
    });
}

TEST_F(Events, AddedBubblesToAGrandparentsListener) {
    h->run([&](UpdateContext& ctx) {
        auto grand = as3_object(ctx, Kind::MovieClip);
        auto parent = as3_object(ctx, Kind::MovieClip);
        insert_at_index(ctx, grand, parent, 0);
        avm2->listen(grand, 1u << 0);  // "added", not capture
        auto child = as3_object(ctx, Kind::Graphic);
        insert_at_index(ctx, parent, child, 0);
        ASSERT_EQ(avm2->dispatched.size(), 1u);
        EXPECT_EQ(avm2->dispatched[0].first, avm2_object(child).payload());
        EXPECT_EQ(avm2->dispatched[0].second, "added");

        // "removed" goes out before the lists change; the link is cleared after.
        avm2->listen(grand, 1u << 4);
        avm2->dispatched.clear();
        remove_child(ctx, parent, child);
        ASSERT_EQ(avm2->dispatched.size(), 1u);
        EXPECT_EQ(avm2->dispatched[0].second, "removed");
        EXPECT_FALSE(child.base().parent);
    });
}

TEST_F(Events, AChildReplacedAtItsDepthLeavesAsARemovedOneDoes) {
    h->run([&](UpdateContext& ctx) {
        // ActionScript 3: the replaced child loses its parent and, being a
        // parentless clip, joins the orphans; a script-placed one stays drawn
        // beside the new child and keeps it.
        auto clip = as3_object(ctx, Kind::MovieClip);
        auto old = as3_object(ctx, Kind::MovieClip);
        replace_at_depth(ctx, clip, old, 1);
        auto fresh = as3_object(ctx, Kind::MovieClip);
        replace_at_depth(ctx, clip, fresh, 1);
        EXPECT_FALSE(old.base().parent);
        EXPECT_TRUE(ctx.root.orphans.contains(old.erase()));
        EXPECT_EQ(container_of(clip)->render_list_ref(), (RenderList{fresh}));
        fresh.base_mut().flags |= flag::PLACED_BY_SCRIPT;
        auto third = as3_object(ctx, Kind::MovieClip);
        replace_at_depth(ctx, clip, third, 1);
        EXPECT_EQ(*fresh.base().parent, clip);
        EXPECT_EQ(container_of(clip)->render_list_ref(), (RenderList{fresh, third}));

        // AVM1: the replaced child is unloaded and keeps its link, as a removal leaves it.
        auto movie = make_movie(ctx.mc, 8, false);
        auto level = make(ctx, Kind::MovieClip, movie);
        auto a = make(ctx, Kind::MovieClip, movie);
        replace_at_depth(ctx, level, a, 1);
        replace_at_depth(ctx, level, make(ctx, Kind::MovieClip, movie), 1);
        EXPECT_EQ(*a.base().parent, level);
        EXPECT_TRUE(a.base().has(flag::AVM1_REMOVED));
    });
}

TEST_F(Events, PhasesVisitOnlyFlaggedObjects) {
    // Shapes of an AS3 movie get their script objects in the construction
    // phase: one per object, the first frame after it was attached.
    h->run([&](UpdateContext& ctx) {
        auto movie = make_movie(ctx.mc, 10, true);
        auto stage = *stage_of(ctx);
        for (int s = 0; s < 10; ++s) {
            auto sprite = as3_object(ctx, Kind::MovieClip);
            sprite.base_mut().flags |= flag::FRAME_SCRIPTS_SETTLED;  // as its timeline says
            insert_at_index(ctx, stage, sprite, 0);
            for (int i = 0; i < 10; ++i) insert_at_index(ctx, sprite, make(ctx, Kind::Graphic, movie), 0);
        }
        avm2->constructed = 0;
        run_construct_frame_phase(ctx);
        run_frame_scripts_phase(ctx);
        EXPECT_EQ(avm2->constructed, 100);
        run_construct_frame_phase(ctx);
        run_frame_scripts_phase(ctx);
        EXPECT_EQ(avm2->constructed, 100);
        auto last = container_of(stage)->render_list_ref()[3];
        auto fresh = make(ctx, Kind::Graphic, movie);
        insert_at_index(ctx, last, fresh, 0);
        EXPECT_TRUE(last.base().has(flag::FRAME_WORK));
        EXPECT_FALSE(container_of(stage)->render_list_ref()[4].base().has(flag::FRAME_WORK));
        run_construct_frame_phase(ctx);
        EXPECT_EQ(avm2->constructed, 101);
        EXPECT_TRUE(avm2_object(fresh));
    });
}

TEST_F(Events, AStageEventThroughADeepChainAsksEachObjectOnce) {
    // 2,000 nested sprites with listeners only at the leaf: asking every
    // object's ancestors would cost about 2,000,000 summaries.
    constexpr int kDepth = 2000;
    h->run([&](UpdateContext& ctx) {
        auto stage = *stage_of(ctx);
        set_avm2_object(ctx, stage, *avm2->construct_script_object(ctx, stage.erase()));
        std::vector<DisplayObject> chain;
        for (int i = 0; i < kDepth; ++i) chain.push_back(as3_object(ctx, Kind::MovieClip));
        // Built from the leaf up, so that building costs nothing of note.
        for (int i = kDepth - 1; i > 0; --i) insert_at_index(ctx, chain[i - 1], chain[i], 0);
        const void* leaf = avm2_object(chain.back()).payload();
        avm2->listen(chain.back(), (1u << 2) | (1u << 6));  // "addedToStage" and "removedFromStage"
        avm2->dispatched.clear();

        for (bool adding : {true, false}) {
            SCOPED_TRACE(adding ? "added to the stage" : "removed from the stage");
            avm2->summary_queries = 0;
            if (adding) {
                insert_at_index(ctx, stage, chain.front(), 0);
            } else {
                remove_child(ctx, stage, chain.front());
            }
            ASSERT_EQ(avm2->dispatched.size(), 1u);
            EXPECT_EQ(avm2->dispatched[0].first, leaf);
            EXPECT_EQ(avm2->dispatched[0].second, adding ? "addedToStage" : "removedFromStage");
            EXPECT_LT(avm2->summary_queries, 4L * kDepth);
            avm2->dispatched.clear();
        }
    });
}

TEST_F(Events, AStageEventPassesOverSubtreesWhereNothingListens) {
    // root [100 sprites [20 clips each]]: asking every object costs over
    // 2,100 summaries a walk; a walk that goes down only where something
    // listens asks a few dozen.
    h->run([&](UpdateContext& ctx) {
        auto stage = *stage_of(ctx);
        set_avm2_object(ctx, stage, *avm2->construct_script_object(ctx, stage.erase()));
        auto root = as3_object(ctx, Kind::MovieClip);
        std::vector<DisplayObject> sprites, leaves;
        for (std::size_t i = 0; i < 100; ++i) {
            sprites.push_back(as3_object(ctx, Kind::MovieClip));
            insert_at_index(ctx, root, sprites.back(), i);
            for (std::size_t j = 0; j < 20; ++j) {
                leaves.push_back(as3_object(ctx, Kind::MovieClip));
                insert_at_index(ctx, sprites.back(), leaves.back(), j);
            }
        }
        std::map<const void*, std::string> names;
        for (std::size_t i = 0; i < leaves.size(); ++i) names[avm2_object(leaves[i]).payload()] = std::to_string(i);
        for (std::size_t i = 0; i < sprites.size(); ++i)
            names[avm2_object(sprites[i]).payload()] = "s" + std::to_string(i);
        const std::uint8_t both = (1u << 2) | (1u << 6);
        struct Step {
            const char* what;
            std::function<void()> change;
            std::vector<std::string> heard;  // each way
            long most_queries;               // each way
        };
        std::vector<std::string> below_s7, s7_and_below{"s7"};
        for (int j = 0; j < 20; ++j) below_s7.push_back(std::to_string(7 * 20 + j));
        s7_and_below.insert(s7_and_below.end(), below_s7.begin(), below_s7.end());
        const std::vector<Step> steps = {
            {"one leaf listens", [&] { avm2->listen(leaves[1234], both); }, {"1234"}, 20},
            {"its listener is removed", [&] { avm2->listen(leaves[1234], 0); }, {}, 20},
            // The walks that found nothing took the marks down.
            {"nothing listens", [] {}, {}, 3},
            {"another leaf listens and moves",
             [&] {
                 avm2->listen(leaves[5], both);
                 insert_at_index(ctx, sprites[99], leaves[5], 0);
             },
             {"5"},
             20},
            {"a sprite listens with capture",
             [&] {
                 avm2->listen(leaves[5], 0);
                 avm2->listen(sprites[7], (1u << 3) | (1u << 7));
             },
             below_s7, 80},
            {"and for itself", [&] { avm2->listen(sprites[7], 0xFF); }, s7_and_below, 80},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.what);
            step.change();
            for (bool adding : {true, false}) {
                SCOPED_TRACE(adding ? "added to the stage" : "removed from the stage");
                avm2->dispatched.clear();
                avm2->summary_queries = 0;
                if (adding) insert_at_index(ctx, stage, root, 0);
                else remove_child(ctx, stage, root);
                std::vector<std::string> heard;
                for (const auto& [obj, event] : avm2->dispatched) {
                    EXPECT_EQ(event, adding ? "addedToStage" : "removedFromStage");
                    heard.push_back(names.at(obj));
                }
                EXPECT_EQ(heard, step.heard);
                EXPECT_LE(avm2->summary_queries, step.most_queries);
            }
        }
    });
}

TEST_F(Events, ACaptureListenerAddedByAHandlerHearsTheRestOfTheWalk) {
    // root [l [l1], m [m1]] is added to the stage; l's handler gives one
    // object a capture listener for "addedToStage".
    struct Case {
        const char* given_to;
        std::vector<const char*> heard;
    };
    const std::vector<Case> cases = {
        {"stage", {"l", "l1", "m", "m1"}},
        {"root", {"l", "l1", "m", "m1"}},
        {"l", {"l", "l1"}},
        {"m", {"l", "m1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given_to);
        h.reset();
        SetUp();
        h->run([&](UpdateContext& ctx) {
            Tree t = off_stage_tree(ctx);
            auto& o = t.o;
            const auto& names = t.names;
            auto stage = o.at("stage");
            const void* l = avm2_object(o.at("l")).payload();
            const void* given = avm2_object(o.at(c.given_to)).payload();
            avm2->listen(o.at("l"), 1u << 2);
            avm2->dispatched.clear();
            avm2->on_dispatch = [&](const void* target) {
                if (target == l) avm2->listen(o.at(c.given_to), avm2->summaries[given] | (1u << 3));
            };
            insert_at_index(ctx, stage, o.at("root"), 0);
            avm2->on_dispatch = nullptr;
            std::vector<std::string> heard;
            for (const auto& [obj, event] : avm2->dispatched) {
                EXPECT_EQ(event, "addedToStage");
                heard.push_back(names.at(obj));
            }
            EXPECT_EQ(heard, std::vector<std::string>(c.heard.begin(), c.heard.end()));
        });
    }
}

TEST_F(Events, ACaptureListenerRemovedByAHandlerIsNotHeardAfter) {
    // The stage's capture listener hears root [l [l1], m [m1]] joining it
    // until l's handler removes it.
    h->run([&](UpdateContext& ctx) {
        Tree t = off_stage_tree(ctx);
        auto& o = t.o;
        const auto& names = t.names;
        auto stage = o.at("stage");
        avm2->listen(stage, 1u << 3);
        avm2->dispatched.clear();
        avm2->on_dispatch = [&](const void* target) {
            if (names.at(target) == "l") avm2->listen(stage, 0);
        };
        insert_at_index(ctx, stage, o.at("root"), 0);
        avm2->on_dispatch = nullptr;
        std::vector<std::string> heard;
        for (const auto& [obj, event] : avm2->dispatched) heard.push_back(names.at(obj));
        EXPECT_EQ(heard, (std::vector<std::string>{"root", "l"}));
    });
}

}  // namespace
}  // namespace pennon_display::events_test

// The load manager's slot map and its frame duty over ActionScript 1/2 loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/display/ops.hpp"
#include "core/loading/load_manager.hpp"
#include "core/loading/player_loads.hpp"
#include "core/loading/tests/headless.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/null_script_seams.hpp"
#include "swfbuild/swf_builder.hpp"

namespace pennon_loading::load_manager_test {
namespace {

namespace fs = std::filesystem;

// A player with a root clip to stand in for load targets and callers.
struct Stage {
    // Giving an ActionScript 3 side also changes the movie: version 10 with the ActionScript 3
    // attribute instead of version 8. The constructor runs one frame, so the root clip is on the
    // stage before a test calls run().
    explicit Stage(std::function<std::unique_ptr<pennon_core::Avm2Side>()> avm2 = {}) {
        swfbuild::MovieBuilder mb(avm2 ? 10 : 8);
        if (avm2) mb.file_attributes(0x08);  // ActionScript 3
        mb.stage(20, 20).show_frame();
        const auto bytes = mb.build();
        // The name differs by process but not by Stage, so two Stages alive at once in one process
        // would share the file and the first to go would delete it.
        path = fs::temp_directory_path() / ("pennon_load_manager_" + std::to_string(::getpid()) + ".swf");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the player opens it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        testing::HeadlessOptions o;
        o.movie = path;
        o.avm2 = std::move(avm2);
        auto opened = testing::Headless::open(o);
        if (!opened) ADD_FAILURE() << opened.error();
        h = std::move(*opened);
        h->step();
    }
    ~Stage() { fs::remove(path); }
    template <class F>
    void run(F&& f) {
        // The context is good for this call alone. What a test needs later, such as a handle, it
        // copies to a variable outside the callback.
        h->player().mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
            auto stage = *pennon_display::stage_of(ctx);
            // The root movie sits at depth 0 of the stage; both dereferences need the movie to
            // have opened.
            auto root = *pennon_display::container_of(stage)->child_at_depth(0);
            f(ctx, root);
        });
    }
    fs::path path;
    std::unique_ptr<testing::Headless> h;
};

// The target also fills the first field of the loader data. Without a broadcaster the load has no
// object to tell, as with a plain loadMovie.
MovieLoader avm1_load(const DisplayObject& target, std::optional<pennon_gc::GcErased> broadcaster, LoaderState state) {
    MovieLoader l{target, Avm1TargetPath::of(target), Avm1LoaderData{target, broadcaster}, {}, {}, state};
    return l;
}

// The free slots work as a stack: a is freed, then c, so d takes c's slot and e takes a's.
TEST(LoadManager, FreedSlotsAreReusedLastFirstAndOldHandlesGoStale) {
    Stage s;
    s.run([&](pennon_core::UpdateContext&, const DisplayObject& root) {
        LoadManager m;
        auto a = m.add_loader(avm1_load(root, std::nullopt, LoaderState::Waiting));
        auto b = m.add_loader(avm1_load(root, std::nullopt, LoaderState::Waiting));
        auto c = m.add_loader(avm1_load(root, std::nullopt, LoaderState::Waiting));
        EXPECT_EQ(a, (LoaderHandle{1, 1}));
        EXPECT_EQ(m.get(b)->own_handle, b);
        m.remove(a);
        m.remove(c);
        EXPECT_EQ(m.get(a), nullptr);
        // Had this freed the slot a second time, two later loads could be given the same one.
        m.remove(a);  // stale: nothing happens
        EXPECT_EQ(m.size(), 1u);
        auto d = m.add_loader(avm1_load(root, std::nullopt, LoaderState::Waiting));
        auto e = m.add_loader(avm1_load(root, std::nullopt, LoaderState::Waiting));
        EXPECT_EQ(d.index, c.index);
        EXPECT_EQ(e.index, a.index);
        // The index is the same, so the handle's other number must have changed on reuse; that is
        // how the old handle is told from the new.
        EXPECT_NE(d, c);
        EXPECT_EQ(m.get(c), nullptr);
        // Slots count from 1, so index 0 names none; index 9 lies past the slots in use. Both give
        // null.
        EXPECT_EQ(m.get(LoaderHandle{0, 0}), nullptr);
        EXPECT_EQ(m.get(LoaderHandle{9, 1}), nullptr);
        // The order is by slot and not by age: e was added last but sits in a's old slot, ahead of
        // b.
        EXPECT_EQ(m.handles(), (std::vector<LoaderHandle>{e, b, d}));
    });
}

// Of six loads, four leave: two Loaded ones with a broadcaster, each queueing one message, then
// the Failed one and the Loaded one without a broadcaster, both silently. The Waiting load stays,
// and so does the ActionScript 3 load although it is Loaded, since this duty covers ActionScript
// 1/2 loads.
TEST(LoadManager, FinishedLoadsBroadcastOnLoadInitHighestSlotFirst) {
    Stage s;
    s.run([&](pennon_core::UpdateContext& ctx, const DisplayObject& root) {
        LoadManager m;
        // Any arena objects stand in for the two MovieClipLoaders.
        const auto first = root.erase(), second = pennon_display::stage_of(ctx)->erase();
        auto waiting = m.add_loader(avm1_load(root, first, LoaderState::Waiting));
        auto loaded1 = m.add_loader(avm1_load(root, first, LoaderState::Loaded));
        auto failed = m.add_loader(avm1_load(root, first, LoaderState::Failed));
        auto loaded2 = m.add_loader(avm1_load(root, second, LoaderState::Loaded));
        auto plain = m.add_loader(avm1_load(root, std::nullopt, LoaderState::Loaded));
        MovieLoader as3{root, std::nullopt, Avm2LoaderData{}, {}, {}, LoaderState::Loaded};
        auto avm2 = m.add_loader(std::move(as3));
        // The manager is local but the messages go to the player's own queue, which may already
        // hold actions, so the check is on growth.
        const auto before = ctx.root.actions.size(2);
        m.movie_clip_on_load(ctx);
        EXPECT_EQ(m.handles(), (std::vector<LoaderHandle>{waiting, avm2}));
        EXPECT_EQ(m.get(loaded1), nullptr);
        EXPECT_EQ(m.get(failed), nullptr);
        EXPECT_EQ(m.get(plain), nullptr);
        ASSERT_EQ(ctx.root.actions.size(2), before + 2);
        std::vector<pennon_gc::GcErased> order;
        // Popping empties the queue. Actions of other kinds are skipped, leaving the two
        // broadcasts in the order they would run: second comes first, as loaded2 has the higher
        // slot.
        while (auto a = ctx.root.actions.pop()) {
            const auto* call = std::get_if<pennon_core::MethodAction>(&a->action);
            if (!call) continue;
            EXPECT_EQ(call->name, "broadcastMessage");
            ASSERT_EQ(call->args.size(), 2u);
            EXPECT_EQ(std::get<std::string>(call->args[0]), "onLoadInit");
            order.push_back(call->object);
        }
        EXPECT_EQ(order, (std::vector<pennon_gc::GcErased>{second, first}));
        (void)loaded2;
    });
}

// The player's own manager: the frame of an ActionScript 1/2 root retires
// finished and failed loads; a waiting one stays, its objects kept alive
// through collections.
TEST(LoadManager, ThePlayersFrameRetiresFinishedLoads) {
    Stage s;
    LoaderHandle waiting, failed, loaded;
    s.run([&](pennon_core::UpdateContext& ctx, const DisplayObject& root) {
        auto m = load_manager(ctx);
        // Changes to the player's manager go through write() with the mutation context; plain
        // reads use the arrow.
        waiting = m.write(ctx.mc).add_loader(avm1_load(root, std::nullopt, LoaderState::Waiting));
        failed = m.write(ctx.mc).add_loader(avm1_load(root, std::nullopt, LoaderState::Failed));
        loaded = m.write(ctx.mc).add_loader(avm1_load(root, std::nullopt, LoaderState::Loaded));
    });
    // Collecting after each step gives the collector three chances to drop what the waiting load
    // refers to.
    for (int i = 0; i < 3; ++i) {
        s.h->step();
        s.h->player().collect_garbage();
    }
    s.run([&](pennon_core::UpdateContext& ctx, const DisplayObject& root) {
        auto m = load_manager(ctx);
        EXPECT_EQ(m->handles(), (std::vector<LoaderHandle>{waiting}));
        EXPECT_EQ(m->get(waiting)->target, root);
    });
}

// The ActionScript 3 side hears "init" and "complete" for each loaded clip's
// LoaderInfo once per frame, at the exit phase; its answer retires the load.
class LoaderInfoEvents final : public pennon_core::NullAvm2Side {
public:
    // Keeps a reference, so the vector must outlive the player that owns this object.
    explicit LoaderInfoEvents(std::vector<pennon_gc::GcErased>& heard) : heard_(heard) {}
    bool set_up_globals(pennon_core::UpdateContext&) override { return true; }
    bool fire_init_and_complete_events(pennon_core::UpdateContext&, pennon_gc::GcErased info) override {
        // The call is recorded before counting, so the first call for an info counts 1 and answers
        // false, and the second counts 2 and answers true.
        heard_.push_back(info);
        // "complete" goes out at the second call.
        return std::count(heard_.begin(), heard_.end(), info) >= 2;
    }

private:
    std::vector<pennon_gc::GcErased>& heard_;
};

TEST(LoadManager, TheExitPhaseFiresLoaderInfoEventsAndRetiresCompleteLoads) {
    std::vector<pennon_gc::GcErased> heard;
    // heard is declared before the Stage, so it is destroyed after the player that writes to it.
    Stage s([&] { return std::make_unique<LoaderInfoEvents>(heard); });
    pennon_gc::GcErased info;
    LoaderHandle as3, avm1;
    // The Stage's constructor has already run a frame; what was heard in it is dropped so the
    // counts below start from zero.
    heard.clear();
    s.run([&](pennon_core::UpdateContext& ctx, const DisplayObject& root) {
        info = pennon_display::stage_of(ctx)->erase();  // any arena object stands in
        auto m = load_manager(ctx);
        as3 = m.write(ctx.mc).add_loader(MovieLoader{
            root, std::nullopt, Avm2LoaderData{std::nullopt, info, info, std::nullopt}, {}, {}, LoaderState::Loaded});
        avm1 = m.write(ctx.mc).add_loader(avm1_load(root, std::nullopt, LoaderState::Waiting));
    });
    // The first step brings one call, answered false, so the load stays; the second brings the
    // call answered true, which retires it; the third brings none. The Waiting ActionScript 1/2
    // load is untouched throughout.
    s.h->step();
    EXPECT_EQ(heard, (std::vector<pennon_gc::GcErased>{info}));
    s.h->step();
    EXPECT_EQ(heard.size(), 2u);
    s.h->step();
    EXPECT_EQ(heard.size(), 2u) << "retired after complete";
    s.run([&](pennon_core::UpdateContext& ctx, const DisplayObject&) {
        EXPECT_EQ(load_manager(ctx)->handles(), (std::vector<LoaderHandle>{avm1}));
    });
}

// The text and the name of a content type are separate spellings: "JPEG-XR" against "JpegXr".
TEST(LoadManager, ContentTypesAndTargetPaths) {
    EXPECT_EQ(content_type_text(ContentType::JpegXr), "JPEG-XR");
    EXPECT_EQ(content_type_name(ContentType::JpegXr), "JpegXr");
    EXPECT_EQ(content_type_text(ContentType::Swf), "SWF");
    Stage s;
    s.run([&](pennon_core::UpdateContext&, const DisplayObject& root) {
        // The root is a level: its own path has no names.
        auto path = Avm1TargetPath::of(root);
        EXPECT_EQ(path.root, root);
        EXPECT_TRUE(path.names.empty());
    });
}

}  // namespace
}  // namespace pennon_loading::load_manager_test

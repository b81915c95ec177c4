// The cost of a frame-script pass: an inner goto's pass visits the children
// with frame work, not every child of a container of thousands.
#include "core/display/frame_work_walk.hpp"
#include "core/timeline/as3_defaults.hpp"
#include "core/timeline/tests/harness.hpp"

namespace pennon_timeline::testing::frame_work_test {
namespace {

// AS3 answers whose frame scripts send one clip back and forth while gotos are left.
class GotoHooks final : public As3Defaults {
public:
    std::optional<pennon_gc::GcErased> allocate(UpdateContext&, const DisplayObject& clip,
                                                const std::optional<std::string>&) override {
        return clip.base().movie.gc().erase();  // any arena object stands for the AS3 object
    }
    std::expected<void, As3Error> construct(UpdateContext&, const DisplayObject&) override { return {}; }
    std::expected<void, As3Error> call_frame_script(UpdateContext& ctx, const DisplayObject& clip,
                                                    pennon_gc::GcErased) override {
        ++scripts;
        if (gotos_left > 0 && goer && clip == *goer) {
            --gotos_left;
            goto_frame(ctx, clip, current_frame(clip) == 1 ? 2 : 1, false);
        }
        return {};
    }
    void uncaught_error(UpdateContext&, const DisplayObject&, std::string_view text, std::string_view) override {
        errors.emplace_back(text);
    }

    std::optional<DisplayObject> goer;
    int gotos_left = 0;
    int scripts = 0;
    std::vector<std::string> errors;
};

struct GotoRun {
    std::uint64_t visited = 0;
    int scripts = 0;
};

// A root with a two-frame clip at depth 1 and `settled` empty sprites after
// it; once they are settled, one frame in which the clip's scripts make
// `gotos` inner gotos.
GotoRun inner_gotos_beside(int settled, int gotos) {
    swfbuild::MovieBuilder mb(10);
    mb.file_attributes(0x08);
    swfbuild::TagStream empty;
    empty.show_frame();
    mb.define_sprite(10, empty);
    swfbuild::TagStream two;
    two.show_frame().show_frame();
    mb.define_sprite(11, two);
    mb.place(place(1, 11));
    for (int i = 0; i < settled; ++i) mb.place(place(static_cast<std::uint16_t>(2 + i), 10));
    mb.show_frame();
    auto own = std::make_unique<GotoHooks>();
    GotoHooks& hooks = *own;
    TimelinePlayer p(mb, std::nullopt, nullptr, nullptr, nullptr, std::nullopt, std::move(own));
    p.tick();
    p.run([&](UpdateContext& ctx) {
        hooks.goer = pennon_display::container_of(p.root())->child_at_depth(1);
        const auto script = p.root().base().movie.gc().erase();
        add_frame_script(ctx, *hooks.goer, 0, script);
        add_frame_script(ctx, *hooks.goer, 1, script);
    });
    p.tick();
    p.tick();
    hooks.gotos_left = gotos;
    hooks.scripts = 0;
    const std::uint64_t before = pennon_display::frame_work_children_visited();
    p.tick();
    EXPECT_EQ(hooks.gotos_left, 0) << "every goto made";
    EXPECT_TRUE(hooks.errors.empty());
    return {pennon_display::frame_work_children_visited() - before, hooks.scripts};
}

// A scan of the root's children in each pass visits 40 x 3,000 children for
// 3,000 settled ones; the walk visits about as many as for 300.
TEST(FrameWorkWalk, AnInnerGotosPassDoesNotVisitTheSettledChildren) {
    const GotoRun few = inner_gotos_beside(300, 40);
    const GotoRun many = inner_gotos_beside(3000, 40);
    EXPECT_GE(few.scripts, 40);
    EXPECT_EQ(many.scripts, few.scripts) << "the same scripts run";
    EXPECT_LE(many.visited, few.visited + 100)
        << few.visited << " children visited beside 300, " << many.visited << " beside 3,000";
    EXPECT_LT(many.visited, 40u * 300u);
}

}  // namespace
}  // namespace pennon_timeline::testing::frame_work_test

// The state setters and the invalidations each one does.
#include "core/display/tests/fixture.hpp"

namespace pennon_display::state_test {
namespace {

using namespace testing;

// Both members are handles: copying a Tree copies references to the same two clips, not the clips.
struct Tree {
    DisplayObject parent;
    DisplayObject child;
};

// The insertion links child to parent and may itself mark either of them, so a test that looks at
// marks has to clear them first.
Tree tree(UpdateContext& ctx) {
    auto movie = make_movie(ctx.mc, 10, true);
    Tree t{make(ctx, Kind::MovieClip, movie), make(ctx, Kind::MovieClip, movie)};
    insert_at_index(ctx, t.parent, t.child, 0);
    return t;
}

// Takes a const Tree yet changes the clips, because base_mut writes to the object behind the
// handle.
void clear_marks(const Tree& t) {
    t.parent.base_mut().flags &= ~flag::CACHE_INVALIDATED;
    t.child.base_mut().flags &= ~flag::CACHE_INVALIDATED;
}

TEST(State, SettersInvalidateWhatTheyMust) {
    pennon_render::Filter blur{swf::types::BlurFilter{}};
    struct Case {
        const char* what;
        // The setter runs twice with the same effective value: "first" shows what a real change
        // marks, "again" whether a repeat is noticed.
        std::function<void(UpdateContext&, const DisplayObject&)> first, again;
        bool parent_after_first, child_after_first, parent_after_again, child_after_again;
    };
    // Hiding marks only the parent, while filters and background mark the child too. A scroll
    // rectangle marks the parent even when it is unchanged, and an identity colour transform marks
    // nothing.
    const Case cases[] = {
        {"hide", [](auto& ctx, auto& o) { set_visible(ctx, o, false); },
         [](auto& ctx, auto& o) { set_visible(ctx, o, false); }, true, false, false, false},
        {"filters", [&](auto&, auto& o) { EXPECT_TRUE(set_filters(o, {blur})); },
         [&](auto&, auto& o) { EXPECT_FALSE(set_filters(o, {blur})); }, true, true, false, false},
        {"background", [](auto&, auto& o) { set_opaque_background(o, swf::Color::rgb(1, 2, 3)); },
         [](auto&, auto& o) {
             // The last component differs from the first call's colour, yet this counts as no
             // change: a background is opaque, so its alpha is not compared as given.
             set_opaque_background(o, swf::Color{1, 2, 3, 7});
         },
         true, true, false, false},
        {"scroll", [](auto&, auto& o) { set_next_scroll_rect(o, invalid_rect()); },
         [](auto&, auto& o) { set_next_scroll_rect(o, invalid_rect()); }, true, false, true, false},
        {"colour", [](auto&, auto& o) { set_color_transform_by_script(o, swf::ColorTransform{}); },
         [](auto&, auto& o) { set_color_transform_by_script(o, swf::ColorTransform{}); }, false, false, false, false},
    };
    // A new harness for each row keeps fields set by one setter out of the next row.
    for (const auto& c : cases) {
        Harness h;
        h.run([&](UpdateContext& ctx) {
            auto t = tree(ctx);
            clear_marks(t);
            c.first(ctx, t.child);
            EXPECT_EQ(t.parent.base().has(flag::CACHE_INVALIDATED), c.parent_after_first) << c.what;
            EXPECT_EQ(t.child.base().has(flag::CACHE_INVALIDATED), c.child_after_first) << c.what;
            // Without this second clearing, the marks left by the first call would be read as the
            // result of the repeat.
            clear_marks(t);
            c.again(ctx, t.child);
            EXPECT_EQ(t.parent.base().has(flag::CACHE_INVALIDATED), c.parent_after_again) << c.what;
            EXPECT_EQ(t.child.base().has(flag::CACHE_INVALIDATED), c.child_after_again) << c.what;
            // Of these setters only the background needs the rare fields; the others must leave
            // the pointer null. The std::string makes this a comparison of text and not of
            // pointers.
            EXPECT_EQ(t.child.base().rare == nullptr, std::string(c.what) != "background") << c.what;
        });
    }
}

TEST(State, DefaultsCreateNoRareFields) {
    Harness h;
    h.run([&](UpdateContext& ctx) {
        auto t = tree(ctx);
        // These three writes carry default values, so on an object without rare fields there is
        // nothing to store and no allocation may follow.
        set_sound_transform(ctx, t.child, SoundTransform{});
        set_opaque_background(t.child, std::nullopt);
        set_next_scroll_rect(t.child, invalid_rect());
        EXPECT_EQ(t.child.base().rare, nullptr);
        // A volume of 50 differs from the default, so now the fields must be created and hold the
        // value.
        set_sound_transform(ctx, t.child, SoundTransform{50, 100, 0, 0, 100});
        ASSERT_NE(t.child.base().rare, nullptr);
        EXPECT_EQ(t.child.base().rare->sound_transform.volume, 50);
    });
}

TEST(State, MaskLinksStayPaired) {
    Harness h;
    h.run([&](UpdateContext& ctx) {
        auto movie = make_movie(ctx.mc, 10, true);
        auto a = make(ctx, Kind::MovieClip, movie), b = make(ctx, Kind::MovieClip, movie);
        auto c = make(ctx, Kind::MovieClip, movie);
        // A mask link has two ends set by separate calls: b records a as its masker, then a
        // records b as its maskee.
        set_masker(ctx, b, a);
        set_maskee(ctx, a, b);
        EXPECT_EQ(*b.base().masker, a);
        EXPECT_EQ(*a.base().maskee, b);
        // Giving b a new mask has to clear the old mask's end as well, or a would still claim to
        // mask b.
        set_masker(ctx, b, c);
        set_maskee(ctx, c, b);
        EXPECT_FALSE(a.base().maskee) << "the old mask lets go";
        EXPECT_EQ(*b.base().masker, c);
        avm1_unload(ctx, c);  // unloading a mask clears both ends
        EXPECT_FALSE(b.base().masker);
        EXPECT_FALSE(c.base().maskee);
        EXPECT_TRUE(c.base().has(flag::AVM1_REMOVED));
    });
}

TEST(State, ShowingByScriptStampsTheCaptureSerialOnlyWithSmoothMotion) {
    for (bool smooth : {false, true}) {
        Harness h;
        h.run([&](UpdateContext& ctx) {
            // Both passes use serial 42, so only the interpolation setting can make the outcomes
            // differ.
            auto stage = stage_record(ctx);
            stage.write(ctx.mc).frame_interpolation = smooth;
            stage.write(ctx.mc).capture_serial = 42;
            auto t = tree(ctx);
            // Reset after the tree is built, so that a serial written by the insertion cannot pass
            // for one written by the show.
            t.child.base_mut().attached_serial = 0;
            // Hidden first, so that the script's call is a real change from hidden to shown. With
            // smooth motion the child then takes serial 42 and the flag; without it the serial
            // stays 0.
            set_visible(ctx, t.child, false);
            set_visible_by_script(ctx, t.child, true);
            EXPECT_EQ(t.child.base().attached_serial, smooth ? 42u : 0u);
            EXPECT_EQ(t.child.base().has(flag::SHOWN_BY_SCRIPT), smooth);
        });
    }
}

}  // namespace
}  // namespace pennon_display::state_test

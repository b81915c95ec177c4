// Names, paths, the AVM1 root and the boolean reading of AVM1 properties.
#include "core/display/tests/fixture.hpp"
#include "core/seams/null_script_seams.hpp"

namespace pennon_display::paths_test {
namespace {

using namespace testing;

TEST(Paths, DottedAndSlashPathsFollowAvm1Parents) {
    Harness h;
    h.run([&](UpdateContext& ctx) {
        auto movie = make_movie(ctx.mc, 8, false);
        auto stage = *stage_of(ctx);
        auto root = make(ctx, Kind::MovieClip, movie);
        set_default_root_name(ctx, root);
        // Depth on the stage is what makes a level: the root at depth 0 reads as _level0, and
        // level2 below, at depth 2, as _level2.
        replace_at_depth(ctx, stage, root, 0);
        auto a = make(ctx, Kind::MovieClip, movie, "a");
        auto b = make(ctx, Kind::MovieClip, movie, "b");
        replace_at_depth(ctx, root, a, 1);
        replace_at_depth(ctx, a, b, 1);
        EXPECT_EQ(utf8(path(b)), "_level0.a.b");
        // The slash form leaves out level 0 and starts with a bare slash, while a clip under
        // another level keeps the level's name in front, as in _level2/c further down.
        EXPECT_EQ(utf8(slash_path(b)), "/a/b");
        EXPECT_EQ(utf8(path(root)), "_level0");
        EXPECT_EQ(utf8(slash_path(root)), "/");

        auto level2 = make(ctx, Kind::MovieClip, movie);
        replace_at_depth(ctx, stage, level2, 2);
        auto c = make(ctx, Kind::MovieClip, movie, "c");
        replace_at_depth(ctx, level2, c, 1);
        EXPECT_EQ(utf8(slash_path(c)), "_level2/c");

        // The lock on a stops the walk up from b one step early. The no-lock variant ignores the
        // flag and goes on to root, so the two calls must differ from here on.
        a.base_mut().flags |= flag::LOCK_ROOT;
        EXPECT_EQ(avm1_root(b), a);
        EXPECT_EQ(avm1_root_no_lock(b), root);

        // Below an AS3 parent the walk stops: the AVM1 clip is a level of its own.
        auto as3 = make_movie(ctx.mc, 10, true);
        auto host = make(ctx, Kind::MovieClip, as3);
        insert_at_index(ctx, stage, host, 1);
        auto guest = make(ctx, Kind::MovieClip, movie, "guest");
        // The 3 in _level3 is the guest's depth inside host, not a depth on the stage, and the
        // guest's own name doesn't appear in its path.
        replace_at_depth(ctx, host, guest, 3);
        EXPECT_EQ(utf8(path(guest)), "_level3");
        EXPECT_EQ(avm1_root(guest), guest);

        // This root is named without being placed on the stage, so the default name doesn't depend
        // on a parent.
        auto as3_root = make(ctx, Kind::MovieClip, as3);
        set_default_root_name(ctx, as3_root);
        EXPECT_EQ(utf8(pennon_wstr::WString::from_wstr(as3_root.base().name->as_wstr())), "root1");
    });
}

TEST(Paths, BooleanPropertiesByVersion) {
    struct Case {
        std::uint8_t version;
        pennon_core::ScriptValue value;
        bool expected;
    };
    // Version 6 reads a string as a number, so "0" is false and "2" is true. Version 7 goes by
    // length, so "0" is true and the empty string false. Null reads as false, but a stored
    // Undefined gives true, the same answer as a missing property.
    const Case cases[] = {
        {7, std::string("0"), true},
        {6, std::string("0"), false},
        {6, std::string("2"), true},
        {7, std::string(""), false},
        {8, pennon_core::Null{}, false},
        {8, pennon_core::Undefined{}, true},
        {8, 0.0, false},
        {8, std::nan(""), false},
        {8, false, false},
    };
    for (const auto& c : cases) {
        // The version belongs to the movie, so each case builds its own harness, movie and clip,
        // and no property is left over from the case before.
        Harness h;
        h.run([&](UpdateContext& ctx) {
            auto clip = make(ctx, Kind::MovieClip, make_movie(ctx.mc, c.version, false));
            // These steps depend on their order. Before post_instantiation the clip has no script
            // object and the answer is false; afterwards the object exists without the property
            // and the default, true, applies. The object is also needed by define_value below.
            EXPECT_FALSE(get_avm1_boolean_property(ctx, clip, "enabled")) << "no script object";
            post_instantiation(ctx, clip, Instantiator::Timeline);
            EXPECT_TRUE(get_avm1_boolean_property(ctx, clip, "enabled")) << "missing: the default";
            ctx.avm1.define_value(ctx, avm1_object(clip), "enabled", c.value);
            EXPECT_EQ(get_avm1_boolean_property(ctx, clip, "enabled"), c.expected) << int(c.version);
        });
    }
}

TEST(Paths, AutomaticNamesCountUp) {
    Harness h;
    h.run([&](UpdateContext& ctx) {
        auto as3 = make_movie(ctx.mc, 10, true);
        auto avm1 = make_movie(ctx.mc, 8, false);
        auto a = make(ctx, Kind::Graphic, as3), b = make(ctx, Kind::Graphic, as3);
        auto c = make(ctx, Kind::Graphic, avm1);
        // Names are given here and not when the object is made, so the order of these calls
        // decides the numbers: a takes instance0 and b instance1.
        post_instantiation(ctx, a, Instantiator::Timeline);
        post_instantiation(ctx, b, Instantiator::Timeline);
        post_instantiation(ctx, c, Instantiator::Timeline);
        EXPECT_EQ(utf8(pennon_wstr::WString::from_wstr(a.base().name->as_wstr())), "instance0");
        EXPECT_EQ(utf8(pennon_wstr::WString::from_wstr(b.base().name->as_wstr())), "instance1");
        EXPECT_FALSE(c.base().name) << "AVM1 shapes stay unnamed";
    });
}

using namespace testing;

TEST(PlaceObject, RecordsApplyUnlessAScriptMovedTheObject) {
    swf::types::PlaceObject place;
    // Fixed16 keeps 16 fraction bits, so 131072 is a scale of 2.0 and 65536 is 1.0. The unequal
    // scales show which matrix entry ends up in a.
    place.matrix = swf::types::Matrix{swf::Fixed16{131072}, {}, {}, swf::Fixed16{65536}, swf::Twips{5}, swf::Twips{6}};
    place.ratio = 7;
    place.is_visible = false;
    place.blend_mode = swf::types::BlendMode::Multiply;
    place.background_color = swf::Color{1, 2, 3, 0};
    struct Case {
        std::uint8_t version;
        bool moved_by_script;
        float a;
        std::uint16_t ratio;
        bool visible;
        std::uint8_t blend;
    };
    // The visible column is the expected result, while the record asks for false in each case.
    // Multiply is kept on the object as the number 2, and an untouched object has 0.
    const Case cases[] = {
        {11, false, 2.0f, 7, false, 2},
        {10, false, 2.0f, 7, true, 2},  // visibility only from SWF 11
        {11, true, 1.0f, 0, true, 0},   // nothing at all
    };
    for (const auto& c : cases) {
        Harness h;
        h.run([&](UpdateContext& ctx) {
            auto o = make(ctx, Kind::MovieClip, make_movie(ctx.mc, c.version, false));
            // Moving to 0 leaves the object where it was, so it is the call itself that marks it
            // as moved, not a change of position. After that the whole record is passed over,
            // ratio and blend mode included.
            if (c.moved_by_script) set_x(o, swf::Twips{0});
            apply_place_object(ctx, o, place);
            EXPECT_EQ(o.base().matrix.a, c.a);
            EXPECT_EQ(o.base().matrix.tx.get(), c.moved_by_script ? 0 : 5) << "the translation is taken as it is";
            EXPECT_EQ(o.base().ratio, c.ratio);
            EXPECT_EQ(o.base().has(flag::VISIBLE), c.visible);
            EXPECT_EQ(o.base().blend_mode, c.blend);
        });
    }
}

TEST(Paths, DebugTextNamesTheKindAndTheRecord) {
    Harness h;
    h.run([&](UpdateContext& ctx) {
        auto o = make(ctx, Kind::MovieClip, make_movie(ctx.mc, 8, false));
        auto text = debug_text(o, false);
        // rfind with a start position of 0 can match at the beginning and nowhere else, so a
        // result of 0 is a prefix test. The pointer's digits change from run to run, so the text
        // is checked at its two ends.
        EXPECT_EQ(text.rfind("MovieClip(MovieClip { ptr: 0x", 0), 0u) << text;
        EXPECT_EQ(text.substr(text.size() - 3), " })");
        auto pretty = debug_text(o, true);
        // The pretty form puts the record on its own line, indented by four spaces, and adds a
        // comma after its closing brace, so both ends differ from the one-line form.
        EXPECT_EQ(pretty.rfind("MovieClip(\n    MovieClip { ptr: 0x", 0), 0u) << pretty;
        EXPECT_EQ(pretty.substr(pretty.size() - 5), " },\n)");
    });
}

}  // namespace
}  // namespace pennon_display::paths_test

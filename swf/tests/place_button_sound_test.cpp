// PlaceObject 1-4, RemoveObject, blend modes, clip actions, buttons and sounds.
#include <gtest/gtest.h>

#include "swf/read.hpp"
#include "swf/types/button_sound.hpp"
#include "swf/types/place_object.hpp"
#include "swfbuild/swf_builder.hpp"

namespace place_button_sound_test {

namespace {

using namespace swf::types;
using swf::read::Reader;
using swfbuild::Bytes;
using swfbuild::ByteWriter;
using swfbuild::Place;

// Version 1 has a layout and a parser of its own, the others share one. The default SWF version 10
// means 32-bit clip event words. The record may point into `body`, so a caller that reads strings
// or action data from it must keep the bytes alive.
swf::Result<PlaceObject> read_place(const Bytes& body, std::uint8_t version, std::uint8_t swf_version = 10) {
    Reader r(body, swf_version);
    return version == 1 ? r.read_place_object() : r.read_place_object_2_or_3(version);
}

TEST(PlaceObject, EveryFieldInEveryVersion) {
    for (std::uint8_t v = 2; v <= 4; ++v) {
        Place p;
        p.version = v;
        p.depth = 17;
        p.id = 3;
        // Move together with a character id is read back as Replace. The id alone gives Place, the
        // flag alone Modify.
        p.move = true;
        // The scales come back as 16.16 fixed-point numbers: 2 is 131072 and 0.5 is 32768. The
        // translation comes back unscaled, as -200.
        p.matrix = swfbuild::Matrix::scale(2, 0.5, 100, -200);
        p.cxform = swfbuild::CxForm{{128, 256, 512, 64}, {-10, 0, 10, 255}};
        p.ratio = 9;
        p.name = "clip";
        p.clip_depth = 40;
        // The 10 must match the SWF version that read_place uses, since it sets the width of the
        // event words. The key press carries the key code 32, the other record none.
        p.clip_actions = swfbuild::clip_actions(10, {{ClipEventFlag::ENTER_FRAME, std::nullopt, {0x07, 0x00}},
                                                     {ClipEventFlag::KEY_PRESS, 32, {0x06, 0x00}}});
        // These fields belong to the later versions, so for version 2 they are neither set nor
        // checked.
        if (v >= 3) {
            p.class_name = "Foo";
            p.filters = {swfbuild::blur_filter(4, 4, 2), swfbuild::glow_filter({1, 2, 3, 4}, 1, 1, 1, 0x21)};
            p.blend_mode = 14;
            p.cache_as_bitmap = 1;
            p.visible = 0;
            p.background = swfbuild::Rgba{9, 8, 7, 6};
        }
        if (v == 4) p.amf = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        auto body = swfbuild::place_object_body(p);  // the record borrows it
        auto got = read_place(body, v);
        ASSERT_TRUE(got) << int(v) << ": " << got.error().to_string();
        EXPECT_EQ(got->version, v);
        EXPECT_EQ(got->action, (PlaceObjectAction{PlaceObjectAction::Kind::Replace, 3}));
        EXPECT_EQ(got->depth, 17);
        EXPECT_EQ(got->matrix->a.get(), 131072);
        EXPECT_EQ(got->matrix->d.get(), 32768);
        EXPECT_EQ(got->matrix->ty.get(), -200);
        EXPECT_EQ(got->color_transform->r_multiply.get(), 128);
        EXPECT_EQ(got->color_transform->a_multiply.get(), 64);
        EXPECT_EQ(got->color_transform->r_add, -10);
        EXPECT_EQ(got->color_transform->a_add, 255);
        EXPECT_EQ(got->ratio, 9);
        EXPECT_EQ(*got->name, "clip");
        EXPECT_EQ(got->clip_depth, 40);
        ASSERT_TRUE(got->clip_actions);
        // The flags in front of the list are the union of the events of both records.
        EXPECT_EQ(got->clip_actions->all_event_flags.bits, ClipEventFlag::ENTER_FRAME | ClipEventFlag::KEY_PRESS);
        ASSERT_EQ(got->clip_actions->records.size(), 2u);
        EXPECT_EQ(got->clip_actions->records[0].action_data.size(), 2u);
        EXPECT_EQ(got->clip_actions->records[1].key_code, 32);
        EXPECT_EQ(got->clip_actions->records[1].action_data[0], 0x06);
        if (v >= 3) {
            EXPECT_EQ(*got->class_name, "Foo");
            ASSERT_EQ(got->filters->size(), 2u);
            EXPECT_EQ((*got->filters)[1].get<GlowFilter>()->flags.bits, 0x21);
            EXPECT_EQ(got->blend_mode, BlendMode::HardLight);
            EXPECT_EQ(got->is_bitmap_cached, true);
            EXPECT_EQ(got->is_visible, false);
            EXPECT_EQ(got->background_color, (Color{9, 8, 7, 6}));
        }
        if (v == 4) {
            ASSERT_TRUE(got->amf_data);
            // The AMF data is returned at its full ten bytes. For versions 2 and 3 the field must
            // stay empty.
            EXPECT_EQ(got->amf_data->size(), 10u);
        } else {
            EXPECT_FALSE(got->amf_data);
        }
    }
}

TEST(PlaceObject, ActionsClassNamesAndLenientFields) {
    using K = PlaceObjectAction::Kind;
    struct Case {
        Bytes body;
        std::uint8_t version;
        K kind;
        std::uint16_t id;
        bool class_name;
        bool has_image;
    };
    // In the first flag byte 0x01 is move and 0x02 announces an id; without the latter the id is
    // 0. In the second byte of version 3, 0x10 is the image bit. The fourth case has it without an
    // id, and the string after the depth is read as a class name. The fifth has both, and an id is
    // read instead.
    for (const auto& c :
         {Case{{0x00, 5, 0}, 2, K::None, 0, false, false}, Case{{0x01, 5, 0}, 2, K::Modify, 0, false, false},
          Case{{0x02, 5, 0, 9, 0}, 2, K::Place, 9, false, false},
          Case{{0x00, 0x90, 5, 0, 'C', 0}, 3, K::None, 0, true, true},
          Case{{0x02, 0x10, 5, 0, 4, 0}, 3, K::Place, 4, false, true}}) {
        auto got = read_place(c.body, c.version);
        ASSERT_TRUE(got) << got.error().to_string();
        EXPECT_EQ(got->action.kind, c.kind);
        EXPECT_EQ(got->action.id, c.id);
        EXPECT_EQ(got->depth, 5);
        EXPECT_EQ(got->class_name.has_value(), c.class_name);
        EXPECT_EQ(got->has_image, c.has_image);
    }
    // Blend-mode bytes: 1 is Normal, 15 fails.
    Place p;
    p.version = 3;
    p.blend_mode = 1;
    // The body is a temporary that lives to the end of the statement, so the field is read from
    // the result in the same expression.
    EXPECT_EQ(read_place(swfbuild::place_object_body(p), 3)->blend_mode, BlendMode::Normal);
    p.blend_mode = 15;
    EXPECT_EQ(read_place(swfbuild::place_object_body(p), 3).error().to_string(), "Invalid data: Invalid blend mode");
    // Cache-as-bitmap flag with the tag ending there.
    Place c;
    c.version = 3;
    c.cache_flag_only = true;
    EXPECT_EQ(read_place(swfbuild::place_object_body(c), 3)->is_bitmap_cached, true);
    // Visible flag without its byte: end of data.
    Bytes vis = {0x00, 0x20, 1, 0};
    // The second flag byte has just 0x20, the depth is 1, and the tag ends. A missing cache byte
    // is taken as true above, but a missing visible byte is an error.
    EXPECT_TRUE(read_place(vis, 3).error().is_eof());
}

TEST(PlaceObject, VersionOne) {
    Place p;
    p.version = 1;
    p.id = 6;
    p.depth = 2;
    p.matrix = swfbuild::Matrix::translate(40, 80);
    // Version 1 has no flag bytes. The colour transform is the optional tail of the tag, so the
    // record that ends after the matrix has none.
    auto no_ct = read_place(swfbuild::place_object_body(p), 1);
    ASSERT_TRUE(no_ct);
    EXPECT_EQ(no_ct->action, (PlaceObjectAction{PlaceObjectAction::Kind::Place, 6}));
    EXPECT_EQ(no_ct->matrix->tx.get(), 40);
    EXPECT_FALSE(no_ct->color_transform);
    p.cxform = swfbuild::CxForm{{256, 256, 128, 256}, {0, 0, 0, 0}};
    auto ct = read_place(swfbuild::place_object_body(p), 1);
    ASSERT_TRUE(ct && ct->color_transform);
    EXPECT_EQ(ct->color_transform->b_multiply.get(), 128);
    // The transform of a version 1 tag stores no alpha, so the multiplier has to read as 256,
    // which is 1.0.
    EXPECT_EQ(ct->color_transform->a_multiply.get(), 256);
}

TEST(ClipActions, EventWordWidthFollowsTheSwfVersion) {
    // Up to SWF 5 an event word has 16 bits, from SWF 6 on it has 32. The builder and the reader
    // must be given the same version.
    auto v5 = swfbuild::clip_actions(5, {{ClipEventFlag::LOAD | ClipEventFlag::PRESS, std::nullopt, {0x07}}});
    Reader r5(v5, 5);
    auto a5 = r5.read_clip_actions();
    ASSERT_TRUE(a5);
    EXPECT_EQ(a5->records[0].events.bits, ClipEventFlag::LOAD | ClipEventFlag::PRESS);
    // The terminating word must be consumed too, not just the records.
    EXPECT_TRUE(r5.empty());
    // The same bytes read as SWF 6 take 32-bit words and make no sense.
    Reader r6(v5, 6);
    auto a6 = r6.read_clip_actions();
    // How the misreading shows is left open: an error, another number of records or other events
    // all pass. The order of the tests matters, since `a6` may hold an error and its list may be
    // empty.
    EXPECT_TRUE(!a6 || a6->records.size() != 1 || a6->records[0].events.bits != a5->records[0].events.bits);

    // No terminating word, ending at the tag's end: fine.
    auto open = swfbuild::clip_actions(6, {{ClipEventFlag::UNLOAD, std::nullopt, {1, 2}}}, false);
    Reader ro(open, 6);
    ASSERT_TRUE(ro.read_clip_actions());
    // A word with only bit 19 ends the list.
    ByteWriter w;
    // A reserved word, the union of events, then 0x80000, which is bit 19 alone. The 5 behind it
    // must not be taken as the length of a record.
    w.u16(0).u32(1).u32(0x80000).u32(5);
    Reader rb(w.data(), 6);
    auto bit19 = rb.read_clip_actions();
    ASSERT_TRUE(bit19);
    EXPECT_TRUE(bit19->records.empty());
    // A key press without a key code.
    ByteWriter k;
    // The record announces a key press with a length of 0. The key code is counted in that length,
    // so there is no room for it.
    k.u16(0).u32(ClipEventFlag::KEY_PRESS).u32(ClipEventFlag::KEY_PRESS).u32(0);
    Reader rk(k.data(), 6);
    EXPECT_EQ(rk.read_clip_actions().error().to_string(), "Invalid data: keyPress clip action without key code");
    // Too few bytes for the action data.
    ByteWriter s;
    // The length says 10 and one byte follows. This has to end as end of data and not as a
    // shortened action.
    s.u16(0).u32(1).u32(1).u32(10).u8(0);
    Reader rs(s.data(), 6);
    EXPECT_TRUE(rs.read_clip_actions().error().is_eof());
}

TEST(BlendMode, Names) {
    EXPECT_EQ(blend_mode_from_str("multiply"), BlendMode::Multiply);
    EXPECT_EQ(blend_mode_from_str("hardlight"), BlendMode::HardLight);
    // The lookup takes lower-case names and is exact about case, whereas blend_mode_name gives the
    // capitalised form. The two are therefore not inverses of each other.
    EXPECT_FALSE(blend_mode_from_str("Multiply"));
    EXPECT_FALSE(blend_mode_from_str("shader"));
    EXPECT_EQ(blend_mode_name(BlendMode::Difference), "Difference");
}

TEST(RemoveObject, BothVersions) {
    Bytes v1 = {7, 0, 3, 0};
    Reader r1(v1, 10);
    auto a = r1.read_remove_object(1);
    EXPECT_EQ(a->character_id, 7);
    EXPECT_EQ(a->depth, 3);
    Reader r2(v1, 10);
    // Version 2 has no character id, so the first word, the id 7 in version 1, is now the depth.
    EXPECT_EQ(r2.read_remove_object(2)->depth, 7);
    Bytes short_v1 = {7, 0, 3};
    Reader r3(short_v1, 10);
    EXPECT_TRUE(r3.read_remove_object(1).error().is_eof());
}

TEST(Button, RecordsAndActions) {
    // DefineButton: a version-1 record with a blend mode, then the release action.
    ByteWriter b1;
    // Button id 11, then one record: the low four flag bits are its states, 0x20 announces a blend
    // mode, and 0xC0 must not show up in `states`. Character 2, depth 1, a matrix and blend mode 3
    // follow. The 0 ends the records, and the last two bytes are the action.
    b1.u16(11).u8(0x20 | 0x0F | 0xC0).u16(2).u16(1).matrix({}).u8(3).u8(0).u8(0x07).u8(0x00);
    Reader r1(b1.data(), 5);
    auto button = r1.read_define_button_1();
    ASSERT_TRUE(button) << button.error().to_string();
    ASSERT_EQ(button->records.size(), 1u);
    EXPECT_EQ(button->records[0].states, 0x0F);
    EXPECT_EQ(button->records[0].blend_mode, BlendMode::Multiply);
    // A record of this version stores no colour transform, so it has to come out as the identity.
    EXPECT_TRUE(button->records[0].color_transform.is_identity());
    ASSERT_EQ(button->actions.size(), 1u);
    EXPECT_EQ(button->actions[0].conditions, ButtonActionCondition::OVER_DOWN_TO_OVER_UP);
    EXPECT_EQ(button->actions[0].action_data.size(), 2u);
    // Records ending at the tag end: one empty action.
    ByteWriter b0;
    // No bytes remain after the records, yet the button still gets its one action entry, with
    // empty data.
    b0.u16(11).u8(0);
    Reader r0(b0.data(), 5);
    auto bare = r0.read_define_button_1();
    ASSERT_EQ(bare->actions.size(), 1u);
    EXPECT_TRUE(bare->actions[0].action_data.empty());

    // DefineButton2: records with colour transforms and filters, condition actions.
    ByteWriter b2;
    // Button id 12, the track-as-menu flag and the action offset. The value 1 is not the true
    // distance to the actions, and they must be found all the same, behind the end of the records.
    // What counts is that it is not 0.
    b2.u16(12).u8(0x01).u16(1);
    // 0x10 announces filters and 0x01 is the state. The multipliers show that alpha is read here:
    // 128 must come back as `a_multiply`.
    b2.u8(0x10 | 0x01).u16(3).u16(4).matrix({}).cxform({{256, 256, 256, 128}, {0, 0, 0, 0}}, true);
    b2.u8(1).bytes(swfbuild::blur_filter(2, 2, 1));
    b2.u8(0);
    // The size counts the entry from its own start: 2 bytes of size, 2 of conditions and 2 of
    // action make 6. The key code sits in the top seven bits of the conditions: 0x4000 >> 9 =
    // 0x20.
    b2.u16(6).u16(0x4000 | ButtonActionCondition::IDLE_TO_OVER_UP).u8(0x06).u8(0x00);
    // A size of 0 marks the last entry, which takes all remaining bytes, here three.
    b2.u16(0).u16(ButtonActionCondition::OVER_DOWN_TO_IDLE).u8(0x07).u8(0x00).u8(0x00);
    Reader r2(b2.data(), 8);
    auto two = r2.read_define_button_2();
    ASSERT_TRUE(two) << two.error().to_string();
    EXPECT_TRUE(two->is_track_as_menu);
    EXPECT_EQ(two->records[0].color_transform.a_multiply.get(), 128);
    EXPECT_EQ(two->records[0].filters.size(), 1u);
    ASSERT_EQ(two->actions.size(), 2u);
    EXPECT_EQ(two->actions[0].key_code(), 0x20);
    EXPECT_EQ(two->actions[0].action_data.size(), 2u);
    EXPECT_EQ(two->actions[1].action_data.size(), 3u);

    // Offset 0 with trailing bytes: no actions. Size 2: too short.
    ByteWriter no_actions;
    no_actions.u16(12).u8(0).u16(0).u8(0).u8(1).u8(2);
    Reader rn(no_actions.data(), 8);
    EXPECT_TRUE(rn.read_define_button_2()->actions.empty());
    ByteWriter short_action;
    // A size of 2 does not even cover the size and condition words, which take 4 bytes.
    short_action.u16(12).u8(0).u16(1).u8(0).u16(2).u16(0);
    Reader rs(short_action.data(), 8);
    EXPECT_EQ(rs.read_define_button_2().error().to_string(), "Invalid data: Button action length is too short");

    // DefineButtonCxform: one transform and a stray byte.
    ByteWriter cx;
    // The transforms run to the end of the tag without a count. The stray byte is too short to be
    // one and must be dropped, with neither an error nor a second entry.
    cx.u16(12).cxform({{128, 256, 256, 256}, {0, 0, 0, 0}}, false).u8(0xFF);
    Reader rc(cx.data(), 8);
    auto cxf = rc.read_define_button_cxform();
    ASSERT_TRUE(cxf);
    EXPECT_EQ(cxf->color_transforms.size(), 1u);
}

TEST(Sound, FormatsInfoAndHeads) {
    ByteWriter ds;
    // Sound id 4, then 0x2F: the high four bits are compression 2, MP3, and the low four give
    // 44100 Hz, 16 bits and stereo. The sample count follows, and the rest is data.
    ds.u16(4).u8(0x2F).u32(44100).u8(1).u8(2);
    Reader rd(ds.data(), 10);
    auto sound = rd.read_define_sound();
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->format, (SoundFormat{AudioCompression::Mp3, 44100, true, true}));
    EXPECT_EQ(sound->data.size(), 2u);
    // These codes in the high four bits name no format. The error must be this one, not end of
    // data.
    for (std::uint8_t code : {9, 12, 13, 14, 15}) {
        Bytes b = {4, 0, std::uint8_t(code << 4), 0, 0, 0, 0};
        Reader r(b, 10);
        EXPECT_EQ(r.read_define_sound().error().to_string(), "Invalid data: Invalid audio format.");
    }

    ByteWriter si;
    // The low four flags announce the in point, out point, loop count and envelope, stored in that
    // order. Both bits of 0x30 set give Stop, while 0x10 alone gives Start at the end of this
    // test. An envelope point is a 32-bit position and two 16-bit volumes.
    si.u8(0x30 | 0x0F).u32(10).u32(20).u16(3).u8(2).u32(0).u16(32768).u16(0).u32(44100).u16(65535).u16(16384);
    Reader ri(si.data(), 10);
    auto info = ri.read_sound_info();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->event, SoundEvent::Stop);
    EXPECT_EQ(info->in_sample, 10u);
    EXPECT_EQ(info->out_sample, 20u);
    EXPECT_EQ(info->num_loops, 3);
    ASSERT_EQ(info->envelope->size(), 2u);
    EXPECT_FLOAT_EQ((*info->envelope)[0].left_volume, 1.0f);
    // 32768 is full volume. Larger values are kept and not cut to 1: 65535 gives just under 2.
    EXPECT_FLOAT_EQ((*info->envelope)[1].left_volume, 65535.0f / 32768.0f);
    // Flag 0x08 is the envelope and the count is 2. Two points take 16 bytes and 10 follow, so the
    // second one breaks off.
    Bytes short_env = {0x08, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Reader re(short_env, 10);
    EXPECT_TRUE(re.read_sound_info().error().is_eof());

    // Two format bytes, for playback and for the stream, then 0x0240 = 576 samples per block. An
    // MP3 stream can carry a latency value after that. The tag ends first, and it reads as 0.
    Bytes head = {0x2F, 0x2F, 0x40, 0x02};
    Reader rh(head, 10);
    auto h = rh.read_sound_stream_head();
    ASSERT_TRUE(h);
    EXPECT_EQ(h->latency_seek, 0);
    EXPECT_EQ(h->num_samples_per_block, 576);
    // The playback byte is checked as strictly as the stream's: 9 names no format, although the
    // second byte is valid.
    Bytes bad_playback = {0x90, 0x2F, 0, 0};
    Reader rb(bad_playback, 10);
    EXPECT_EQ(rb.read_sound_stream_head().error().to_string(), "Invalid data: Invalid audio format.");

    // Button id 9, one sound id of 0, and the tag ends. The first slot is filled with that id, and
    // the slots checked beyond the data are empty instead of failing the tag.
    Bytes bs = {9, 0, 0, 0};
    Reader rbs(bs, 10);
    auto sounds = rbs.read_define_button_sound();
    ASSERT_TRUE(sounds);
    ASSERT_TRUE(sounds->sounds[0]);
    EXPECT_EQ(sounds->sounds[0]->id, 0);
    EXPECT_FALSE(sounds->sounds[1]);
    EXPECT_FALSE(sounds->sounds[3]);

    Bytes start = {5, 0, 0x10};
    Reader rst(start, 10);
    EXPECT_EQ(rst.read_start_sound()->sound_info.event, SoundEvent::Start);
}

}  // namespace

}  // namespace place_button_sound_test

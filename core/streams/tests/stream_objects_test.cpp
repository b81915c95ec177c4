// What a stream shares with other objects: its pictures with Video objects,
// its sound with the clip it is attached to and the sound manager, its
// script data with an ActionScript 3 client.
#include "core/display/video_object.hpp"
#include "core/player/gc_root.hpp"
#include "core/render_display/render_kinds.hpp"
#include "core/streams/stream_pictures.hpp"
#include "core/streams/tests/stream_player.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_streams::testing::stream_objects_test {
namespace {

using pennon_core::UpdateContext;
using pennon_loading::testing::Route;

// Registers the route before play asks for the file, and runs the loads once the update has
// returned and released the player's lock. The chunk size is 1 << 20 = 1048576 bytes.
void play_fixture(StreamPlayer& p, NetStream s, const std::string& file) {
    p.navigator->route(file, Route{.file = file, .chunks = {1 << 20}});
    p.update([&](UpdateContext& ctx) { play(ctx, s, std::string_view("/" + file)); });
    p.run_loads();
}

// Both ways of joining a Video to a stream must end in the same view. The test covers a video with
// no frame yet, one showing a frame, and one detached again.
TEST(NetStreamObjects, AVideoShowsTheStreamsLastFrameAtItsSize) {
    StreamPlayer p;
    const auto s = p.avm2_stream();
    // The videos are used again in a later update, so they are stashed as roots. A bare pointer
    // would not keep them alive if a collection ran in between.
    std::optional<pennon_gc::DynamicRoot<pennon_display::DisplayObjectBase>> made, placed;
    p.update([&](UpdateContext& ctx) {
        // One made for the stream, one of a movie's shown the stream later.
        auto video = pennon_display::make_net_stream_video(ctx.mc, ctx.root.root_movie, s->pictures);
        auto other = pennon_display::make_object(ctx.mc, pennon_display::Kind::Video, ctx.root.root_movie);
        made = ctx.root.dynamic_roots.stash(ctx.mc, video.gc());
        placed = ctx.root.dynamic_roots.stash(ctx.mc, other.gc());
        const auto view = pennon_render_display::swf_video_view(video);
        ASSERT_TRUE(view);
        // A connected video has a view before the first picture is decoded, with an empty frame.
        // The video without a stream has no view at all.
        EXPECT_TRUE(view->connected);
        EXPECT_FALSE(view->frame);
        EXPECT_FALSE(pennon_render_display::swf_video_view(other));
        pennon_display::attach_net_stream(other, s->pictures);
    });
    play_fixture(p, s, "flashsv_nellymoser.flv");
    p.tick(100);
    p.update([&](UpdateContext& ctx) {
        for (const auto& root : {*made, *placed}) {
            const auto video = pennon_display::DisplayObject::from_erased(ctx.root.dynamic_roots.fetch(root).erase());
            const auto view = pennon_render_display::swf_video_view(video);
            ASSERT_TRUE(view && view->frame);
            // Equal handles show that both videos read the stream's one set of pictures and hold
            // no copies of their own.
            EXPECT_EQ(view->frame->handle, s->pictures->frame->handle);
            EXPECT_EQ(view->frame->width, 160u);
            EXPECT_EQ(view->display_width, 160u);
            EXPECT_EQ(view->display_height, 120u);
            EXPECT_EQ(pennon_display::video_decoded_size(video), (std::pair<std::uint32_t, std::uint32_t>{160, 120}));
        }
        // A null set of pictures disconnects the video, so its view becomes empty again although
        // it was showing a frame.
        pennon_display::attach_net_stream(
            pennon_display::DisplayObject::from_erased(ctx.root.dynamic_roots.fetch(*placed).erase()), nullptr);
        EXPECT_FALSE(pennon_render_display::swf_video_view(
            pennon_display::DisplayObject::from_erased(ctx.root.dynamic_roots.fetch(*placed).erase())));
    });
}

// Follows one sound through three places: the backend's lists, the audio manager's list and the
// stream's own fields. Detaching must clear it from all three.
TEST(NetStreamObjects, AnAttachedClipsSoundIsTheManagersAndDetachingDropsIt) {
    StreamPlayer p;
    const auto s = p.avm1_stream();
    std::optional<pennon_gc::DynamicRoot<pennon_display::DisplayObjectBase>> clip;
    p.update([&](UpdateContext& ctx) {
        auto c = pennon_display::make_object(ctx.mc, pennon_display::Kind::Video, ctx.root.root_movie);
        clip = ctx.root.dynamic_roots.stash(ctx.mc, c.gc());
        attach_audio(ctx, s, c);
    });
    play_fixture(p, s, "flv1_mp3.flv");
    p.tick(100);
    ASSERT_EQ(p.audio->started.size(), 1u);
    std::size_t listed = 0;
    p.update([&](UpdateContext& ctx) { listed = ctx.root.audio_manager.sounds.size(); });
    // With a clip attached, the one sound the backend started is also listed by the manager.
    EXPECT_EQ(listed, 1u);
    p.update([&](UpdateContext& ctx) { was_detached(ctx, s); });
    p.update([&](UpdateContext& ctx) { listed = ctx.root.audio_manager.sounds.size(); });
    EXPECT_EQ(listed, 0u);
    EXPECT_EQ(p.audio->stopped.size(), 1u);
    // Detaching forgets the clip on the stream and the sound on its source. With no sound held
    // there, the next tick can start another.
    EXPECT_FALSE(p.read<bool>(s, [](auto& d, auto&) { return d.audio_clip.has_value(); }));
    EXPECT_FALSE(p.read<bool>(s, [](auto&, auto& src) { return src.sound_stream.has_value(); }));
    // The next tick finds the sound ended and starts a new one, the backend's alone.
    p.tick(100);
    // The count goes from 1 to 2, while the manager's list stays at 0 because no clip is attached
    // any more.
    EXPECT_EQ(p.audio->started.size(), 2u);
    p.update([&](UpdateContext& ctx) { listed = ctx.root.audio_manager.sounds.size(); });
    EXPECT_EQ(listed, 0u);
}

TEST(NetStreamObjects, ThirtyTwoSoundsPlayingRefuseTheClipsSoundWithItsLine) {
    // Made before the player runs so that it catches the lines logged by both ticks.
    pennon::testing::LogLines lines("pennon_core::streams");
    StreamPlayer p;
    const auto s = p.avm1_stream();
    p.update([&](UpdateContext& ctx) {
        auto c = pennon_display::make_object(ctx.mc, pennon_display::Kind::Video, ctx.root.root_movie);
        attach_audio(ctx, s, c);
        // Fills the manager's list with 32 default entries without asking the backend for a sound,
        // so anything in started could come only from the stream.
        ctx.root.audio_manager.sounds.resize(32);
    });
    play_fixture(p, s, "flv1_adpcm.flv");
    // The refusal is not remembered: each tick tries again and logs its line again, so two ticks
    // give two lines. The backend is not reached either time.
    p.tick(100);
    p.tick(100);
    EXPECT_TRUE(p.audio->started.empty());
    EXPECT_EQ(
        lines.starting("Error committing sound stream: Decoding failed because Too many sounds are playing").size(),
        2u);
}

TEST(NetStreamObjects, AnActionScript3ClientHearsTheScriptData) {
    StreamPlayer p;
    const auto s = p.avm2_stream();
    play_fixture(p, s, "flv1_adpcm.flv");
    // Drops what was heard while loading, so the check below covers just the calls made by the 10
    // ms tick.
    p.heard->clear();
    p.tick(10);
    std::vector<std::string> heard;
    // RecordingAvm2 puts "as3 " before method calls but not before events, so this keeps the
    // client's calls and leaves out status events.
    for (const auto& h : *p.heard)
        if (h.name.rfind("as3 ", 0) == 0) heard.push_back(h.name);
    EXPECT_EQ(heard, std::vector<std::string>{"as3 onMetaData"});
    const auto& args =
        std::find_if(p.heard->begin(), p.heard->end(), [](auto& h) { return h.name == "as3 onMetaData"; })->args;
    // The pair can be sought as one piece of text because info_text writes properties in their
    // stored order.
    EXPECT_NE(args.find("width=160,height=120"), std::string::npos) << args;
    EXPECT_NE(args.find("encoder=Lavf"), std::string::npos) << args;
}

}  // namespace
}  // namespace pennon_streams::testing::stream_objects_test

/*
 * Puts a player together from recording sides and moves it by hand: the manual clock advances,
 * loads run, then the player ticks. Both script sides append to one shared list, so calls and
 * events stay in the order they happened until take_codes empties it. Script objects are
 * PropertyBags throughout, which lets info_text turn arguments into text. The builder takes
 * ownership of each side, and StreamPlayer keeps raw pointers taken before the move so that tests
 * can read or steer them. Player access goes through shared->mutex.
 */
#include "core/streams/tests/stream_player.hpp"

#include <fstream>
#include <iterator>
#include <sstream>

#include "core/common/swf_movie.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player_builder.hpp"
#include "core/timeline/timeline_seams.hpp"
#include "video/external/backend.hpp"

namespace pennon_streams::testing {

using pennon_core::ScriptValue;
using pennon_core::UpdateContext;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// vector, not an error.
Bytes read_fixture(const std::string& name) {
    std::ifstream in(kFixtures / name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::string read_text(const std::string& name) {
    const auto b = read_fixture(name);
    return std::string(b.begin(), b.end());
}

std::vector<long> read_numbers(const std::string& name) {
    std::istringstream in(read_text(name));
    std::vector<long> out;
    for (std::string line; std::getline(in, line);) {
        // Skips blank lines and headings. The cast matters because isdigit is undefined for a
        // negative char.
        if (line.empty() || !(std::isdigit(static_cast<unsigned char>(line[0])) || line[0] == '-')) continue;
        // stol stops at the first character that is not part of the number, so "128,K" gives 128.
        out.push_back(std::stol(line));
    }
    return out;
}

std::ostream& operator<<(std::ostream& o, const Heard& h) { return o << h.name << "(" << h.args << ")"; }

namespace {

std::string number_text(double d) {
    std::ostringstream o;
    // Seventeen significant digits tell any two doubles apart, and whole numbers still print
    // plainly: 160 gives "160", while 0.1 gives "0.10000000000000001".
    o.precision(17);
    o << d;
    return o.str();
}

}  // namespace

// Strings are written bare, without quotes or escapes, so a comma inside a value looks like a
// separator. Nested objects are written by recursion, so a bag must not contain itself.
std::string info_text(UpdateContext& ctx, const ScriptValue& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
    if (const auto* d = std::get_if<double>(&v)) return number_text(*d);
    if (std::holds_alternative<pennon_core::Undefined>(v)) return "undefined";
    if (std::holds_alternative<pennon_core::Null>(v)) return "null";
    // What remains is an object, and the downcast is unchecked: it has to be a PropertyBag, as the
    // objects made by these recording sides are.
    const auto o = std::get<pennon_gc::GcErased>(v);
    std::string out = "{";
    bool first = true;
    for (const auto& [k, x] : o.downcast_unchecked<pennon_core::PropertyBag>()->properties) {
        if (!first) out += ",";
        first = false;
        out += k + "=" + info_text(ctx, x);
    }
    return out + "}";
}

// The array flag is ignored, so an array is a bag too and info_text can read it.
std::optional<pennon_gc::GcErased> RecordingAvm1::new_object(UpdateContext& ctx, bool) {
    return ctx.mc.alloc<pennon_core::PropertyBag>().erase();
}

// Records the call and reports success without running the function or method it was given.
bool RecordingAvm1::run_timer(UpdateContext&, const pennon_core::Avm1FunctionCallback*,
                              const pennon_core::Avm1MethodCallback*) {
    heard_->push_back({"timer", ""});
    return true;
}

std::optional<std::expected<ScriptValue, pennon_core::ScriptError>> RecordingAvm1::call_method(
    UpdateContext& ctx, pennon_gc::GcErased, std::string_view name, std::span<const ScriptValue> args) {
    std::string text;
    // Arguments are joined with nothing between them: "a" and 1 give "a1".
    for (const auto& a : args) text += info_text(ctx, a);
    heard_->push_back({std::string(name), text});
    // Keeps the first argument of the latest call under each name, replacing the earlier one. A
    // call without arguments leaves the entry unchanged.
    if (!args.empty()) {
        bool found = false;
        for (auto& [n, v] : last_args)
            if (n == name) {
                v = args[0];
                found = true;
            }
        if (!found) last_args.emplace_back(std::string(name), args[0]);
    }
    // Runs after the call is recorded and before throwing is read, so a hook that causes further
    // calls finds this one already listed, and one that changes throwing affects this very call.
    if (on_call) on_call(ctx, name);
    // A method that throws has still been recorded in heard.
    for (const auto& t : throwing)
        if (t == name) return std::unexpected(pennon_core::ScriptError{"the handler threw"});
    return ScriptValue(pennon_core::Undefined{});
}

// Writes the event's pairs in the same "{key=value,...}" form as info_text, so take_codes can read
// either script side.
pennon_core::ScriptEventResult RecordingAvm2::dispatch_event(UpdateContext&, pennon_gc::GcErased, pennon_gc::GcErased,
                                                             const pennon_core::ScriptEvent& event) {
    std::string text = "{";
    for (std::size_t i = 0; i < event.info.size(); ++i)
        text += (i ? "," : "") + event.info[i].first + "=" + event.info[i].second;
    heard_->push_back({std::string(event.type), text + "}"});
    return {};
}

std::optional<std::expected<ScriptValue, pennon_core::ScriptError>> RecordingAvm2::call_method(
    UpdateContext& ctx, pennon_gc::GcErased, std::string_view name, std::span<const ScriptValue> args) {
    std::string text;
    for (const auto& a : args) text += info_text(ctx, a);
    // The prefix tells these calls from ActionScript 1/2 ones of the same name in the shared list.
    heard_->push_back({"as3 " + std::string(name), text});
    return ScriptValue(pennon_core::Undefined{});
}

// Whatever class is named, the result is an empty bag; its arguments are dropped. Properties
// arrive later through set_public_property.
std::optional<std::expected<ScriptValue, pennon_core::ScriptError>> RecordingAvm2::construct(
    UpdateContext& ctx, std::string_view, std::span<const ScriptValue>) {
    return ScriptValue(ctx.mc.alloc<pennon_core::PropertyBag>().erase());
}

std::expected<void, pennon_core::ScriptError> RecordingAvm2::set_public_property(UpdateContext& ctx,
                                                                                 pennon_gc::GcErased object,
                                                                                 std::string_view name,
                                                                                 const ScriptValue& v) {
    // Appends without looking for the name, so setting a property twice leaves two entries, and
    // info_text shows both in order.
    object.downcast_unchecked<pennon_core::PropertyBag>().write(ctx.mc).properties.emplace_back(std::string(name), v);
    return {};
}

std::expected<pennon_core::backend::audio::SoundInstanceHandle, pennon_core::backend::audio::decoders::Error>
SubstreamAudio::start_substream(const pennon_common::Substream& substream,
                                const pennon_core::backend::audio::SoundStreamInfo& info) {
    started.push_back({substream, info});
    // The stored 0 is never read; the key alone marks the sound as playing until stop_sound
    // removes it.
    return *handles_.insert(0);
}

bool SubstreamAudio::is_sound_playing(pennon_core::backend::audio::SoundInstanceHandle h) {
    // sounds_end makes all sounds count as finished but keeps their handles, so clearing it brings
    // back those that were not stopped.
    return !sounds_end && handles_.contains(h);
}

void SubstreamAudio::stop_sound(pennon_core::backend::audio::SoundInstanceHandle h) {
    stopped.push_back(h);
    handles_.remove(h);
}

std::expected<pennon_render::BitmapHandle, pennon_render::Error> PictureRenderer::register_bitmap(
    pennon_render::Bitmap bitmap) {
    // The bitmap is moved into last first, so on_picture must be given last. The base class gets
    // an empty bitmap, since just its handle is needed.
    last = std::move(bitmap);
    ++pictures;
    if (on_picture) on_picture(last);
    return NullRenderer::register_bitmap(pennon_render::Bitmap{});
}

std::expected<void, pennon_render::Error> PictureRenderer::update_texture(const pennon_render::BitmapHandle&,
                                                                          pennon_render::Bitmap bitmap,
                                                                          pennon_render::PixelRegion) {
    // The region is ignored: last becomes the whole bitmap passed in, and the count goes up as it
    // does for a newly registered one.
    last = std::move(bitmap);
    ++pictures;
    if (on_picture) on_picture(last);
    return {};
}

StreamPlayer::StreamPlayer(Options options) {
    auto nav = std::make_unique<pennon_loading::testing::TestNavigator>(kFixtures, "http://pennon.test/");
    navigator = nav.get();
    // Routes are added before the player is built, so they are in place when the root movie is
    // set.
    if (options.routes) options.routes(*navigator);
    pennon_core::PlayerBuilder builder;
    pennon_timeline::install_timelines(builder);
    builder.with_navigator(std::move(nav));
    auto a1 = std::make_unique<RecordingAvm1>(heard);
    auto a2 = std::make_unique<RecordingAvm2>(heard);
    avm1 = a1.get();
    avm2 = a2.get();
    builder.with_avm1(std::move(a1));
    builder.with_avm2(std::move(a2));
    auto au = std::make_unique<SubstreamAudio>();
    audio = au.get();
    builder.with_audio(std::move(au));
    auto r = std::make_unique<PictureRenderer>();
    renderer = r.get();
    builder.with_renderer(std::move(r));
    auto u = std::make_unique<StreamUi>();
    ui = u.get();
    builder.with_ui(std::move(u));
    std::optional<pennon_video_external::decoder::openh264::OpenH264Codec> codec;
    if (options.h264) {
        auto loaded = pennon_video_external::decoder::openh264::OpenH264Codec::load();
        // If the library does not load, codec stays empty and the backend is built without it,
        // just as when h264 is false.
        if (loaded) codec = std::move(*loaded);
    }
    builder.with_video(std::make_unique<pennon_video_external::ExternalVideoBackend>(std::move(codec)));
    shared = builder.build();
    // ASSERT_TRUE returns from this lambda alone, so a failure marks the test failed while the
    // constructor still finishes.
    update([](UpdateContext& ctx) {
        auto movie = pennon_common::tag_utils::SwfMovieData::empty(10, std::nullopt);
        movie.url = "http://pennon.test/movies/root.swf";
        auto set = ctx.set_root_movie(std::move(movie));
        ASSERT_TRUE(set) << set.error().display_chain();
    });
}

StreamPlayer::~StreamPlayer() {
    // Each round moves the clock one second so that delayed chunks fall due. The limit of 100000
    // rounds keeps a load that does not finish from hanging the test.
    for (int i = 0; i < 100000 && navigator->live_loads() > 0; ++i) {
        clock.advance(std::chrono::seconds(1));
        navigator->wake_due();
    }
}

NetStream StreamPlayer::avm1_stream() {
    std::optional<NetStream> s;
    update([&](UpdateContext& ctx) {
        const auto object = ctx.mc.alloc<pennon_core::PropertyBag>().erase();
        s = new_net_stream(ctx, StreamScriptObject{object, false});
        // Rooted in the update that made it, so the plain NetStream returned stays valid in later
        // updates for as long as kept holds it.
        kept.push_back(ctx.root.dynamic_roots.stash(ctx.mc, *s));
    });
    return *s;
}

NetStream StreamPlayer::avm2_stream() {
    std::optional<NetStream> s;
    update([&](UpdateContext& ctx) {
        const auto object = ctx.mc.alloc<pennon_core::PropertyBag>().erase();
        // The stream is made without a script object and given one afterwards, while avm1_stream
        // passes its object at creation.
        s = new_net_stream(ctx, std::nullopt);
        set_as3_object(ctx, *s, object);
        kept.push_back(ctx.root.dynamic_roots.stash(ctx.mc, *s));
    });
    return *s;
}

void StreamPlayer::run_loads() {
    navigator->wake_due();
    navigator->run();
}

void StreamPlayer::tick(double ms) {
    // The clock moves before the loads run, so chunks falling due within this tick arrive before
    // the player ticks. Milliseconds become whole microseconds: 0.5 gives 500, and any smaller
    // fraction is cut off.
    clock.advance(std::chrono::microseconds(static_cast<long long>(ms * 1000)));
    run_loads();
    std::lock_guard lock(shared->mutex);
    shared->player->tick(ms);
}

std::vector<std::string> StreamPlayer::take_codes() {
    std::vector<std::string> out;
    for (const auto& h : *heard) {
        // The first name is the ActionScript 1/2 handler, the second the ActionScript 3 event.
        if (h.name != "onStatus" && h.name != "netStatus") continue;
        const auto at = h.args.find("code=");
        if (at == std::string::npos) continue;
        const auto end = h.args.find_first_of(",}", at);
        // Skips the five characters of "code=" and stops at the next comma or brace. In
        // "{code=NetStream.Play.Start,level=status}", at is 1 and end is 26, so 20 characters are
        // taken from position 6.
        out.push_back(h.args.substr(at + 5, end - at - 5));
    }
    // Clears entries of other kinds too, so a test that needs those must read them first.
    heard->clear();
    return out;
}

}  // namespace pennon_streams::testing

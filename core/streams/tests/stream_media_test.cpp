// What a stream makes of ffmpeg's files: onMetaData against ffprobe, seeks
// against ffprobe's key frames, pictures against ffmpeg's decode, and the
// substream's samples against ffmpeg's audio decode.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>

#include "core/audio/mixer.hpp"
#include "core/player/gc_root.hpp"
#include "core/streams/stream_pictures.hpp"
#include "core/streams/tests/stream_player.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_streams::testing::stream_media_test {
namespace {

using pennon_core::ScriptValue;
using pennon_core::UpdateContext;
using pennon_loading::testing::Route;
namespace audio = pennon_core::backend::audio;

struct File {
    const char* name;
    int video_codec;
    // How ffmpeg's decode is laid out, and how far ours may be from it (H.263:
    // the inverse transforms' rounding, grown by ffmpeg's rate control's
    // coarse quantisers and carried through the inter frames).
    const char* frames;
    int tolerance;
    // Key frames from ffprobe: -skip_frame nokey, or the packets' flags for
    // Screen Video, whose decoder lists every frame with it.
    const char* keys;
};
const File kMediaFiles[] = {
    {"flv1_mp3", 2, "yuv", 4, "keys"},
    {"h264_aac", 7, "yuv", 0, "keys"},
    {"flashsv_nellymoser", 3, "rgb", 0, "kpkt"},
    {"flv1_adpcm", 2, "yuv", 4, "keys"},
};

std::map<std::string, std::string> probe(const std::string& name) {
    std::istringstream in(read_text(name + ".probe"));
    std::map<std::string, std::string> out;
    std::string codec_type;
    for (std::string line; std::getline(in, line);) {
        const auto eq = line.find('=');
        std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (!value.empty() && value.front() == '"') value = value.substr(1, value.size() - 2);
        // "streams.stream.1.width" as "video.width".
        if (key.rfind("streams.stream.", 0) == 0) {
            const auto dot = key.find('.', 15);
            key = key.substr(dot + 1);
            if (key == "codec_type") {
                codec_type = value;
                continue;
            }
            key = codec_type + "." + key;
        }
        out[key] = value;
    }
    return out;
}

void play_whole(StreamPlayer& p, NetStream s, const std::string& file) {
    const Bytes flv = read_fixture(file);
    p.navigator->route(file, Route{.file = file, .chunks = {flv.size()}});
    p.update([&](UpdateContext& ctx) { play(ctx, s, std::string_view("/" + file)); });
    p.run_loads();
}

double property(UpdateContext&, const ScriptValue& object, const std::string& name) {
    for (const auto& [k, v] :
         std::get<pennon_gc::GcErased>(object).downcast_unchecked<pennon_core::PropertyBag>()->properties)
        if (k == name) return std::get<double>(v);
    ADD_FAILURE() << "no " << name;
    return NAN;
}

TEST(NetStreamMedia, OnMetaDataNumbersAreFfprobes) {
    for (const auto& f : kMediaFiles) {
        StreamPlayer p;
        const auto s = p.avm1_stream();
        play_whole(p, s, std::string(f.name) + ".flv");
        p.tick(10);
        const auto it = std::find_if(p.avm1->last_args.begin(), p.avm1->last_args.end(),
                                     [](const auto& a) { return a.first == "onMetaData"; });
        ASSERT_NE(it, p.avm1->last_args.end()) << f.name;
        const auto pr = probe(f.name);
        const auto fps = pr.at("video.r_frame_rate");
        const double rate = std::stod(fps.substr(0, fps.find('/'))) / std::stod(fps.substr(fps.find('/') + 1));
        p.update([&](UpdateContext& ctx) {
            const auto& meta = it->second;
            EXPECT_EQ(property(ctx, meta, "width"), std::stod(pr.at("video.width"))) << f.name;
            EXPECT_EQ(property(ctx, meta, "height"), std::stod(pr.at("video.height"))) << f.name;
            EXPECT_EQ(property(ctx, meta, "framerate"), rate) << f.name;
            // ffprobe prints whole microseconds, cut.
            EXPECT_NEAR(property(ctx, meta, "duration"), std::stod(pr.at("format.duration")), 1.001e-6) << f.name;
            EXPECT_EQ(property(ctx, meta, "audiosamplerate"), std::stod(pr.at("audio.sample_rate"))) << f.name;
            EXPECT_EQ(property(ctx, meta, "filesize"), std::stod(pr.at("format.size"))) << f.name;
            EXPECT_EQ(property(ctx, meta, "videocodecid"), f.video_codec) << f.name;
            if (pr.at("audio.bit_rate") != "N/A") {
                // ffmpeg's muxer writes kilobits of 1024 bits.
                EXPECT_EQ(property(ctx, meta, "audiodatarate") * 1024, std::stod(pr.at("audio.bit_rate"))) << f.name;
            }
        });
        // The metadata registered the decoder: the first frame is not a placeholder's.
        EXPECT_TRUE(p.read<bool>(s, [](auto&, auto& src) { return src.stream_type->video_stream.has_value(); }));
    }
}

// The frames of ffmpeg's decode, one per video tag.
struct Reference {
    std::vector<long> pts;
    Bytes planes;
    std::size_t frame_size = 0;
    std::span<const std::uint8_t> frame(std::size_t i) const {
        return std::span(planes).subspan(i * frame_size, frame_size);
    }
};
Reference reference(const File& f) {
    Reference r;
    r.pts = read_numbers(std::string(f.name) + ".pts");
    r.planes = read_fixture(std::string(f.name) + "." + f.frames);
    r.frame_size = r.pts.empty() ? 0 : r.planes.size() / r.pts.size();
    return r;
}

// The largest difference of the picture from ffmpeg's frame.
int worst(const pennon_render::Bitmap& ours, std::span<const std::uint8_t> theirs) {
    if (ours.data.size() != theirs.size()) return 1000;
    int w = 0;
    for (std::size_t i = 0; i < theirs.size(); ++i) w = std::max(w, std::abs(int(ours.data[i]) - int(theirs[i])));
    return w;
}

// The frame a tick ending at `end_ms` shows: the last one before it.
long shown_index(const Reference& r, double end_ms) {
    long n = 0;
    for (long t : r.pts) n += t < end_ms;
    return n - 1;
}

TEST(NetStreamMedia, EachTickShowsFfmpegsDecodeOfItsLastFrame) {
    for (const auto& f : kMediaFiles) {
        StreamPlayer p;
        const auto ref = reference(f);
        ASSERT_GT(ref.pts.size(), 50u) << f.name;
        const auto s = p.avm2_stream();
        play_whole(p, s, std::string(f.name) + ".flv");
        int compared = 0, last_pictures = 0;
        for (int i = 0; i < 200; ++i) {
            p.tick(i % 3 == 0 ? 17 : 33);
            const double end = p.read<double>(s, [](auto&, auto& src) { return src.stream_time; });
            const long shown = shown_index(ref, end);
            if (shown < 0 || p.renderer->pictures == last_pictures) continue;
            last_pictures = p.renderer->pictures;
            EXPECT_LE(worst(p.renderer->last, ref.frame(shown)), f.tolerance) << f.name << " frame " << shown;
            ++compared;
        }
        EXPECT_GT(compared, 80) << f.name;
        EXPECT_TRUE(p.read<bool>(s, [](auto& d, auto&) { return d.pictures->frame.has_value(); }));
    }
}

// Where a seek to `target_ms` lands by ffprobe's key frames, from wherever it
// starts: the last key frame at or before the target.
double expected_landing(const std::vector<long>& keys, double target_ms, double first_tag_ms) {
    double best = first_tag_ms;
    for (long k : keys)
        if (k <= target_ms) best = double(k);
    return best;
}

TEST(NetStreamMedia, SeeksLandOnFfprobesKeyFramesAndShowThem) {
    for (const auto& f : kMediaFiles) {
        StreamPlayer p;
        const auto ref = reference(f);
        const auto keys = read_numbers(std::string(f.name) + "." + f.keys);
        ASSERT_GE(keys.size(), 4u) << f.name;
        // Where the decoder honours -skip_frame, its key frames are the flagged packets.
        if (std::string(f.keys) == "keys") {
            EXPECT_EQ(keys, read_numbers(std::string(f.name) + ".kpkt")) << f.name;
        }
        const auto s = p.avm2_stream();
        play_whole(p, s, std::string(f.name) + ".flv");
        p.tick(1);
        p.take_codes();
        // Forward between keys (back to the key before), forward onto the next
        // one, back between keys, back to 0, forward past every key.
        const double targets[] = {1.5, double(keys[3]) / 1000, 1.2, 0.0, 3.9};
        for (const double target : targets) {
            const auto now = [&] { return p.read<double>(s, [](auto&, auto& src) { return src.stream_time; }); };
            const double from = now();
            p.update([&](UpdateContext& ctx) { seek(ctx, s, target); });
            p.tick(0);
            const double landed = now();
            EXPECT_EQ(landed, expected_landing(keys, target * 1000, 0))
                << f.name << " from " << from << " to " << target;
            const auto complete = std::find_if(p.heard->begin(), p.heard->end(), [](const Heard& h) {
                return h.args.find("NetStream.Seek.Complete") != std::string::npos;
            });
            ASSERT_NE(complete, p.heard->end());
            EXPECT_EQ(complete->args, "{description=Seek Complete -1,level=status,code=NetStream.Seek.Complete}");
            EXPECT_EQ(p.take_codes(), (std::vector<std::string>{"NetStream.SeekStart.Notify", "NetStream.Seek.Notify",
                                                                "NetStream.Seek.Complete"}))
                << f.name;
            // The next tick shows the key frame landed on (at the start of the
            // file there may be none).
            const int before = p.renderer->pictures;
            p.tick(1);
            if (std::find(keys.begin(), keys.end(), long(landed)) != keys.end()) {
                const long shown = shown_index(ref, landed + 1);
                EXPECT_GT(p.renderer->pictures, before) << f.name << " at " << landed;
                EXPECT_LE(worst(p.renderer->last, ref.frame(shown)), f.tolerance) << f.name << " at " << landed;
            } else {
                EXPECT_EQ(landed, 0) << f.name << " to " << target;
            }
            p.take_codes();
        }
    }
}

// With one key frame, the first picture, every seek after it lands there,
// forward ones and one past the end included: the next tick shows the first
// picture and playback goes on through the following ones.
TEST(NetStreamMedia, SeeksInAFileWithOneKeyFrameLandOnItAndPlayOnFromThere) {
    const File f{"flv1_one_key", 2, "yuv", 4, "kpkt"};
    const auto keys = read_numbers("flv1_one_key.kpkt");
    const auto ref = reference(f);
    ASSERT_EQ(keys.size(), 1u);
    ASSERT_EQ(keys.front(), ref.pts.front());
    StreamPlayer p;
    const auto s = p.avm2_stream();
    play_whole(p, s, "flv1_one_key.flv");
    const auto now = [&] { return p.read<double>(s, [](auto&, auto& src) { return src.stream_time; }); };
    for (const double target : {2.5, 9.0, 1.0}) {
        for (int i = 0; i < 40; ++i) p.tick(30);
        ASSERT_GT(now(), 1000) << target;
        p.update([&](UpdateContext& ctx) { seek(ctx, s, target); });
        p.tick(0);
        EXPECT_EQ(now(), keys.front()) << target;
        const int before = p.renderer->pictures;
        p.tick(1);
        EXPECT_GT(p.renderer->pictures, before) << target;
        EXPECT_LE(worst(p.renderer->last, ref.frame(0)), f.tolerance) << target;
        for (int i = 0; i < 10; ++i) p.tick(30);
        EXPECT_LE(worst(p.renderer->last, ref.frame(std::size_t(shown_index(ref, now())))), f.tolerance) << target;
        EXPECT_TRUE(p.read<bool>(s, [](auto& d, auto&) { return d.playing; })) << target;
    }
}

// The time of the last video key frame whose whole tag lies in `bytes`.
std::optional<long> last_key_frame(std::span<const std::uint8_t> bytes) {
    std::optional<long> last;
    for (std::size_t at = 13; at + 11 <= bytes.size();) {
        const std::size_t size = (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3];
        if (at + 11 + size > bytes.size()) break;
        const long time = (long(bytes[at + 7]) << 24) | (bytes[at + 4] << 16) | (bytes[at + 5] << 8) | bytes[at + 6];
        if (bytes[at] == 9 && size > 0 && (bytes[at + 11] >> 4) == 1) last = time;
        at += 11 + size + 4;
    }
    return last;
}

// While the file still comes, a seek past what has come lands on the last key
// frame received and shows it; playback goes on from there once the rest came.
TEST(NetStreamMedia, ASeekPastTheReceivedDataLandsOnTheLastKeyFrameReceived) {
    const File f{"flv1_mp3", 2, "yuv", 4, "keys"};
    const auto keys = read_numbers("flv1_mp3.keys");
    const auto ref = reference(f);
    const Bytes flv = read_fixture("flv1_mp3.flv");
    StreamPlayer p;
    p.navigator->route("part.flv", Route{.file = "flv1_mp3.flv",
                                         .chunks = {flv.size() * 2 / 5, flv.size()},
                                         .delay = std::chrono::milliseconds(1000)});
    const auto s = p.avm2_stream();
    p.update([&](UpdateContext& ctx) { play(ctx, s, std::string_view("/part.flv")); });
    p.run_loads();
    // The first part came at 1 s; the rest is asked for then and comes a
    // second later.
    p.tick(1000);
    p.tick(300);
    ASSERT_TRUE(p.read<bool>(s, [](auto&, auto& src) { return src.expected_length.has_value(); }));
    const auto now = [&] { return p.read<double>(s, [](auto&, auto& src) { return src.stream_time; }); };
    p.update([&](UpdateContext& ctx) { seek(ctx, s, 3.9); });
    p.tick(0);
    const double landed = now();
    const auto received = last_key_frame(std::span(flv).first(flv.size() * 2 / 5));
    ASSERT_TRUE(received);
    EXPECT_EQ(landed, double(*received));
    EXPECT_NE(std::find(keys.begin(), keys.end(), long(landed)), keys.end()) << landed;
    EXPECT_LT(landed, keys.back()) << "the last key frame had not come";
    const int before = p.renderer->pictures;
    p.tick(1);
    EXPECT_GT(p.renderer->pictures, before);
    EXPECT_LE(worst(p.renderer->last, ref.frame(std::size_t(shown_index(ref, landed + 1)))), f.tolerance);
    for (int i = 0; i < 40; ++i) p.tick(50);
    EXPECT_FALSE(p.read<bool>(s, [](auto&, auto& src) { return src.expected_length.has_value(); }));
    EXPECT_GT(now(), landed + 1000);
    EXPECT_LE(worst(p.renderer->last, ref.frame(std::size_t(shown_index(ref, now())))), f.tolerance);
}

// A file without video lands on the last tag at or before the target, and its
// sound starts again from there.
TEST(NetStreamMedia, ASeekInAFileWithoutVideoLandsOnTheLastTagBeforeItsTarget) {
    const Bytes flv = read_fixture("mp3_only.flv");
    ASSERT_EQ(flv[4] & 0x01, 0) << "the header says there is video";
    const auto last_tag_at_or_before = [&](double target) {
        long last = -1;
        for (std::size_t at = 13; at + 11 <= flv.size();) {
            const std::size_t size = (flv[at + 1] << 16) | (flv[at + 2] << 8) | flv[at + 3];
            const long time = (long(flv[at + 7]) << 24) | (flv[at + 4] << 16) | (flv[at + 5] << 8) | flv[at + 6];
            if (time > target) break;
            last = time;
            at += 11 + size + 4;
        }
        return double(last);
    };
    StreamPlayer p;
    const auto s = p.avm2_stream();
    play_whole(p, s, "mp3_only.flv");
    for (int i = 0; i < 10; ++i) p.tick(50);
    const auto now = [&] { return p.read<double>(s, [](auto&, auto& src) { return src.stream_time; }); };
    for (const double target : {2.5, 1.0, 3.2}) {
        const std::size_t started = p.audio->started.size();
        p.update([&](UpdateContext& ctx) { seek(ctx, s, target); });
        p.tick(0);
        EXPECT_EQ(now(), last_tag_at_or_before(target * 1000)) << target;
        EXPECT_GT(now(), target * 1000 - 100) << target;
        p.tick(50);
        EXPECT_EQ(p.audio->started.size(), started + 1) << target;
        for (int i = 0; i < 4; ++i) p.tick(50);
    }
}

// Every picture of ffmpeg's decode is handed on once and in order, the last
// ones included, which the decoder holds back until the end of the data
// (B-frames of a main-profile stream keep pictures back for display order).
// A seek back to the start shows nothing held from before it. Pictures held
// back are no fault: nothing is logged.
TEST(NetStreamMedia, EveryPictureIsShownInOrderAndASeekShowsNoneHeldFromBefore) {
    const File files[] = {{"h264_main", 7, "yuv", 0, "keys"}, {"flv1_mp3", 2, "yuv", 4, "keys"}};
    for (const auto& f : files) {
        pennon::testing::LogLines lines("pennon_core::streams");
        StreamPlayer p;
        const auto ref = reference(f);
        ASSERT_GT(ref.pts.size(), 50u) << f.name;
        // The ffmpeg frame each picture is, by the nearest one.
        std::vector<long> shown;
        p.renderer->on_picture = [&](const pennon_render::Bitmap& picture) {
            long best = -1;
            int best_worst = 1 << 30;
            for (std::size_t k = 0; k < ref.pts.size(); ++k)
                if (const int w = worst(picture, ref.frame(k)); w < best_worst) {
                    best_worst = w;
                    best = long(k);
                }
            EXPECT_LE(best_worst, f.tolerance) << f.name << " picture " << shown.size();
            shown.push_back(best);
        };
        const auto s = p.avm2_stream();
        play_whole(p, s, std::string(f.name) + ".flv");
        const auto run_to_end = [&] {
            for (int i = 0; i < 2000 && p.read<bool>(s, [](auto&d, auto&) { return d.playing; }); ++i) p.tick(10);
        };
        const auto from = [&](long first) {
            std::vector<long> v;
            for (long k = first; k < long(ref.pts.size()); ++k) v.push_back(k);
            return v;
        };
        // Half-way, then back to the first key frame.
        for (int i = 0; i < 200; ++i) p.tick(10);
        ASSERT_FALSE(shown.empty()) << f.name;
        auto played = from(0);
        played.resize(std::size_t(std::clamp(shown.back() + 1, 0L, long(played.size()))));
        EXPECT_EQ(shown, played) << f.name;
        shown.clear();
        p.update([&](UpdateContext& ctx) { seek(ctx, s, 0); });
        run_to_end();
        EXPECT_EQ(shown, from(0)) << f.name;
        EXPECT_EQ(lines.lines(), std::vector<std::string>{}) << f.name;
    }
}

TEST(NetStreamMedia, ASeekToTheCurrentTimeOnlyNotifiesAndAnAvm1StreamHearsNoCompletion) {
    StreamPlayer p;
    const auto s = p.avm1_stream();
    play_whole(p, s, "flv1_mp3.flv");
    for (int i = 0; i < 10; ++i) p.tick(50);
    ASSERT_EQ(p.audio->started.size(), 1u);
    p.take_codes();
    p.update([&](UpdateContext& ctx) { seek(ctx, s, time_seconds(s)); });
    p.tick(0);
    EXPECT_EQ(p.take_codes(), std::vector<std::string>{"NetStream.Seek.Notify"});
    EXPECT_TRUE(p.audio->stopped.empty());
    // A real seek stops the sound; the next tick starts a new one.
    p.update([&](UpdateContext& ctx) { seek(ctx, s, 0); });
    p.tick(0);
    EXPECT_EQ(p.take_codes(), std::vector<std::string>{"NetStream.Seek.Notify"});
    EXPECT_EQ(p.audio->stopped.size(), 1u);
    EXPECT_EQ(time_seconds(s), 0.0);
    p.tick(40);
    EXPECT_EQ(p.audio->started.size(), 2u);
}

TEST(NetStreamMedia, ASeekWhilePausedIsCarriedOutAndTakesTheStreamOffTheList) {
    StreamPlayer p;
    const auto s = p.avm1_stream();
    play_whole(p, s, "flv1_adpcm.flv");
    for (int i = 0; i < 60; ++i) p.tick(50);
    p.update([&](UpdateContext& ctx) { pause(ctx, s); });
    p.tick(50);
    bool on_list = true;
    p.update([&](UpdateContext& ctx) { on_list = is_playing_stream(ctx, s); });
    EXPECT_FALSE(on_list);
    const auto now = [&] { return p.read<double>(s, [](auto&, auto& src) { return src.stream_time; }); };
    const double from = now();
    p.update([&](UpdateContext& ctx) { seek(ctx, s, 1.2); });
    p.tick(50);
    EXPECT_EQ(now(), expected_landing(read_numbers("flv1_adpcm.keys"), 1200, 0)) << "from " << from;
    p.update([&](UpdateContext& ctx) { on_list = is_playing_stream(ctx, s); });
    EXPECT_FALSE(on_list);
}

// Where a seek lands, playback goes on with a "NetStream.Buffer.Full", once and
// only when the stream plays again (Flex's VideoDisplay stays "buffering"
// after a seek until it hears it). A tick of no time carries out the seek but
// does not land it.
TEST(NetStreamMedia, PlaybackAfterASeekSaysTheBufferIsFullOnce) {
    struct Case {
        const char* file;
        bool avm2;
        bool paused;
        double target;
    };
    const Case cases[] = {{"flv1_mp3.flv", true, false, 1.5},
                          {"flv1_mp3.flv", false, false, 0.0},
                          {"flv1_adpcm.flv", true, true, 1.2},
                          {"h264_main.flv", false, true, 0.5}};
    const auto count = [](const std::vector<std::string>& codes) {
        return std::count(codes.begin(), codes.end(), "NetStream.Buffer.Full");
    };
    for (const auto& c : cases) {
        const std::string name = std::string(c.file) + (c.avm2 ? " avm2" : " avm1") + (c.paused ? " paused" : "");
        StreamPlayer p;
        const auto s = c.avm2 ? p.avm2_stream() : p.avm1_stream();
        play_whole(p, s, c.file);
        for (int i = 0; i < 20; ++i) p.tick(50);
        if (c.paused) {
            p.update([&](UpdateContext& ctx) { pause(ctx, s); });
            p.tick(50);
        }
        p.take_codes();
        p.update([&](UpdateContext& ctx) { seek(ctx, s, c.target); });
        p.tick(0);
        p.tick(50);
        auto codes = p.take_codes();
        ASSERT_FALSE(codes.empty()) << name;
        EXPECT_EQ(std::count(codes.begin(), codes.end(), "NetStream.Seek.Notify"), 1) << name;
        if (c.paused) {
            EXPECT_EQ(count(codes), 0) << name << ": paused";
            p.update([&](UpdateContext& ctx) { play(ctx, s, std::nullopt); });
            p.tick(50);
            codes = p.take_codes();
        }
        EXPECT_EQ(count(codes), 1) << name;
        EXPECT_EQ(codes.back(), "NetStream.Buffer.Full") << name;
        for (int i = 0; i < 10; ++i) p.tick(50);
        EXPECT_EQ(count(p.take_codes()), 0) << name << ": later ticks";
    }
}

// The substream's samples mixed at their own rate, left channel.
std::vector<std::int16_t> decode_substream(const SubstreamAudio::Started& started, std::uint32_t rate) {
    audio::AudioMixer mixer(2, rate);
    auto h = mixer.start_substream(started.substream, started.info);
    EXPECT_TRUE(h) << h.error().to_string();
    std::vector<std::int16_t> out;
    std::vector<std::int16_t> block(2 * 1024);
    for (int i = 0; i < 100000 && h && mixer.is_sound_playing(*h); ++i) {
        mixer.proxy().mix(block);
        for (std::size_t k = 0; k < block.size(); k += 2) out.push_back(block[k]);
    }
    return out;
}

// The signal-to-noise ratio (dB) of ours against ffmpeg's over [from, to) at
// a lag (ours[i + lag] pairs with ref[i]).
double snr_at(const std::vector<float>& ref, const std::vector<std::int16_t>& ours, int lag, std::size_t from,
              std::size_t to) {
    double signal = 0, noise = 0;
    for (std::size_t i = from; i < to; ++i) {
        const long j = long(i) + lag;
        const double o = (j >= 0 && std::size_t(j) < ours.size()) ? ours[j] / 32768.0 : 0.0;
        signal += double(ref[i]) * ref[i];
        noise += (o - ref[i]) * (o - ref[i]);
    }
    return 10 * std::log10(signal / std::max(noise, 1e-12));
}

// The best lag found over a short stretch, then the whole signal at it.
double best_snr(const std::vector<float>& ref, const std::vector<std::int16_t>& ours, int max_lag) {
    if (ref.size() < 16384) return -1e9;
    int best_lag = 0;
    double best = -1e9;
    for (int lag = -max_lag; lag <= max_lag; ++lag)
        if (const double v = snr_at(ref, ours, lag, 8192, 12288); v > best) {
            best = v;
            best_lag = lag;
        }
    return snr_at(ref, ours, best_lag, 2048, ref.size() - 8192);
}

TEST(NetStreamMedia, TheSubstreamHoldsEveryAudioTagAndDecodesAsFfmpegDoes) {
    struct Case {
        const char* name;
        swf::types::AudioCompression compression;
        std::uint16_t rate;
        bool stereo;
        double min_snr;  // -1: the samples are ffmpeg's exactly
        // The rate the decoder gives its samples at: MP3 and AAC carry their
        // own, the others take the description's.
        std::uint32_t decoded_rate;
    };
    const Case cases[] = {
        {"flv1_mp3", swf::types::AudioCompression::Mp3, 22000, false, 65, 22050},
        // AAC tags always say stereo; the configuration says what it is.
        {"h264_aac", swf::types::AudioCompression::Aac, 44000, true, 65, 44100},
        {"flashsv_nellymoser", swf::types::AudioCompression::Nellymoser, 22000, false, 65, 22000},
        {"flv1_adpcm", swf::types::AudioCompression::Adpcm, 22000, false, -1, 22000},
    };
    for (const auto& c : cases) {
        StreamPlayer p;
        const auto s = p.avm1_stream();
        play_whole(p, s, std::string(c.name) + ".flv");
        for (int i = 0; i < 400; ++i) p.tick(20);
        ASSERT_EQ(p.audio->started.size(), 1u) << c.name;
        const auto& started = p.audio->started[0];
        EXPECT_EQ(started.info.stream_format.compression, c.compression) << c.name;
        EXPECT_EQ(started.info.stream_format.sample_rate, c.rate) << c.name;
        EXPECT_EQ(started.info.stream_format.is_stereo, c.stereo) << c.name;
        EXPECT_TRUE(started.info.stream_format.is_16_bit) << c.name;
        EXPECT_EQ(started.info.codec_config.has_value(), c.compression == swf::types::AudioCompression::Aac);
        // Each range lies in the stream's own buffer, in order, without repeats.
        const auto n = started.substream.num_chunks();
        ASSERT_GT(n, 20u) << c.name;
        EXPECT_TRUE(started.substream.buffer().ptr_eq(
            p.read<pennon_common::Buffer>(s, [](auto&, auto& src) { return src.buffer; })));
        for (std::size_t i = 1; i < n; ++i)
            EXPECT_LT(started.substream.nth_chunk(i - 1)->end(), started.substream.nth_chunk(i)->start()) << c.name;
        const auto ours = decode_substream(started, c.decoded_rate);
        if (c.min_snr < 0) {
            const auto bytes = read_fixture(std::string(c.name) + ".s16");
            std::vector<std::int16_t> ref(bytes.size() / 2);
            std::memcpy(ref.data(), bytes.data(), ref.size() * 2);
            ASSERT_GE(ours.size(), ref.size()) << c.name;
            EXPECT_TRUE(std::equal(ref.begin(), ref.end(), ours.begin())) << c.name;
        } else {
            const auto bytes = read_fixture(std::string(c.name) + ".f32");
            std::vector<float> ref(bytes.size() / 4);
            std::memcpy(ref.data(), bytes.data(), ref.size() * 4);
            const double snr = best_snr(ref, ours, 2400);
            EXPECT_GE(snr, c.min_snr) << c.name;
            std::printf("%s: %.1f dB against ffmpeg's decode\n", c.name, snr);
        }
    }
}

// A tiny FLV: the header, then tags of (type, time, body).
struct TagSpec {
    std::uint8_t type;
    std::uint32_t time;
    Bytes body;
};
Bytes make_flv(const std::vector<TagSpec>& tags) {
    Bytes out = {'F', 'L', 'V', 1, 5, 0, 0, 0, 9};
    std::uint32_t previous = 0;
    for (const auto& t : tags) {
        for (int k = 3; k >= 0; --k) out.push_back(std::uint8_t(previous >> (8 * k)));
        const std::uint32_t n = std::uint32_t(t.body.size());
        out.insert(out.end(),
                   {t.type, std::uint8_t(n >> 16), std::uint8_t(n >> 8), std::uint8_t(n), std::uint8_t(t.time >> 16),
                    std::uint8_t(t.time >> 8), std::uint8_t(t.time), std::uint8_t(t.time >> 24), 0, 0, 0});
        out.insert(out.end(), t.body.begin(), t.body.end());
        previous = 11 + n;
    }
    for (int k = 3; k >= 0; --k) out.push_back(std::uint8_t(previous >> (8 * k)));
    return out;
}

TEST(NetStreamTick, FiveLateAudioTagsAreAppendedAheadAndNotAgain) {
    // PCM audio tags every 23 ms.
    std::vector<TagSpec> tags;
    for (std::uint32_t t = 0; t <= 460; t += 23) tags.push_back({8, t, {0x3E, std::uint8_t(t), 1, 2, 3}});
    StreamPlayer p;
    p.navigator->route("pcm.flv", Route{.bytes = make_flv(tags)});
    const auto s = p.avm1_stream();
    p.update([&](UpdateContext& ctx) { play(ctx, s, std::string_view("/pcm.flv")); });
    p.run_loads();
    p.tick(100);
    ASSERT_EQ(p.audio->started.size(), 1u);
    const auto& sub = p.audio->started[0].substream;
    // 0..92 before the end time, then 115, 138, 161, 184 and 207 ahead.
    EXPECT_EQ(sub.num_chunks(), 10u);
    const auto read_offset = p.read<std::size_t>(s, [](auto&, auto& src) { return src.read_offset; });
    // After the tag at 92: the header, then five tags of 4 + 11 + 5 bytes.
    EXPECT_EQ(read_offset, 9u + 5 * 20);
    p.tick(100);  // end 200: 115..184 were appended; 207 already; 230..299 ahead.
    EXPECT_EQ(sub.num_chunks(), 14u);
    std::vector<int> times;
    for (std::size_t i = 0; i < sub.num_chunks(); ++i) {
        const auto slice = *sub.nth_chunk(i);
        times.push_back(slice.data().bytes()[0]);
    }
    std::vector<int> expected;
    for (std::uint32_t t = 0; t <= 299; t += 23) expected.push_back(std::uint8_t(t));
    EXPECT_EQ(times, expected);
}

TEST(NetStreamTick, ATagAtTheEndTimeIsLateAndAZeroTickShowsNothingNew) {
    // Sorenson frames of ffmpeg's file at 0, 40 and 80 ms.
    StreamPlayer p;
    const auto s = p.avm1_stream();
    play_whole(p, s, "flv1_adpcm.flv");
    p.tick(0);
    EXPECT_EQ(p.renderer->pictures, 0);
    EXPECT_EQ(time_seconds(s), 0.0);
    const auto pts = read_numbers("flv1_adpcm.pts");
    p.tick(double(pts[0]));  // the first frame's time exactly: late
    EXPECT_EQ(p.renderer->pictures, 0);
    p.tick(1);
    EXPECT_EQ(p.renderer->pictures, 1);
    p.tick(double(pts[1] - pts[0]) - 1);  // the second's time exactly
    EXPECT_EQ(p.renderer->pictures, 1);
    p.tick(0);
    EXPECT_EQ(p.renderer->pictures, 1);
}

TEST(NetStreamTick, DataEndingInsideATagHeaderStallsEveryTickUntilMoreComes) {
    StreamPlayer p;
    const Bytes flv = read_fixture("flv1_mp3.flv");
    // The header, the first previous-tag-size field and 6 bytes of a tag.
    p.navigator->route("part.flv",
                       Route{.file = "flv1_mp3.flv", .chunks = {19, 100000}, .delay = std::chrono::milliseconds(1000)});
    const auto s = p.avm1_stream();
    p.update([&](UpdateContext& ctx) { play(ctx, s, std::string_view("/part.flv")); });
    p.run_loads();
    p.tick(1000);
    p.take_codes();
    for (int i = 0; i < 3; ++i) {
        p.tick(100);
        EXPECT_EQ(p.take_codes(), (std::vector<std::string>{"NetStream.Buffer.Flush", "NetStream.Buffer.Empty"}));
    }
}

TEST(NetStreamTick, TheFirstAudioTagDescribesTheSound) {
    using C = swf::types::AudioCompression;
    struct Case {
        std::uint8_t header;
        std::optional<C> compression;  // none: the unknown codec
        std::uint16_t rate;
        bool is_16_bit, stereo;
    };
    const Case cases[] = {
        {0x2F, C::Mp3, 44000, true, true},
        {0x7E, C::G711ALawPCM, 8000, true, false},
        {0x81, C::G711MuLawPCM, 8000, false, true},
        {0xE2, C::Mp3, 8000, true, false},
        {0x08, C::UncompressedUnknownEndian, 22000, false, false},
        {0x14, C::Adpcm, 11000, false, false},
        {0x40, C::Nellymoser16Khz, 5500, false, false},
        {0x5C, C::Nellymoser8Khz, 44000, false, false},
        {0x6B, C::Nellymoser, 22000, true, true},
        {0xB6, C::Speex, 11000, true, false},
        {0xF2, std::nullopt, 0, false, false},
    };
    for (const auto& c : cases) {
        pennon::testing::LogLines lines("pennon_core::streams");
        StreamPlayer p;
        // A second tag of another format changes nothing.
        p.navigator->route("a.flv", Route{.bytes = make_flv({{8, 0, {c.header, 1, 2, 3}}, {8, 5, {0x2F, 4, 5}}})});
        const auto s = p.avm1_stream();
        p.update([&](UpdateContext& ctx) { play(ctx, s, std::string_view("/a.flv")); });
        p.run_loads();
        p.tick(10);
        if (!c.compression) {
            EXPECT_EQ(lines.starting("Error committing sound stream: Unknown codec").size(), 1u);
            // The next tag starts the sound stream instead.
            ASSERT_EQ(p.audio->started.size(), 1u);
            EXPECT_EQ(p.audio->started[0].info.stream_format.compression, C::Mp3);
            continue;
        }
        ASSERT_EQ(p.audio->started.size(), 1u) << int(c.header);
        const auto& info = p.audio->started[0].info;
        EXPECT_EQ(info.stream_format.compression, *c.compression) << int(c.header);
        EXPECT_EQ(info.stream_format.sample_rate, c.rate) << int(c.header);
        EXPECT_EQ(info.stream_format.is_16_bit, c.is_16_bit) << int(c.header);
        EXPECT_EQ(info.stream_format.is_stereo, c.stereo) << int(c.header);
        EXPECT_TRUE(info.headerless_mp3);
        EXPECT_EQ(p.audio->started[0].substream.num_chunks(), 2u);
    }
}

TEST(NetStreamTick, ABackwardSeekOverABadTagSizeStopsAfterItWithItsLine) {
    // Sorenson key frames at 0 and 40; the size field after the last says
    // more than lies before it.
    Bytes flv = make_flv({{9, 0, {0x12, 0}}, {9, 40, {0x12, 0}}});
    const std::size_t last = flv.size() - 4;
    flv[last] = 0x7F;
    pennon::testing::LogLines lines("pennon_core::streams");
    StreamPlayer p;
    p.navigator->route("bad.flv", Route{.bytes = flv});
    const auto s = p.avm1_stream();
    p.update([&](UpdateContext& ctx) { play(ctx, s, std::string_view("/bad.flv")); });
    p.run_loads();
    p.tick(50);
    ASSERT_EQ(p.read<std::size_t>(s, [](auto&, auto& src) { return src.read_offset; }), last);
    p.update([&](UpdateContext& ctx) { seek(ctx, s, 0); });
    p.tick(0);
    EXPECT_EQ(lines.starting("FLV tag parsing failed during seek backward").size(), 1u);
    EXPECT_EQ(p.read<std::size_t>(s, [](auto&, auto& src) { return src.read_offset; }), last + 4);
}

TEST(NetStreamTick, ScriptTagsOtherThanMetaDataOnlyCallTheirHandlers) {
    // AMF0: "onCuePoint" with the string "x"; a metadata whose codec is 1.
    const Bytes cue = {2, 0, 10, 'o', 'n', 'C', 'u', 'e', 'P', 'o', 'i', 'n', 't', 2, 0, 1, 'x'};
    Bytes meta = {2, 0, 10, 'o', 'n', 'M', 'e', 't', 'a', 'D', 'a', 't', 'a', 3};
    auto number = [&](const char* name, double v) {
        meta.push_back(0);
        meta.push_back(std::uint8_t(std::strlen(name)));
        meta.insert(meta.end(), name, name + std::strlen(name));
        meta.push_back(0);
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        for (int k = 7; k >= 0; --k) meta.push_back(std::uint8_t(bits >> (8 * k)));
    };
    number("width", 8);
    number("height", 8);
    number("videocodecid", 1);
    number("framerate", 25);
    number("duration", 10.5);
    meta.insert(meta.end(), {0, 0, 9});
    pennon::testing::LogLines lines("pennon_core::streams");
    StreamPlayer p;
    p.navigator->route("cue.flv",
                       Route{.bytes = make_flv({{18, 0, cue}, {18, 0, meta}, {9, 10, {0x11, 0}}, {9, 20, {0x11, 0}}})});
    const auto s = p.avm1_stream();
    p.update([&](UpdateContext& ctx) { play(ctx, s, std::string_view("/cue.flv")); });
    p.run_loads();
    p.heard->clear();
    p.tick(100);
    std::vector<std::string> calls;
    for (const auto& h : *p.heard)
        if (h.name != "onStatus") calls.push_back(h.name + "(" + h.args + ")");
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "onCuePoint(x)", "onMetaData({width=8,height=8,videocodecid=1,framerate=25,duration=10.5})"}));
    EXPECT_EQ(lines.starting("FLV video stream has invalid codec ID 1").size(), 1u);
    EXPECT_EQ(lines.starting("FLV video tag has invalid codec id 1").size(), 2u);
    EXPECT_EQ(p.read<std::uint32_t>(s, [](auto&, auto& src) { return src.stream_type->frame_id; }), 2u);
}

}  // namespace
}  // namespace pennon_streams::testing::stream_media_test

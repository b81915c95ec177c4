// MP3 files loaded into sound objects of both machines: ffmpeg's tagged file
// gives its id3 fields and ffprobe's duration; the events and calls each
// answer brings, in order; an older load's answer is dropped; local files
// answer at once without blocking on one that is not there yet.
#include <gtest/gtest.h>

#include <cmath>

#include "core/audio/id3.hpp"
#include "core/audio/mixer.hpp"
#include "core/audio/null_backend.hpp"
#include "core/loading/sound_load.hpp"
#include "core/loading/tests/load_player.hpp"
#include "testlib/logs/log_lines.hpp"

namespace sound_load_test {

namespace {

using namespace pennon_loading::testing;
namespace audio = pennon_core::backend::audio;

// Registers MP3 files in a real mixer, for their decoded durations.
class MixerAudio final : public audio::NullAudioBackend {
public:
    // Registration and the duration query must go to the same mixer, since the handle given out
    // here is what get_sound_duration is later asked about. Calls not overridden keep the null
    // backend's behaviour.
    std::expected<audio::SoundHandle, audio::decoders::Error> register_mp3(std::span<const std::uint8_t> d) override {
        return mixer_.register_mp3(d);
    }
    std::optional<double> get_sound_duration(audio::SoundHandle s) override { return mixer_.get_sound_duration(s); }

private:
    audio::AudioMixer mixer_{2, 44100};
};

// The file holds a number of seconds as text, so 1.5 becomes 1500.0. stod stops at the first
// character that cannot belong to the number, so a line break at the end does no harm.
double ffprobe_ms(const char* name) {
    const auto b = read_file(name);
    return std::stod(std::string(b.begin(), b.end())) * 1000.0;
}

// A Sound of the test's ActionScript 1/2 side whose load `id` is the newest.
pennon_gc::GcErased avm1_sound(LoadPlayer& p, std::uint32_t id, bool streaming) {
    const auto sound = p.object();
    // The entry starts as loading and without a duration, so a test that later finds loading false
    // and a duration set knows that the answer wrote them.
    p.avm1->sounds.push_back({sound, pennon_core::Avm1SoundLoad{id, streaming, true, std::nullopt}});
    return sound;
}

// Empty when the object has no such property. Other values are compared as text, so an array's
// length of two reads "2".
std::optional<std::string> property(LoadPlayer& p, pennon_gc::GcErased o, const char* name) {
    std::optional<ScriptValue> v;
    p.update([&](UpdateContext& ctx) { v = ctx.avm1.get_property(ctx, o, name); });
    if (!v) return std::nullopt;
    return text(*v);
}

// The id given to load_sound_avm1 equals the one in the sound's entry, both 0, so the answer
// counts as the newest and is applied.
TEST(SoundLoad, Avm1FfmpegsTaggedFileGivesItsId3AndFfprobesDuration) {
    LoadPlayer p(LoadPlayer::Options{.audio = std::make_unique<MixerAudio>()});
    const auto sound = avm1_sound(p, 0, true);
    p.spawn([&](UpdateContext& ctx) {
        return pennon_loading::load_sound_avm1(ctx, sound, pennon_core::Request::get("tagged.mp3"), 0);
    });
    p.navigator->run();
    // The log fixes the order: the sound is set first, id3 is in place before onID3 is called, and
    // onLoad follows. The start at the end comes from the streaming flag; the sounds loaded
    // without it below have none.
    EXPECT_EQ(
        *p.log,
        (Log{{"set_sound", {}}, {"flags", {"id3", "7"}}, {"onID3", {"true"}}, {"onLoad", {"true"}}, {"start", {}}}));
    const auto& state = p.avm1->sounds[0].second;
    EXPECT_FALSE(state.loading);
    ASSERT_TRUE(state.duration_ms);
    // lround takes halves away from zero, the same rounding that sound_duration_ms is tested for
    // below, so both sides agree on a half millisecond.
    EXPECT_EQ(*state.duration_ms, static_cast<std::uint32_t>(std::lround(ffprobe_ms("tagged.duration"))));

    // Called on the spot, so the value can be const although it is filled in through a callback.
    const auto id3_value = [&] {
        std::optional<ScriptValue> v;
        p.update([&](UpdateContext& ctx) { v = ctx.avm1.get_property(ctx, sound, "id3"); });
        return v;
    }();
    ASSERT_TRUE(id3_value && std::holds_alternative<pennon_gc::GcErased>(*id3_value));
    const auto id3 = std::get<pennon_gc::GcErased>(*id3_value);
    // Each text appears twice, once under its readable alias and once under the ID3 frame's own
    // name: songname and TIT2 must both give the title.
    const std::pair<const char*, const char*> fields[] = {
        {"songname", "Grüße Tone"},
        {"TIT2", "Grüße Tone"},
        {"artist", "Pennon Test"},
        {"TPE1", "Pennon Test"},
        {"album", "Fixtures"},
        {"TALB", "Fixtures"},
        {"year", "2026"},
        {"TYER", "2026"},
        {"track", "7"},
        {"TRCK", "7"},
        {"genre", "Test"},
        {"TCON", "Test"},
    };
    for (const auto& [name, value] : fields) EXPECT_EQ(property(p, id3, name), value) << name;
    // The encoder's own frame has no alias.
    EXPECT_TRUE(property(p, id3, "TSSE"));
}

// Four loads, each with a player of its own, so one log never holds another load's calls. The
// missing and the refused file both give onLoad(false), but start follows just for the first,
// which was loaded as streaming.
TEST(SoundLoad, Avm1WithoutATagAFailureAndAnOlderLoad) {
    {
        LoadPlayer p(LoadPlayer::Options{.audio = std::make_unique<MixerAudio>()});
        const auto sound = avm1_sound(p, 0, false);
        p.spawn([&](UpdateContext& ctx) {
            return pennon_loading::load_sound_avm1(ctx, sound, pennon_core::Request::get("untagged.mp3"), 0);
        });
        p.navigator->run();
        EXPECT_EQ(*p.log, (Log{{"set_sound", {}}, {"onLoad", {"true"}}})) << "no id3, not streaming";
        EXPECT_FALSE(property(p, sound, "id3"));
        // The duration comes from the decoded sound and does not depend on an ID3 tag, so it is
        // set here as well.
        EXPECT_EQ(p.avm1->sounds[0].second.duration_ms,
                  static_cast<std::uint32_t>(std::lround(ffprobe_ms("untagged.duration"))));
    }
    {
        LoadPlayer p(LoadPlayer::Options{.audio = std::make_unique<MixerAudio>()});
        const auto sound = avm1_sound(p, 0, true);
        p.spawn([&](UpdateContext& ctx) {
            return pennon_loading::load_sound_avm1(ctx, sound, pennon_core::Request::get("missing.mp3"), 0);
        });
        p.navigator->run();
        EXPECT_EQ(*p.log, (Log{{"onLoad", {"false"}}, {"start", {}}})) << "a missing streaming sound still starts";
    }
    {
        LoadPlayer p(LoadPlayer::Options{.audio = std::make_unique<MixerAudio>()});
        const auto sound = avm1_sound(p, 0, false);
        // The route serves these bytes as the body, so the fetch itself succeeds and the failure
        // arises later, when the bytes are registered as MP3.
        p.navigator->route("text.mp3", Route{.bytes = {'n', 'o', 't', ' ', 'm', 'p', '3'}});
        p.spawn([&](UpdateContext& ctx) {
            return pennon_loading::load_sound_avm1(ctx, sound, pennon_core::Request::get("text.mp3"), 0);
        });
        p.navigator->run();
        EXPECT_EQ(*p.log, (Log{{"onLoad", {"false"}}})) << "the decoder refused it";
    }
    {
        // loadSound again before the first answer: the first is dropped.
        LoadPlayer p(LoadPlayer::Options{.audio = std::make_unique<MixerAudio>()});
        const auto sound = avm1_sound(p, 0, true);
        p.spawn([&](UpdateContext& ctx) {
            return pennon_loading::load_sound_avm1(ctx, sound, pennon_core::Request::get("tagged.mp3"), 0);
        });
        // The spawned load still carries id 0 while the entry now names 1. Its answer no longer
        // matches and must leave the sound alone.
        p.avm1->sounds[0].second.load_id = 1;
        p.navigator->run();
        EXPECT_TRUE(p.log->empty());
        // Still loading, because the load with id 1 has not answered. The dropped load itself ends
        // with a success: being overtaken is not an error.
        EXPECT_TRUE(p.avm1->sounds[0].second.loading);
        ASSERT_EQ(p.navigator->results().size(), 1u);
        EXPECT_TRUE(p.navigator->results()[0]);
    }
}

TEST(SoundLoad, Avm1CommentsGatherInAnArrayTheLastIsTheComment) {
    // An ID3v2.3 tag of two COMM frames (Latin-1, then UTF-16 with a mark) and a title.
    auto frame = [](const char* id, Bytes body) {
        Bytes f(id, id + 4);
        const auto n = body.size();
        f.insert(f.end(), {0, 0, static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n), 0, 0});
        f.insert(f.end(), body.begin(), body.end());
        return f;
    };
    Bytes frames;
    // A COMM body is an encoding byte, a three-letter language, a description ended by a zero,
    // then the text. The first has description "d" and text "one". The second is UTF-16, so its
    // terminator is two zero bytes, and description and text each begin with their own byte order
    // mark.
    for (const auto& f : {frame("COMM", {0, 'e', 'n', 'g', 'd', 0, 'o', 'n', 'e'}), frame("TIT2", {0, 'T', 'i'}),
                          frame("COMM", {1, 'e', 'n', 'g', 0xFF, 0xFE, 0, 0, 0xFF, 0xFE, 't', 0, 'w', 0, 'o', 0})})
        frames.insert(frames.end(), f.begin(), f.end());
    // The tag's size field uses seven bits of each byte, so filling in the last byte alone works
    // just below 128. The frames take 19 + 13 + 26 = 58 bytes; a longer text here may need the
    // next byte too.
    Bytes tag = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(frames.size())};
    tag.insert(tag.end(), frames.begin(), frames.end());

    LoadPlayer p;  // the null backend takes any bytes
    const auto sound = avm1_sound(p, 0, false);
    p.navigator->route("comments.mp3", Route{.bytes = tag});
    p.spawn([&](UpdateContext& ctx) {
        return pennon_loading::load_sound_avm1(ctx, sound, pennon_core::Request::get("comments.mp3"), 0);
    });
    p.navigator->run();
    std::optional<ScriptValue> id3, list;
    p.update([&](UpdateContext& ctx) { id3 = ctx.avm1.get_property(ctx, sound, "id3"); });
    ASSERT_TRUE(id3 && std::holds_alternative<pennon_gc::GcErased>(*id3));
    const auto o = std::get<pennon_gc::GcErased>(*id3);
    // The alias gives the last comment alone, while COMM gives an array of both in file order. The
    // title frame between them does not split the list.
    EXPECT_EQ(property(p, o, "comment"), "two");
    EXPECT_EQ(property(p, o, "songname"), "Ti");
    p.update([&](UpdateContext& ctx) { list = ctx.avm1.get_property(ctx, o, "COMM"); });
    ASSERT_TRUE(list && std::holds_alternative<pennon_gc::GcErased>(*list));
    const auto a = std::get<pennon_gc::GcErased>(*list);
    EXPECT_EQ(property(p, a, "length"), "2");
    EXPECT_EQ(property(p, a, "0"), "one");
    EXPECT_EQ(property(p, a, "1"), "two");
    // A Sound that already has id3 keeps it.
    LoadPlayer q;
    const auto kept = avm1_sound(q, 0, false);
    // Defined before the load, so the answer finds the name taken.
    q.update([&](UpdateContext& ctx) { ctx.avm1.define_value(ctx, kept, "id3", std::string("mine")); });
    q.navigator->route("comments.mp3", Route{.bytes = tag});
    q.spawn([&](UpdateContext& ctx) {
        return pennon_loading::load_sound_avm1(ctx, kept, pennon_core::Request::get("comments.mp3"), 0);
    });
    q.navigator->run();
    EXPECT_EQ(property(q, kept, "id3"), "mine");
    // No flags line this time, since the load did not define id3, yet onID3 is still called for
    // the tag.
    EXPECT_EQ(*q.log, (Log{{"set_sound", {}}, {"onID3", {"true"}}, {"onLoad", {"true"}}}));
}

TEST(SoundLoad, Avm1LocalFilesAnswerAtOnceOnlyWhenReady) {
    // Ready at the first poll: applied inside the call.
    LoadPlayer p(LoadPlayer::Options{.audio = std::make_unique<MixerAudio>()});
    const auto sound = avm1_sound(p, 0, false);
    // Unlike the tests that spawn a future, this calls the starting function itself, from inside
    // an update.
    p.update([&](UpdateContext& ctx) {
        pennon_loading::start_sound_load_avm1(ctx, sound, pennon_core::Request::get("file:///untagged.mp3"), 0);
    });
    // Checked without a run() in between: had the answer been left to the executor, the log would
    // still be empty.
    EXPECT_EQ(*p.log, (Log{{"set_sound", {}}, {"onLoad", {"true"}}}));
    EXPECT_EQ(p.navigator->live_loads(), 0u);

    // A file still on its way: the call returns, the load finishes later.
    LoadPlayer q(LoadPlayer::Options{.audio = std::make_unique<MixerAudio>()});
    // The delay makes the first read pending, so the poll made inside the call cannot finish the
    // load.
    q.navigator->route("file:///slow.mp3", Route{.file = "untagged.mp3", .delay = std::chrono::milliseconds(40)});
    const auto slow = avm1_sound(q, 0, false);
    q.update([&](UpdateContext& ctx) {
        pennon_loading::start_sound_load_avm1(ctx, slow, pennon_core::Request::get("file:///slow.mp3"), 0);
    });
    EXPECT_TRUE(q.log->empty());
    // run() polls what can proceed, but the test clock has not moved, so the read's timer is not
    // due and the load stays alive.
    q.navigator->run();
    EXPECT_EQ(q.navigator->live_loads(), 1u);
    // The delay applies to each chunk read, the one that finds the end included, so one wake may
    // not be enough. Each turn moves the clock 50 ms, past the 40 ms delay, and the cap of 20
    // turns makes a stuck load fail instead of hanging the test.
    for (int i = 0; i < 20 && q.navigator->live_loads() > 0; ++i) {
        q.clock.advance(std::chrono::milliseconds(50));
        q.navigator->wake_due();
    }
    EXPECT_EQ(*q.log, (Log{{"set_sound", {}}, {"onLoad", {"true"}}}));
    // An http URL always goes through the future.
    LoadPlayer r(LoadPlayer::Options{.audio = std::make_unique<MixerAudio>()});
    const auto web = avm1_sound(r, 0, false);
    r.update([&](UpdateContext& ctx) {
        pennon_loading::start_sound_load_avm1(ctx, web, pennon_core::Request::get("untagged.mp3"), 0);
    });
    // This route has no delay, so the body could have been read at the first poll. The empty log
    // shows that the URL's scheme decides, not how soon the bytes are there.
    EXPECT_TRUE(r.log->empty());
    r.navigator->run();
    EXPECT_EQ(*r.log, (Log{{"set_sound", {}}, {"onLoad", {"true"}}}));
}

TEST(SoundLoad, Avm2EventsPerAnswer) {
    const Heard open{"open", {}}, complete{"complete", {}}, set{"set_sound", {}};
    // The sizes are read from the fixtures, so replacing an MP3 does not break the progress
    // figures. A whole file is reported by a single progress event with loaded equal to total.
    const auto tagged = read_file("tagged.mp3").size(), untagged = read_file("untagged.mp3").size();
    // result_ok says whether the load's future ends without an error, error_line whether the
    // loader logs one. They are separate: the missing file is logged and answered with ioError,
    // yet its future succeeds.
    struct Case {
        const char* url;
        Log expected;
        bool result_ok = true;
        bool error_line = false;
    };
    // An untagged file still gets an id3 event, with no fields. Bytes that are not MP3 bring no
    // event at all and no log line; that failure shows in the future's result alone, as
    // InvalidSound.
    const Case cases[] = {
        {"tagged.mp3",
         {set,
          open,
          {"progress", {std::to_string(tagged), std::to_string(tagged)}},
          {"id3",
           {"TIT2=Grüße Tone", "TPE1=Pennon Test", "TALB=Fixtures", "TYER=2026", "TRCK=7", "TCON=Test",
            "TSSE=Lavf59.27.100"}},
          complete}},
        {"untagged.mp3",
         {set, open, {"progress", {std::to_string(untagged), std::to_string(untagged)}}, {"id3", {}}, complete}},
        {"missing.mp3", {{"ioError", {"Error #2032: Stream Error", "2032"}}}, true, true},
        {"text.mp3", {}, false},
    };
    for (const auto& c : cases) {
        // Made anew for each case, so the count of error lines below belongs to this load.
        pennon::testing::LogLines lines("pennon_core::loader");
        LoadPlayer p(LoadPlayer::Options{.audio = std::make_unique<MixerAudio>()});
        p.navigator->route("text.mp3", Route{.bytes = {'n', 'o'}});
        const auto sound = p.object();
        p.spawn([&](UpdateContext& ctx) {
            return pennon_loading::load_sound_avm2(ctx, sound, pennon_core::Request::get(c.url));
        });
        p.navigator->run();
        auto expected = c.expected;
        // The encoder's version is ffmpeg's own: compare what precedes it.
        for (auto& h : *p.log)
            if (h.name == "id3" && !h.args.empty() && h.args.back().rfind("TSSE=Lavf", 0) == 0)
                h.args.back() = "TSSE=Lavf59.27.100";
        EXPECT_EQ(*p.log, expected) << c.url;
        ASSERT_EQ(p.navigator->results().size(), 1u);
        EXPECT_EQ(p.navigator->results()[0].has_value(), c.result_ok) << c.url;
        if (!c.result_ok) {
            EXPECT_EQ(p.navigator->results()[0].error().kind(), pennon_core::LoadError::Kind::InvalidSound);
        }
        EXPECT_EQ(lines.starting("Error during AVM2 sound load of").size(), c.error_line ? 1u : 0u) << c.url;
    }
    // A sound that arrived another way meanwhile hears nothing.
    LoadPlayer p;
    const auto sound = p.object();
    // Listed as loaded before the load runs. The fetch still takes place, but its answer must
    // raise no events on this sound.
    p.avm2->loaded_sounds.push_back(sound);
    p.spawn([&](UpdateContext& ctx) {
        return pennon_loading::load_sound_avm2(ctx, sound, pennon_core::Request::get("tagged.mp3"));
    });
    p.navigator->run();
    EXPECT_TRUE(p.log->empty());
}

// The range has to be settled before the conversion, because casting a NaN or an out-of-range
// double to an integer is undefined in C++. Negative and NaN durations give 0, and 5e12 stops at
// the largest 32-bit value, 4294967295.
TEST(SoundLoad, DurationsRoundHalvesAwayFromZeroWithinRange) {
    const std::pair<double, std::uint32_t> cases[] = {
        {1234.5, 1235}, {1234.49, 1234}, {0.0, 0}, {-3.0, 0}, {5e12, 4294967295u}, {NAN, 0},
    };
    for (const auto& [ms, expected] : cases) EXPECT_EQ(pennon_loading::sound_duration_ms(ms), expected) << ms;
}

}  // namespace

}  // namespace sound_load_test

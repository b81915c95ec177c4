// Sound, Button, Video and MovieClipLoader in a headless player: ffmpeg's
// MP3 files as a library sound and as a loaded one (its tag and duration
// against ffprobe), an audio backend that writes down what it is asked,
// ffmpeg's Screen Video and H.264 files through attachVideo against ffmpeg's
// decode, and
// movies loaded into clips and levels from the player's folder.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "avm1asm/avm1asm.hpp"
#include "core/audio/mixer.hpp"
#include "core/audio/null_backend.hpp"
#include "core/avm1/player_side.hpp"
#include "core/avm1/tests/library_twin.hpp"
#include "core/backend/null_navigator.hpp"
#include "core/loading/tests/headless.hpp"
#include "core/player/player.hpp"
#include "core/player/player_builder.hpp"
#include "swfbuild/swf_builder.hpp"
#include "testlib/files/temp_folder.hpp"
#include "testlib/logs/log_lines.hpp"

namespace avm1_media_test {

namespace fs = std::filesystem;
namespace audio = pennon_core::backend::audio;
using Bytes = std::vector<std::uint8_t>;

// AVM1_MEDIA has to be defined as a path when this is compiled; each fixture name below is
// resolved against it.
const fs::path kFixtures = AVM1_MEDIA;

// A file that can't be opened fails the test but does not end it: the caller goes on with an empty
// vector. The callers that pass such text to std::stod would then get an exception, since it
// throws on an empty string.
Bytes fixture(const std::string& name) {
    std::ifstream in(kFixtures / name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return Bytes(std::istreambuf_iterator<char>(in), {});
}
std::string fixture_text(const std::string& name) {
    const Bytes b = fixture(name);
    return std::string(b.begin(), b.end());
}
void write_bytes(const fs::path& path, const Bytes& bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement.
    // open_movie relies on that, because the player opens the same files right after they are
    // written.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// What the player asked of the audio backend, one line a call; the test
// ends every playing instance with `end_all`.
struct AudioRecord {
    std::vector<std::string> calls;
    // Read by get_sound_position at each call, so setting it from a test takes effect the next
    // time the player asks for a position.
    bool end_all = false;
    // Reading also empties the list, so each expectation sees just the calls made since the one
    // before it. An empty string means the backend was asked nothing that it records.
    std::string take() {
        std::string out;
        for (const auto& c : calls) out += c + "\n";
        calls.clear();
        return out;
    }
};

// Sounds registered in a real mixer (for their durations); every start gets
// an instance handle of its own.
class RecordingAudio final : public audio::NullAudioBackend {
public:
    // The player owns this backend, so the test can't reach it directly; the record is shared with
    // Run, and the test reads the calls through that.
    explicit RecordingAudio(std::shared_ptr<AudioRecord> r) : r_(std::move(r)) {}
    // Registering goes to the real mixer and leaves no line in the record. The mixer's handle is
    // returned unchanged, so get_sound_duration can hand it back to the same mixer.
    std::optional<audio::SoundHandle> register_sound(const swf::types::Sound& s) override {
        return mixer_.register_sound(s);
    }
    std::expected<audio::SoundHandle, audio::decoders::Error> register_mp3(std::span<const std::uint8_t> d) override {
        return mixer_.register_mp3(d);
    }
    std::optional<double> get_sound_duration(audio::SoundHandle s) override { return mixer_.get_sound_duration(s); }
    std::expected<audio::SoundInstanceHandle, audio::decoders::Error> start_sound_transformed(
        audio::SoundHandle, const swf::types::SoundInfo& info, const audio::MixTransform& m) override {
        // Library starts and streams draw from one counter beginning at 1, so the number in a line
        // is the order of starting over the whole run: "start 4" is the fourth sound begun, and a
        // later "stop 4" or "mix 4" means that same sound.
        const audio::SoundInstanceHandle h{next_++, 1};
        // Only the left-to-left gain is written, so a pan that lowers the right side does not show
        // in a start line. "none" stands for a start with no offset, which is a different thing
        // from an offset of 0 samples.
        r_->calls.push_back(fmt::format("start {} in {} loops {} gain {:.2f}", h.index,
                                        info.in_sample ? std::to_string(*info.in_sample) : "none", info.num_loops,
                                        m.left_to_left));
        playing_.push_back(h);
        return h;
    }
    std::expected<audio::SoundInstanceHandle, audio::decoders::Error> start_substream(
        const pennon_common::Substream&, const audio::SoundStreamInfo&) override {
        const audio::SoundInstanceHandle h{next_++, 1};
        r_->calls.push_back(fmt::format("stream {}", h.index));
        playing_.push_back(h);
        return h;
    }
    void stop_sound(audio::SoundInstanceHandle h) override {
        r_->calls.push_back(fmt::format("stop {}", h.index));
        std::erase(playing_, h);
    }
    void stop_all_sounds() override {
        r_->calls.push_back("stop all");
        playing_.clear();
    }
    void set_sound_transform(audio::SoundInstanceHandle h, const audio::MixTransform& m) override {
        r_->calls.push_back(fmt::format("mix {} {:.2f} {:.2f}", h.index, m.left_to_left, m.right_to_right));
    }
    // Having no position is how the player learns that an instance is over, either because it was
    // stopped or because the test set end_all. A playing instance stays at 250 ms for good, so
    // traces of a position don't depend on how fast the test runs.
    std::optional<double> get_sound_position(audio::SoundInstanceHandle h) override {
        if (r_->end_all || std::find(playing_.begin(), playing_.end(), h) == playing_.end()) return std::nullopt;
        return 250.0;
    }

private:
    std::shared_ptr<AudioRecord> r_;
    // Used for registering and durations alone; no start is passed on to it.
    audio::AudioMixer mixer_{2, 44100};
    std::vector<audio::SoundInstanceHandle> playing_;
    std::uint32_t next_ = 1;
};

// Compiles the script to assembly text, closes it with an End action and assembles that to bytes.
// If assembling fails, the error is reported and a single 0 byte, the End action itself, is
// returned, so the movie can still be built with a script that does nothing.
Bytes script(const std::string& js) {
    auto block = avm1asm::assemble_block(avm1_twin::compile(js) + "\nEnd\n");
    EXPECT_TRUE(block) << (block ? "" : block.error().to_string());
    return block ? *block : Bytes{0};
}

// Everything one test needs from a running movie. The lines, the audio record and the executor are
// shared pointers because the player's callbacks hold them too. The folder is declared before the
// player, so it is destroyed after it, and the player never outlives its own movie file.
struct Run {
    testlib::TempFolder dir{"avm1-media"};
    std::unique_ptr<pennon_loading::testing::Headless> headless;
    std::shared_ptr<AudioRecord> audio = std::make_shared<AudioRecord>();
    std::shared_ptr<std::vector<std::string>> lines = std::make_shared<std::vector<std::string>>();
    // The loads the navigator spawns run between frames.
    std::shared_ptr<pennon_core::NullExecutor> executor = std::make_shared<pennon_core::NullExecutor>();
    // The trace lines so far; then forgotten.
    std::string take() {
        // As with the audio record, lines are handed out once; a test that needs them twice has to
        // keep the returned string.
        std::string out;
        for (const auto& l : *lines) out += l + "\n";
        lines->clear();
        return out;
    }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            // Loads go first, so what was spawned in one frame gets its turn before the next
            // frame's scripts run. With the order turned round, load events would come a step
            // later and the step counts in the tests would no longer fit.
            executor->run();
            headless->step();
        }
    }
};

// Opens a movie in a folder that `files` fills first.
std::unique_ptr<Run> open_movie(const Bytes& swf, const std::map<std::string, Bytes>& files = {}) {
    auto run = std::make_unique<Run>();
    // The files have to be in place before the player opens, since a script may load them by
    // relative name in its very first frame.
    for (const auto& [name, bytes] : files) write_bytes(run->dir.path / name, bytes);
    write_bytes(run->dir.path / "movie.swf", swf);
    pennon_loading::testing::HeadlessOptions o;
    o.movie = run->dir.path / "movie.swf";
    o.avm1 = [] { return std::make_unique<pennon_core::avm1::PlayerAvm1Side>(); };
    const fs::path folder = run->dir.path;
    // The callbacks capture copies of the shared pointers, not `run`, so they stay valid whatever
    // becomes of the Run object that is returned.
    auto executor = run->executor;
    o.navigator = [folder, executor] {
        return std::make_unique<pennon_core::NullNavigatorBackend>(folder, executor->spawner());
    };
    auto lines = run->lines;
    o.trace = [lines](std::string_view line) { lines->emplace_back(line); };
    auto record = run->audio;
    o.configure = [record](pennon_core::PlayerBuilder& b) { b.with_audio(std::make_unique<RecordingAudio>(record)); };
    auto opened = pennon_loading::testing::Headless::open(o);
    EXPECT_TRUE(opened) << (opened ? "" : opened.error());
    // If opening fails, the player stays null and the Run is returned all the same. That is why
    // each test asserts run->headless before its first step, which would otherwise go through a
    // null pointer.
    if (opened) run->headless = std::move(*opened);
    return run;
}

// A sprite of one red square, placed at depth `depth` under `name`.
void add_holder(swfbuild::MovieBuilder& m, std::uint16_t shape_id, std::uint16_t sprite_id, const std::string& name,
                std::uint16_t depth) {
    swfbuild::ShapeBuilder shape(3, shape_id);
    // Shapes are measured in twips, 20 to a pixel, so this square is 10 pixels wide and high.
    shape.bounds({0, 200, 0, 200});
    const auto fill = shape.fill(swfbuild::Fill::solid({255, 0, 0, 255}));
    // The line_to arguments are steps from the current point, not positions: 200 right, 200 down,
    // 200 left, 200 up. They add up to zero, which closes the outline as a fill needs.
    shape.move_to(0, 0).fill1(fill).line_to(200, 0).line_to(0, 200).line_to(-200, 0).line_to(0, -200);
    m.define_shape(shape);
    swfbuild::TagStream sprite;
    swfbuild::Place inner;
    inner.depth = 1;
    inner.id = shape_id;
    sprite.place(inner).show_frame().end();
    m.define_sprite(sprite_id, sprite);
    swfbuild::Place p;
    p.depth = depth;
    p.id = sprite_id;
    p.name = name;
    m.place(p);
}

// DefineSound of an MP3 file (44.1 kHz mono) and its export name.
void add_library_mp3(swfbuild::MovieBuilder& m, std::uint16_t id, const Bytes& mp3, double seconds,
                     const std::string& name) {
    // Multi-byte fields in a SWF are little-endian, so the low byte of the id comes first.
    Bytes body{static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8)};
    body.push_back((2 << 4) | (3 << 2) | (1 << 1) | 0);  // MP3, 44 kHz, 16-bit, mono
    // The tag counts samples, not seconds, and stores the count in four bytes, lowest first. Two
    // seconds would be 88200 samples, 0x00015888, written as 88 58 01 00.
    const auto samples = static_cast<std::uint32_t>(std::lround(seconds * 44100));
    for (int i = 0; i < 4; ++i) body.push_back(static_cast<std::uint8_t>(samples >> (8 * i)));
    body.push_back(0);  // no samples to skip
    body.push_back(0);
    body.insert(body.end(), mp3.begin(), mp3.end());
    // Tag 14 is DefineSound. The export below refers to the id defined here, so the sound goes in
    // first.
    m.raw(14, body, true);
    // Tag 56, ExportAssets, with one entry: the count in two bytes, the id in two, then the name
    // ended by a zero byte. The name is what attachSound looks up in the scripts.
    Bytes exports{1, 0, static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8)};
    exports.insert(exports.end(), name.begin(), name.end());
    exports.push_back(0);
    m.raw(56, exports);
}

// Character ids are 1 for the sound, 2 for the square and 3 for the sprite. The holder is placed
// ahead of the script in the same frame, so the script can already name it, and a single step runs
// the whole script.
std::unique_ptr<Run> sound_movie(const std::string& js) {
    swfbuild::MovieBuilder m(8);
    m.stage(100, 100).frame_rate(10);
    add_library_mp3(m, 1, fixture("library.mp3"), std::stod(fixture_text("library.duration")), "tone");
    add_holder(m, 2, 3, "holder", 1);
    m.do_action(script(js)).show_frame().show_frame().end();
    return open_movie(m.build());
}

TEST(Avm1Sound, StartTakesOffsetsAndLoopsAsTheAudioManagerCounts) {
    auto run = sound_movie(R"(
var s = new Sound();
trace(s.getDuration() + " " + s.position);
s.attachSound("missing");
s.start();
s.attachSound("tone");
trace(s.getDuration() > 2000 && s.getDuration() < 2200);
trace(s.duration == s.getDuration());
trace(s.getBytesLoaded() + " " + s.getBytesTotal() + " " + s.setDuration(5) + " " + s.setPosition(5));
s.start();
s.start(0, 0);
s.start(1.5);
s.start(1.5, 2.7);
s.start(0, 70000);
s.start(-2, -5);
s.start("x", "y");
)");
    ASSERT_TRUE(run->headless);
    run->step();
    // Before a sound is attached, duration and position are undefined. The two setters return
    // undefined, and the 1 1 is what a library sound gives as its bytes loaded and total.
    EXPECT_EQ(run->take(), "undefined undefined\ntrue\ntrue\n1 1 undefined undefined\n");
    // Eight starts leave seven lines, because the one after attaching an unknown name plays
    // nothing. An offset of 1.5 s becomes 1.5 * 44100 = 66150 samples, and a negative or
    // non-numeric one becomes none. Loops of 2.7 are cut to 2, -5 and "y" give 1, and 70000 is
    // held at 65535; wrapping to 16 bits would have given 4464.
    EXPECT_EQ(run->audio->take(),
              "start 1 in none loops 1 gain 1.00\n"
              "start 2 in none loops 1 gain 1.00\n"
              "start 3 in 66150 loops 1 gain 1.00\n"
              "start 4 in 66150 loops 2 gain 1.00\n"
              "start 5 in none loops 65535 gain 1.00\n"
              "start 6 in none loops 1 gain 1.00\n"
              "start 7 in none loops 1 gain 1.00\n");
}

TEST(Avm1Sound, StopByNameForAClipAndForAll) {
    auto run = sound_movie(R"(
var g = new Sound();
g.attachSound("tone");
var c = new Sound(holder);
c.attachSound("tone");
g.start();
c.start();
g.start();
g.stop("nothing");
g.stop("tone");
trace("by name");
g.start();
c.start();
c.stop();
trace("for the clip");
g.stop();
trace("for all");
)");
    ASSERT_TRUE(run->headless);
    run->step();
    EXPECT_EQ(run->take(), "by name\nfor the clip\nfor all\n");
    // Stopping by name through the global sound reaches each playing instance of that sound, the
    // clip's (2) included, while an unknown name stops nothing. The clip's own stop() ends 5 and
    // leaves 4 playing. stop() on the global sound asks the backend once for everything, not
    // instance by instance.
    EXPECT_EQ(run->audio->take(),
              "start 1 in none loops 1 gain 1.00\n"
              "start 2 in none loops 1 gain 1.00\n"
              "start 3 in none loops 1 gain 1.00\n"
              "stop 1\nstop 2\nstop 3\n"
              "start 4 in none loops 1 gain 1.00\n"
              "start 5 in none loops 1 gain 1.00\n"
              "stop 5\n"
              "stop all\n");
}

TEST(Avm1Sound, VolumePanAndTransformsInTheThreeScopes) {
    auto run = sound_movie(R"(
function show(s) {
  var t = s.getTransform();
  trace(s.getVolume() + " " + s.getPan() + " " + t.ll + " " + t.lr + " " + t.rr + " " + t.rl);
}
var g = new Sound();
var n = new Sound(null);
g.setVolume(50);
show(n);
g.setVolume(3e9);
show(g);
g.setVolume(-3e9);
show(g);
g.setVolume();
show(g);
g.setVolume(100);
g.setPan(-30);
show(g);
g.setPan(30);
show(g);
g.setPan(0);
var only = {};
only.rr = 40;
g.setTransform(only);
show(g);
function P() {}
P.prototype.ll = 5;
var q = new P();
q.lr = 7.9;
g.setTransform(q);
show(g);
g.setTransform({ll: 100, lr: 0, rr: 100, rl: 0});
var c = new Sound(holder);
c.attachSound("tone");
c.start();
c.setVolume(40);
show(c);
show(g);
c.setPan(-50);
show(c);
trace(g.getTransform() == g.getTransform());
var lost = new Sound("nowhere");
trace(lost.getVolume() + " " + lost.getPan() + " " + lost.getTransform());
)");
    ASSERT_TRUE(run->headless);
    run->step();
    // The first line shows that new Sound(null) shares the global scope with g. Volumes outside
    // the 32-bit range read back as -2147483648 whichever side they lie on, and no argument gives
    // 0. A pan of -30 lowers the right side to 70, and pan is read back from the transform: rr 40
    // against ll 100 gives -60. setTransform changes own members only, so the inherited ll of 5 is
    // ignored while lr 7.9 is cut to 7. A target that isn't found gives undefined throughout.
    EXPECT_EQ(run->take(),
              "50 0 100 0 100 0\n"
              "-2147483648 0 100 0 100 0\n"
              "-2147483648 0 100 0 100 0\n"
              "0 0 100 0 100 0\n"
              "100 -30 100 0 70 0\n"
              "100 30 70 0 100 0\n"
              "100 -60 100 0 40 0\n"
              "100 -60 100 7 40 0\n"
              "40 0 100 0 100 0\n"
              "100 0 100 0 100 0\n"
              "40 -50 100 0 50 0\n"
              "false\n"
              "undefined undefined undefined\n");
    // The clip's sound hears its clip's volume, then its pan.
    EXPECT_EQ(run->audio->take(),
              "start 1 in none loops 1 gain 1.00\n"
              "mix 1 0.40 0.40\n"
              "mix 1 0.40 0.20\n");
}

TEST(Avm1Sound, LoadSoundGivesFfprobesTagsAndDurationThenCompletes) {
    const std::string tags = fixture_text("tagged.tags");
    std::map<std::string, std::string> probe;
    std::istringstream in(tags);
    for (std::string line; std::getline(in, line);) {
        // Keeps only ffprobe's tag lines: "TAG:title=Song" becomes probe["title"] = "Song". The
        // split is at the first '=', so a value may contain more of them.
        const auto eq = line.find('=');
        if (line.rfind("TAG:", 0) == 0 && eq != std::string::npos) probe[line.substr(4, eq - 4)] = line.substr(eq + 1);
    }
    // ffprobe gives seconds and the player whole milliseconds, so the expected value is rounded to
    // the nearest: 2.0898 s is 2090.
    const long duration = std::lround(std::stod(fixture_text("tagged.duration")) * 1000.0);
    swfbuild::MovieBuilder m(8);
    m.stage(100, 100).frame_rate(10);
    add_library_mp3(m, 1, fixture("library.mp3"), std::stod(fixture_text("library.duration")), "tone");
    // The handlers are set before loadSound because both onID3 and onLoad fire ahead of the "after
    // loadSound" trace, so setting them afterwards would be too late. The last frame's stop() is
    // in this first script, which keeps it from running again.
    m.do_action(script(R"(
var s = new Sound();
s.onID3 = function () {
  var t = this.id3;
  trace("id3 " + t.songname + "|" + t.artist + "|" + t.album + "|" + t.year + "|" + t.track + "|" + t.genre);
};
s.onLoad = function (ok) {
  trace("load " + ok + " " + this.getDuration() + " " + this.duration + " " + this.getPosition());
  this.start();
};
s.onSoundComplete = function () { trace("complete " + this.position); };
s.loadSound("tagged.mp3", false);
trace("after loadSound");
var g = new Sound();
g.attachSound("tone");
g.start();
// A loaded Sound neither takes a library sound nor stops one by name.
s.attachSound("tone");
s.stop("tone");
trace(s.getDuration());
this.onEnterFrame = function () {
  if (s.position > 0) { trace("at " + s.getPosition()); delete this.onEnterFrame; }
};
stop();
)"))
        .show_frame()
        .show_frame()
        .end();
    auto run = open_movie(m.build(), {{"tagged.mp3", fixture("tagged.mp3")}});
    ASSERT_TRUE(run->headless);
    run->step();
    EXPECT_EQ(run->take(), "id3 " + probe["title"] + "|" + probe["artist"] + "|" + probe["album"] + "|" +
                               probe["date"] + "|" + probe["track"] + "|" + probe["genre"] + "\n" + "load true " +
                               std::to_string(duration) + " " + std::to_string(duration) + " 0\nafter loadSound\n" +
                               std::to_string(duration) + "\n");
    // Start 1 comes from inside onLoad and start 2 from the library sound. There is no stop line
    // although s.stop("tone") was called while "tone" was playing.
    EXPECT_EQ(run->audio->take(), "start 1 in none loops 1 gain 1.00\nstart 2 in none loops 1 gain 1.00\n");
    // The audio manager's position of the playing instance.
    run->step(2);
    EXPECT_EQ(run->take(), "at 250\n");
    // Both instances end at once, yet one line is expected. Inside the handler the position is the
    // full duration, no longer the 250 that the backend gave while the sound was playing.
    run->audio->end_all = true;
    run->step(2);
    // The library sound's Sound has no handler.
    EXPECT_EQ(run->take(), "complete " + std::to_string(duration) + "\n");
}

// The first load is still pending when the second is asked for, which is why its duration is
// undefined. The second call ends it with onLoad(false) before its own file reports true, and both
// come before the "second" trace.
TEST(Avm1Sound, ASecondLoadSoundCancelsTheFirst) {
    swfbuild::MovieBuilder m(8);
    m.stage(100, 100).frame_rate(10);
    m.do_action(script(R"(
var s = new Sound();
s.onLoad = function (ok) { trace("load " + ok + " " + this.getDuration()); };
s.loadSound("http://localhost:1/never.mp3", true);
trace("first " + s.getDuration());
s.loadSound("tagged.mp3", false);
trace("second");
stop();
)"))
        .show_frame()
        .show_frame()
        .end();
    auto run = open_movie(m.build(), {{"tagged.mp3", fixture("tagged.mp3")}});
    ASSERT_TRUE(run->headless);
    // More steps than the one that the traces need, so that anything left over from the cancelled
    // load would have time to show up.
    run->step(4);
    const long duration = std::lround(std::stod(fixture_text("tagged.duration")) * 1000.0);
    EXPECT_EQ(run->take(),
              "first undefined\nload false undefined\nload true " + std::to_string(duration) + "\nsecond\n");
    // The first load's streaming start went with it.
    EXPECT_EQ(run->audio->take(), "");
}

TEST(Avm1Button, PropertiesOfAPlacedDefineButton2) {
    swfbuild::MovieBuilder m(8);
    m.stage(100, 100).frame_rate(10);
    swfbuild::ShapeBuilder shape(3, 1);
    shape.bounds({0, 400, 0, 400});
    const auto fill = shape.fill(swfbuild::Fill::solid({0, 0, 255, 255}));
    shape.move_to(0, 0).fill1(fill).line_to(400, 0).line_to(0, 400).line_to(-400, 0).line_to(0, -400);
    m.define_shape(shape);
    // The button's record refers to shape 1, so that shape is defined first.
    m.define_button_2(2, {swfbuild::ButtonRecordSpec{0x0F, 1, 1, {}, {}, {}, std::nullopt}});
    swfbuild::Place p;
    p.depth = 3;
    p.id = 2;
    p.name = "btn";
    m.place(p);
    add_holder(m, 3, 4, "holder", 4);
    m.do_action(script(R"(
trace(typeof btn + " " + btn.blendMode + " " + btn.useHandCursor + " " + btn.enabled + " " + btn.getDepth());
btn.blendMode = "multiply";
trace(btn.blendMode);
btn.blendMode = true;
trace(btn.blendMode);
btn.blendMode = 4;
trace(btn.blendMode);
trace(btn.tabIndex);
btn.tabIndex = 4.7;
trace(btn.tabIndex);
btn.tabIndex = -1;
trace(btn.tabIndex);
btn.tabIndex = "x";
trace(btn.tabIndex);
trace(btn.cacheAsBitmap);
btn.cacheAsBitmap = true;
btn.filters = [new flash.filters.BlurFilter(2, 3, 1), new flash.filters.GlowFilter(0xff0000)];
var f = btn.filters;
trace(f.length + " " + f[0].blurX + " " + f[0].blurY + " " + f[1].color);
holder.blendMode = "multiply";
trace(holder.blendMode);
var proto = Button.prototype;
trace(proto.blendMode + " " + proto.tabIndex + " " + proto.filters);
)"))
        .show_frame();
    // cacheAsBitmap is read in a later frame than the one that set it, together with an unloadClip
    // on a button, which returns true.
    m.do_action(script(R"(
trace(btn.cacheAsBitmap);
trace(new MovieClipLoader().unloadClip(btn));
)"))
        .show_frame();
    m.do_action(script("stop();")).show_frame().end();
    // Has to exist before the movie is opened and stepped, or the warning from the first frame's
    // script would not be caught.
    pennon::testing::LogLines log("pennon_core::avm1::globals::button");
    auto run = open_movie(m.build());
    ASSERT_TRUE(run->headless);
    run->step(3);
    // Assigning true to blendMode logs this line and leaves the mode at multiply. The number 4 is
    // accepted without a warning and reads back as screen.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Unknown blend mode Bool(true)"});
    // Depths as scripts see them are shifted by 16384, so the tag's depth 3 reads as 3 - 16384 =
    // -16381. tabIndex is cut to a whole number, 4.7 to 4; -1 reads back as undefined, and a
    // string that is no number as -2147483648. The glow colour 0xff0000 prints as 16711680. On the
    // bare prototype the properties are undefined.
    EXPECT_EQ(run->take(),
              "object normal true true -16381\n"
              "multiply\nmultiply\nscreen\n"
              "undefined\n4\nundefined\n-2147483648\n"
              "false\n"
              "2 2 3 16711680\n"
              "multiply\n"
              "undefined undefined undefined\n"
              "true\ntrue\n");
}

TEST(Avm1MovieClipLoader, TheResultTableOfTheThreeMethods) {
    swfbuild::MovieBuilder m(8);
    m.stage(100, 100).frame_rate(10);
    add_holder(m, 1, 2, "holder", 1);
    // keys() makes results comparable as text: a value that is not an object prints as itself, an
    // object as the count of its enumerable members. That separates undefined from an empty
    // object, a distinction getProgress makes.
    m.do_action(script(R"(
function keys(o) {
  if (typeof o != "object") return String(o);
  var n = 0;
  for (var k in o) n++;
  return "object " + n;
}
var m = new MovieClipLoader();
trace(m.loadClip("child.swf") + " " + m.loadClip(5, holder) + " " + m.loadClip("x.swf", "nothere") + " " +
      m.loadClip("x.swf", {}) + " " + m.loadClip("x.swf", null) + " " + m.loadClip("x.swf", true) + " " +
      m.loadClip("x.swf", undefined));
trace(keys(m.getProgress()) + " " + keys(m.getProgress(7)) + " " + keys(m.getProgress("nothere")) + " " +
      keys(m.getProgress({})) + " " + keys(m.getProgress(null)) + " " + keys(m.getProgress(false)) + " " +
      keys(m.getProgress(holder)));
trace(m.unloadClip() + " " + m.unloadClip(7) + " " + m.unloadClip("nothere") + " " + m.unloadClip({}) + " " +
      m.unloadClip(null) + " " + m.unloadClip(true));
trace(_level6 + " " + m.loadClip("nothere.swf", 6) + " " + typeof _level6);
)"))
        .show_frame()
        .end();
    auto run = open_movie(m.build());
    ASSERT_TRUE(run->headless);
    run->step();
    // Calls short of an argument give undefined, and unusable targets or a URL that is not a
    // string give false. getProgress answers an empty object for a level or path that doesn't
    // exist, but undefined for {}, null and false. In the last line the operands run left to
    // right: level 6 is undefined, then loadClip creates it at once, even though no such file is
    // in the folder.
    EXPECT_EQ(run->take(),
              "undefined false false false false false false\n"
              "undefined object 0 object 0 undefined undefined undefined object 2\n"
              "undefined false false false false false\n"
              "undefined true movieclip\n");
}

// The square is 600 twips, or 30 pixels, which is the _width that onLoadInit reports. It differs
// from the holder's own 10, so that trace proves the child's content has replaced the holder's.
Bytes child_movie() {
    swfbuild::MovieBuilder c(8);
    c.stage(50, 50).frame_rate(10);
    swfbuild::ShapeBuilder shape(3, 1);
    shape.bounds({0, 600, 0, 600});
    const auto fill = shape.fill(swfbuild::Fill::solid({0, 255, 0, 255}));
    shape.move_to(0, 0).fill1(fill).line_to(600, 0).line_to(0, 600).line_to(-600, 0).line_to(0, -600);
    c.define_shape(shape);
    swfbuild::Place p;
    p.depth = 1;
    p.id = 1;
    c.place(p);
    c.do_action(script("trace(\"child runs in \" + this);")).show_frame().end();
    return c.build();
}

TEST(Avm1MovieClipLoader, LoadsIntoAClipAndALevelWithListenerEventsProgressAndUnload) {
    const Bytes child = child_movie();
    swfbuild::MovieBuilder m(8);
    m.stage(100, 100).frame_rate(10);
    add_holder(m, 1, 2, "holder", 1);
    // The handlers look up m when they are called, so it may be assigned after them; the listener
    // itself has to be added before loadClip to hear every event. Loading into "holder2", which
    // names no clip, returns false and raises no event, not even onLoadError.
    m.do_action(script(R"(
var l = {};
l.onLoadStart = function (t) { trace("start " + t); };
l.onLoadProgress = function (t, a, b) { trace("progress " + t + " " + a + " " + b); };
l.onLoadComplete = function (t, status) { trace("complete " + t + " " + status); };
l.onLoadInit = function (t) {
  var p = m.getProgress(t);
  trace("init " + t + " " + t._width + " " + p.bytesLoaded + " " + p.bytesTotal);
};
l.onLoadError = function (t, e) { trace("error " + t + " " + e); };
var m = new MovieClipLoader();
m.addListener(l);
trace(m.loadClip("child.swf", holder) + " " + m.loadClip("child.swf", 3) + " " + m.loadClip("gone.swf", "holder2"));
)"))
        .show_frame()
        .show_frame()
        .show_frame();
    // Unloading waits until the fourth frame, so that both loads have had time to reach
    // onLoadInit. The result is looked at one frame later still.
    m.do_action(script(R"(
trace("unload " + m.unloadClip(holder) + " " + m.unloadClip(3));
)"))
        .show_frame();
    m.do_action(script(R"(
trace("after " + holder._width + " " + typeof _level3);
stop();
)"))
        .show_frame()
        .end();
    auto run = open_movie(m.build(), {{"child.swf", child}});
    ASSERT_TRUE(run->headless);
    run->step(8);
    // Progress is counted in bytes of the child's file, so the expected numbers come from the same
    // buffer that was written to the folder.
    const std::string n = std::to_string(child.size());
    // Kept in a variable because take() forgets the lines and the failure message prints them
    // again.
    const std::string out = run->take();
    // Start, progress and complete are finished for one target before the next begins, in the
    // order of the loadClip calls; the children's scripts and the init events then come in the
    // opposite order. Init comes after the child's own script, when its content can be measured.
    EXPECT_EQ(out,
              "true true false\n"
              "start _level0.holder\n"
              "progress _level0.holder " +
                  n + " " + n +
                  "\n"
                  "complete _level0.holder 0\n"
                  "start _level3\n"
                  "progress _level3 " +
                  n + " " + n +
                  "\n"
                  "complete _level3 0\n"
                  // The newest load's clip runs first.
                  "child runs in _level3\n"
                  "child runs in _level0.holder\n"
                  "init _level3 30 " +
                  n + " " + n +
                  "\n"
                  "init _level0.holder 30 " +
                  n + " " + n +
                  "\n"
                  "unload true true\n"
                  // A level's root clip stays, empty.
                  "after 0 movieclip\n")
        << out;
}

// A NetStream's sound plays through the clip it is attached to: the clip's
// volume reaches it, and detaching stops it.
TEST(Avm1MovieClip, AttachAudioPlaysAStreamsSoundThroughTheClip) {
    swfbuild::MovieBuilder m(8);
    m.stage(100, 100).frame_rate(10);
    add_holder(m, 1, 2, "holder", 1);
    // Attaching the same stream twice must not start it twice, and the call with a plain object
    // must not detach it. Only false does that, two frames after this script's last empty one.
    m.do_action(script(R"(
var nc = new NetConnection();
nc.connect(null);
var ns = new NetStream(nc);
holder.attachAudio(ns);
holder.attachAudio(ns);
holder.attachAudio({});
ns.play("tone.flv");
)"))
        .show_frame()
        .show_frame()
        .show_frame();
    m.do_action(script("new Sound(holder).setVolume(30);")).show_frame();
    m.do_action(script("holder.attachAudio(false);")).show_frame();
    m.do_action(script("stop();")).show_frame().end();
    auto run = open_movie(m.build(), {{"tone.flv", fixture("tone.flv")}});
    ASSERT_TRUE(run->headless);
    // Uses up the three frames before the volume script, leaving the load time to get through.
    // Each later step then runs exactly one of the scripts that follow.
    run->step(3);
    const std::string started = run->audio->take();
    // Started once, through the clip (the first push of the mixes may come with it).
    ASSERT_EQ(started.rfind("stream 1\n", 0), 0u) << started;
    // The search begins at index 1 to pass over the "stream" already found at the start, so any
    // hit would be a second start.
    EXPECT_EQ(started.find("stream", 1), std::string::npos) << started;
    run->step();
    EXPECT_EQ(run->audio->take(), "mix 1 0.30 0.30\n");
    run->step();
    EXPECT_EQ(run->audio->take(), "stop 1\n");
}

// The pictures of a video showing a NetStream: each is one of ffmpeg's
// frames, later pictures later frames. Screen Video is lossless; H.264 goes
// through libavcodec as ffmpeg's does, only the colour conversion's rounding
// apart (neighbouring frames are several levels away on the mean).
TEST(Avm1Video, AttachVideoShowsFfmpegsDecodeAndTheSizeGettersComeLazily) {
    struct Case {
        const char* file;
        // Mean per channel for H.264, the largest difference for Screen Video.
        bool by_mean;
        double allowed;
    };
    for (const Case c : {Case{"screen", false, 0}, Case{"h264", true, 1.0}}) {
        SCOPED_TRACE(c.file);
        constexpr int kW = 64, kH = 48;
        // The .rgb file holds ffmpeg's decoded frames back to back with no header, three bytes a
        // pixel: 64 * 48 * 3 = 9216 bytes each.
        const Bytes rgb = fixture(std::string(c.file) + ".rgb");
        const std::size_t frame_size = kW * kH * 3;
        const std::size_t frames = rgb.size() / frame_size;
        // Also stops the test when the fixture couldn't be read: with no frames the search below
        // would have nothing to compare with.
        ASSERT_GE(frames, 15u);
        swfbuild::MovieBuilder m(8);
        m.stage(kW, kH).frame_rate(10);
        m.define_video_stream(1, 0, kW, kH, 3, 0);
        // Run in a frame of its own, before any video is placed: at this point the prototype has
        // attachVideo but not yet width. The next frame's script asks again once a video is there.
        m.do_action(script(R"(
trace(Video.prototype.hasOwnProperty("width") + " " + Video.prototype.hasOwnProperty("attachVideo"));
)"))
            .show_frame();
        swfbuild::Place p;
        p.depth = 1;
        p.id = 1;
        p.name = "v";
        m.place(p);
        // Width and height are 0 until a picture has been decoded, so the frame handler waits for
        // a real size, traces it once and removes itself. Attaching a plain object after the
        // stream leaves the stream attached.
        m.do_action(script(R"(
trace(Video.prototype.hasOwnProperty("width") + " " + Video.prototype.hasOwnProperty("height"));
trace(typeof v + " " + v.width + " " + v.height);
var nc = new NetConnection();
nc.connect(null);
var ns = new NetStream(nc);
v.attachVideo(ns);
v.attachVideo({});
ns.play("clip.flv");
this.onEnterFrame = function () {
  if (v.width > 0) { trace(v.width + " " + v.height); delete this.onEnterFrame; }
};
)"))
            .show_frame();
        // Holds the movie on its last frame. Otherwise it would loop, run the first two scripts
        // again and add traces that the final expectation doesn't have.
        m.do_action(script("stop();")).show_frame().end();
        auto run = open_movie(m.build(), {{"clip.flv", fixture(std::string(c.file) + ".flv")}});
        ASSERT_TRUE(run->headless);
        run->step(2);
        long last = -1;
        int distinct = 0;
        for (int i = 0; i < 40; ++i) {
            run->step();
            const Bytes px = run->headless->render();
            // Checked before indexing, since the loop below reads four bytes for each pixel of the
            // stage.
            ASSERT_GE(px.size(), static_cast<std::size_t>(kW * kH * 4));
            long best = -1;
            // Above any possible difference of two bytes, which is 255 at most, so the first frame
            // compared is always taken and best never stays at -1.
            double best_diff = 1000;
            for (std::size_t f = 0; f < frames; ++f) {
                double diff = 0, channel[3] = {};
                for (int j = 0; j < kW * kH; ++j)
                    for (int ch = 0; ch < 3; ++ch) {
                        // The rendered picture has four bytes a pixel and ffmpeg's three, hence
                        // the two strides; the fourth byte is not compared.
                        const int d = std::abs(int(px[j * 4 + ch]) - int(rgb[f * frame_size + j * 3 + ch]));
                        diff = std::max(diff, double(d));
                        channel[ch] += d;
                    }
                // Replaces the largest single difference by the worst of the three channel means.
                // Channel sums of 3072, 1536 and 0 over the 3072 pixels are means of 1, 0.5 and 0,
                // so diff is 1.0, just within what H.264 is allowed.
                if (c.by_mean) diff = std::max({channel[0], channel[1], channel[2]}) / (kW * kH);
                // Strictly less, so of several equally close frames the earliest wins.
                if (diff < best_diff) {
                    best_diff = diff;
                    best = static_cast<long>(f);
                }
            }
            EXPECT_LE(best_diff, c.allowed) << "picture " << i;
            // The same frame may be shown in several pictures running, but playback must never go
            // back. With last at -1, the first picture may match any frame.
            EXPECT_GE(best, last) << "picture " << i;
            if (best != last) ++distinct;
            last = best;
        }
        // Without this, a video stuck on one frame would pass, since a repeated match satisfies
        // both checks in the loop.
        EXPECT_GE(distinct, 10);
        EXPECT_EQ(run->take(), "false true\ntrue true\nobject 0 0\n64 48\n");
    }
}

}  // namespace avm1_media_test

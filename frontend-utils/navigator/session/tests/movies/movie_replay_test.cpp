// An ActionScript 2 movie in the headless harness, recorded as it loads a
// game's things one after another against the navigator tests' server (XML,
// an MP3, a child movie and a picture into clips, a text file twice) and
// talks to a loopback game server over an XMLSocket; then replayed with every
// server gone. Time moves a frame's length per frame on a manual clock, so an
// answer's recorded delay is a whole number of frames: the replay with the
// recorded latency shows the same traces and the same picture at every frame;
// without latency it ends as soon or sooner, on the same picture.
// Nothing is missing from the recording; from a copy without the text
// file's answers, that load fails both times and is said once.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "avm1asm/avm1asm.hpp"
#include "core/audio/mixer.hpp"
#include "core/audio/null_backend.hpp"
#include "core/avm1/player_side.hpp"
#include "core/avm1/tests/library_twin.hpp"
#include "core/loading/tests/headless.hpp"
#include "core/player/player_builder.hpp"
#include "frontend-utils/navigator/session/recording_navigator.hpp"
#include "frontend-utils/navigator/session/replay_navigator.hpp"
#include "frontend-utils/navigator/tcp/tests/loopback.hpp"
#include "frontend-utils/navigator/tests/test_server.hpp"
#include "frontend-utils/navigator/timers.hpp"
#include "platform/clock.hpp"
#include "swfbuild/swf_builder.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_navigator::session {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

void movie_replay_put(const fs::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

Bytes movie_replay_read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Plays nothing; MP3s are decoded by a real mixer for their durations.
class MovieReplayAudio final : public pennon_core::backend::audio::NullAudioBackend {
public:
    std::expected<pennon_core::backend::audio::SoundHandle, pennon_core::backend::audio::decoders::Error> register_mp3(
        std::span<const std::uint8_t> data) override {
        return mixer_.register_mp3(data);
    }
    std::optional<double> get_sound_duration(pennon_core::backend::audio::SoundHandle s) override {
        return mixer_.get_sound_duration(s);
    }

private:
    pennon_core::backend::audio::AudioMixer mixer_{2, 44100};
};

// A box of 30 by 30 pixels at (10, 15).
Bytes movie_replay_child() {
    swfbuild::MovieBuilder m(8);
    m.stage(160, 120).frame_rate(10);
    swfbuild::ShapeBuilder s(3, 1);
    s.bounds({0, 600, 0, 600});
    const auto fill = s.fill(swfbuild::Fill::solid({220, 30, 30, 255}));
    s.move_to(0, 0).fill1(fill).line_to(600, 0).line_to(0, 600).line_to(-600, 0).line_to(0, -600);
    m.define_shape(s);
    swfbuild::Place box;
    box.depth = 1;
    box.id = 1;
    box.matrix = swfbuild::Matrix::translate(200, 300);
    m.place(box).show_frame().end();
    return m.build();
}

// One load after another, as games start; then the game server's
// conversation (PORT stands for its port), then a file asked for twice.
constexpr const char* movie_replay_script = R"(
createEmptyMovieClip("child", 5);
createEmptyMovieClip("picture", 6);
picture._x = 90;
picture._y = 60;
var clips = new MovieClipLoader();
var x = new XML();
x.ignoreWhite = true;
x.onLoad = function (ok) {
  trace("xml " + ok + " " + this.firstChild.nodeName + " " + this.firstChild.attributes.level);
  var s = new Sound();
  s.onLoad = function (ok) {
    trace("mp3 " + ok + " " + this.getDuration());
    clips.loadClip("child.swf", child);
  };
  s.loadSound("tone.mp3", false);
};
clips.addListener({ onLoadInit: function (t) {
  trace(t._name + " " + t._width + "x" + t._height);
  if (t._name == "child") clips.loadClip("green.png", picture);
  else talk();
} });
function talk() {
  var sock = new XMLSocket();
  sock.onConnect = function (ok) {
    trace("socket connected " + ok);
    if (ok) this.send("hello");
  };
  sock.onData = function (src) { trace("socket data " + src); };
  sock.onClose = function () {
    trace("socket closed");
    var late = new LoadVars();
    late.onLoad = function (ok) {
      trace("late " + ok + " " + this.word);
      var again = new LoadVars();
      again.onLoad = function (ok) { trace("late again " + ok + " " + this.word); trace("done"); };
      again.load("late.txt");
    };
    late.load("late.txt");
  };
  sock.connect("127.0.0.1", PORT);
}
x.load("data.xml");
stop();
)";

// What a run showed: its traces in order and its picture at every frame.
struct MovieRun {
    std::vector<std::string> traces;
    std::vector<Bytes> frames;
};

class MovieReplay : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/session-movie-XXXXXX";
        dir_ = ::mkdtemp(tmpl);
        fs::create_directories(dir_ / "served");
        game_ = std::make_unique<tcp::testing::Listener>();
        std::string script = movie_replay_script;
        script.replace(script.find("PORT"), 4, std::to_string(game_->port()));
        auto block = avm1asm::assemble_block(avm1_twin::compile(script) + "\nEnd\n");
        ASSERT_TRUE(block) << block.error().to_string();
        swfbuild::MovieBuilder host(8);
        host.stage(160, 120).frame_rate(10).background({250, 250, 250, 255});
        host.do_action(*block).show_frame().end();
        movie_replay_put(dir_ / "host.swf", host.build());
        movie_replay_put(dir_ / "served" / "child.swf", movie_replay_child());
        const std::string xml = "<game level=\"4\"><player/></game>";
        movie_replay_put(dir_ / "served" / "data.xml", Bytes(xml.begin(), xml.end()));
        const std::string late = "word=later";
        movie_replay_put(dir_ / "served" / "late.txt", Bytes(late.begin(), late.end()));
        const std::string d = (dir_ / "served").string();
        ASSERT_EQ(std::system(("convert -size 40x30 xc:'#22aa44' '" + d + "/green.png'").c_str()), 0);
        ASSERT_EQ(std::system(("ffmpeg -hide_banner -loglevel error -y -f lavfi -i "
                               "sine=frequency=330:sample_rate=44100:duration=0.5 -c:a libmp3lame -b:a 64k '" +
                               d + "/tone.mp3'")
                                  .c_str()),
                  0);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Plays the movie until it traces "done" (and two frames more), or for
    // `frames` frames, a tenth of a second a frame on a manual clock. `settle`
    // runs the network's work after each frame.
    MovieRun play(std::function<std::unique_ptr<pennon_core::NavigatorBackend>()> navigator,
                  std::optional<std::size_t> frames, const std::function<void()>& settle) {
        pennon_loading::testing::HeadlessOptions o;
        o.movie = dir_ / "host.swf";
        o.avm1 = [] { return std::make_unique<pennon_core::avm1::PlayerAvm1Side>(); };
        o.navigator = std::move(navigator);
        auto traces = std::make_shared<std::vector<std::string>>();
        o.trace = [traces](std::string_view line) { traces->emplace_back(line); };
        o.configure = [](pennon_core::PlayerBuilder& b) { b.with_audio(std::make_unique<MovieReplayAudio>()); };
        auto opened = pennon_loading::testing::Headless::open(o);
        EXPECT_TRUE(opened) << (opened ? "" : opened.error());
        if (!opened) return {};
        auto& h = **opened;
        MovieRun run;
        std::size_t after_done = 0;
        auto done = [&] { return !traces->empty() && traces->back() == "done"; };
        pennon_platform::ManualClock clock;
        while (frames ? run.frames.size() < *frames : after_done < 2) {
            clock.advance(std::chrono::milliseconds(100));
            h.step();
            wake_due_timers();
            settle();
            run.frames.push_back(h.render());
            if (done()) ++after_done;
            if (run.frames.size() > 300) break;  // half a minute of the movie: it never finished
        }
        run.traces = *traces;
        return run;
    }

    fs::path dir_;
    std::unique_ptr<tcp::testing::Listener> game_;
};

// The recording's folder again with every answer for `path` left out.
fs::path movie_replay_without(const fs::path& folder, const std::string& path) {
    const fs::path copy = folder.string() + "-without";
    fs::copy(folder, copy, fs::copy_options::recursive);
    std::ifstream in(folder / "events.jsonl");
    std::ofstream out(copy / "events.jsonl", std::ios::trunc);
    for (std::string line; std::getline(in, line);)
        if (line.find(path) == std::string::npos) out << line << "\n";
    return copy;
}

TEST_F(MovieReplay, AReplayWithoutTheServersShowsWhatTheRecordingShowed) {
    std::vector<std::string> expected = {"xml true game 4",
                                         "",  // the MP3's line, with its decoded duration
                                         "child 30x30",
                                         "picture 40x30",
                                         "socket connected true",
                                         "socket data welcome",
                                         "socket data see you",
                                         "socket closed",
                                         "late true later",
                                         "late again true later",
                                         "done"};

    MovieRun recorded;
    const std::uint16_t port = game_->port();
    fs::path folder;
    std::string base;
    {
        testing::TestServer server(dir_ / "served");
        base = server.http("/files/");
        std::thread peer([&] {
            const int fd = game_->accept();
            char buf[6];
            if (::recv(fd, buf, 6, MSG_WAITALL) == 6 && std::string(buf, 6) == std::string("hello\0", 6)) {
                (void)::send(fd, "welcome\0", 8, 0);
                (void)::send(fd, "see you\0", 8, 0);
            }
            ::close(fd);
        });
        auto recorder = Recorder::start(dir_ / "recordings");
        ASSERT_TRUE(recorder);
        folder = recorder->folder();
        testing::Fixture f;
        NavigatorSettings s{*pennon_url::Url::parse(base)};
        s.socket_mode = pennon_desktop::SocketMode::Allow;
        s.socket_proxies =
            std::make_shared<pennon_socket_proxy::SocketProxies>(std::vector<pennon_socket_proxy::TableRow>{});
        int frame = 0;
        recorded = play([&] { return std::make_unique<RecordingNavigator>(f.make(s), recorder); }, std::nullopt,
                        [&] {
                            // A slow network: answers reach the player after whole frames,
                            // as a tenth of a second of real time passes every third frame.
                            if (++frame % 3 == 0) f.ex.run_until([] { return false; }, std::chrono::milliseconds(100));
                            else f.ex.run_until_idle();
                        });
        peer.join();
        game_.reset();
    }
    ASSERT_EQ(recorded.traces.size(), expected.size()) << ::testing::PrintToString(recorded.traces);
    ASSERT_TRUE(recorded.traces[1].starts_with("mp3 true ")) << recorded.traces[1];
    expected[1] = recorded.traces[1];
    EXPECT_EQ(recorded.traces, expected);
    EXPECT_FALSE(recorded.frames.front() == recorded.frames.back()) << "the loads show";

    // The recording holds what the servers sent, byte for byte.
    auto recording = Recording::parse(folder);
    ASSERT_TRUE(recording);
    for (const char* name : {"data.xml", "tone.mp3", "child.swf", "green.png"}) {
        const auto it = recording->strict.find("GET " + base + name);
        ASSERT_NE(it, recording->strict.end()) << name;
        ASSERT_EQ(it->second.size(), 1u) << name;
        ASSERT_TRUE(it->second[0].blob) << name;
        const auto blob = recording->blob(*it->second[0].blob);
        ASSERT_TRUE(blob) << name;
        const Bytes served = movie_replay_read(dir_ / "served" / name);
        EXPECT_TRUE(*blob == std::string(served.begin(), served.end())) << name;
    }
    const std::string address = "127.0.0.1:" + std::to_string(port);
    ASSERT_EQ(recording->sockets.at(address).size(), 1u);
    std::string carried;
    for (const auto& step : recording->sockets.at(address)[0].steps)
        if (const auto* d = std::get_if<SocketStep::Data>(&step.what)) carried += *recording->blob(d->blob);
    EXPECT_EQ(carried, std::string("welcome\0see you\0", 16));

    // Each replaying player reads its folder for itself, with no server left.
    const fs::path without_late = movie_replay_without(folder, "late.txt");
    struct Case {
        const char* latency;  // PENNON_REPLAY_LATENCY; null: unset
        fs::path folder;
        const char* what;
    } cases[] = {{nullptr, folder, "with the recorded latency"},
                 {"0", folder, "without latency"},
                 {"0", without_late, "without the file asked for twice"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.latency) ::setenv("PENNON_REPLAY_LATENCY", c.latency, 1);
        else ::unsetenv("PENNON_REPLAY_LATENCY");
        pennon::testing::LogLines logs("pennon_frontend_utils::backends::navigator::session");
        testing::Fixture f;
        f.ui->allow_files = false;  // no local file is read either
        NavigatorSettings s{*pennon_url::Url::parse(base)};
        s.socket_mode = pennon_desktop::SocketMode::Allow;
        const bool latency = c.latency == nullptr;
        const MovieRun replayed = play(
            [&]() -> std::unique_ptr<pennon_core::NavigatorBackend> {
                auto read = Recording::parse(c.folder);
                EXPECT_TRUE(read);
                return std::make_unique<ReplayNavigator>(f.make(s), ReplayState::start(std::move(*read)));
            },
            std::nullopt, [&] { f.ex.run_until_idle(); });
        const bool missing = c.folder == without_late;
        auto traces = expected;
        if (missing) {
            traces[traces.size() - 3] = "late false undefined";
            traces[traces.size() - 2] = "late again false undefined";
        }
        EXPECT_EQ(replayed.traces, traces);
        const auto misses = logs.starting("Replay: not in the recording: ");
        if (missing)
            EXPECT_EQ(misses, std::vector<std::string>{"Replay: not in the recording: GET " + base + "late.txt"});
        else EXPECT_TRUE(misses.empty()) << misses.front();
        ASSERT_FALSE(replayed.frames.empty());
        if (latency && !missing) {
            ASSERT_EQ(replayed.frames.size(), recorded.frames.size());
            for (std::size_t i = 0; i < recorded.frames.size(); ++i)
                EXPECT_TRUE(replayed.frames[i] == recorded.frames[i]) << "frame " << i;
        } else {
            EXPECT_LE(replayed.frames.size(), recorded.frames.size());
        }
        EXPECT_TRUE(replayed.frames.back() == recorded.frames.back());
        EXPECT_TRUE(f.ui->asked.empty());
    }
    ::unsetenv("PENNON_REPLAY_LATENCY");
}

}  // namespace
}  // namespace pennon_navigator::session

// An ActionScript 2 movie played by the headless harness with the network
// navigator loads what games load, by relative URLs against the base URL:
// XML, variables, a child movie and a picture into clips, an MP3 (its
// duration against ffprobe's), and the server's echo of the request headers
// once it set a cookie. Over HTTP, over HTTPS, upgraded to HTTPS and through
// the CONNECT proxy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "avm1asm/avm1asm.hpp"
#include "core/audio/mixer.hpp"
#include "core/audio/null_backend.hpp"
#include "core/avm1/player_side.hpp"
#include "core/avm1/tests/library_twin.hpp"
#include "core/loading/tests/headless.hpp"
#include "core/player/player_builder.hpp"
#include "frontend-utils/navigator/tests/test_server.hpp"
#include "swfbuild/swf_builder.hpp"

namespace pennon_navigator::script_loads_test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Binary mode keeps the bytes unchanged, and the stream closes on return, so the file is complete
// before the server or the player opens it.
void put_file(const fs::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Returns what the command writes to standard output. The result is empty if no process could be
// started, and the exit status is not looked at.
std::string command_output(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[256];
        // A short read is normal near the end, so exactly n bytes are appended and the buffer
        // needs no terminator.
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        pclose(p);
    }
    return out;
}

// Plays nothing; sounds are registered in a real mixer, for their durations.
class DecodingAudio final : public pennon_core::backend::audio::NullAudioBackend {
public:
    // The handle belongs to mixer_, so the duration below has to be asked of the same mixer.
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

// Compiles the script to assembler text, closes it with End and assembles it. On an error the test
// is marked failed but goes on, with a lone zero byte, the SWF end action, as an empty block.
Bytes avm1_block(const std::string& js) {
    auto block = avm1asm::assemble_block(avm1_twin::compile(js) + "\nEnd\n");
    EXPECT_TRUE(block) << (block ? "" : block.error().to_string());
    return block ? *block : Bytes{0};
}

// A box of 30 by 30 pixels at (10, 15): the child clip's bounds.
Bytes child_movie() {
    swfbuild::MovieBuilder m(8);
    m.stage(160, 120).frame_rate(5);
    swfbuild::ShapeBuilder s(3, 1);
    // Shape coordinates are twips, 20 to a pixel: 600 / 20 = 30 pixels a side.
    s.bounds({0, 600, 0, 600});
    const auto fill = s.fill(swfbuild::Fill::solid({220, 30, 30, 255}));
    // The steps are relative to the pen, so the four of them return to the start and close the
    // square.
    s.move_to(0, 0).fill1(fill).line_to(600, 0).line_to(0, 600).line_to(-600, 0).line_to(0, -600);
    m.define_shape(s);
    swfbuild::Place box;
    box.depth = 1;
    box.id = 1;
    // 200 and 300 twips move the box to (10, 15). The offset must not count in the clip's size:
    // the trace has to say 30x30, not 40x45.
    box.matrix = swfbuild::Matrix::translate(200, 300);
    m.place(box).show_frame().end();
    return m.build();
}

// Each load traces one line; the cookie's echo waits for the cookie.
constexpr const char* loads_script = R"(
var x = new XML();
x.ignoreWhite = true;
x.onLoad = function (ok) {
  trace("xml " + ok + " " + this.firstChild.nodeName + " " + this.firstChild.attributes.level);
};
x.load("data.xml");
var v = new LoadVars();
v.onLoad = function (ok) { trace("vars " + ok + " " + this.score + " " + this.name); };
v.load("vars.txt");
var s = new Sound();
s.onLoad = function (ok) { trace("mp3 " + ok + " " + this.getDuration()); };
s.loadSound("tone.mp3", false);
var cookie = new LoadVars();
cookie.onLoad = function (ok) {
  var echo = new LoadVars();
  echo.onData = function (src) { trace("echo " + src); };
  echo.load("/echo");
};
cookie.load("/set-cookie?c=from_server%3D7");
createEmptyMovieClip("child", 5);
createEmptyMovieClip("picture", 6);
var clips = new MovieClipLoader();
clips.addListener({ onLoadInit: function (t) { trace(t._name + " " + t._width + "x" + t._height); } });
clips.loadClip("child.swf", child);
clips.loadClip("green.png", picture);
stop();
)";

class ScriptLoads : public ::testing::Test {
protected:
    // If an assertion fails here, gtest skips the test body but still calls TearDown, which copes
    // with a server_ that is still null.
    void SetUp() override {
        char tmpl[] = "/tmp/navigator-script-loads-XXXXXX";
        // mkdtemp writes the final name into its argument, hence a writable array and not a string
        // literal.
        dir_ = ::mkdtemp(tmpl);
        // Served under /files/, and at the same names below the server's root.
        swfbuild::MovieBuilder loads_movie(8);
        loads_movie.stage(160, 120).frame_rate(10);
        loads_movie.do_action(avm1_block(loads_script)).show_frame().end();
        put_file(dir_ / "host.swf", loads_movie.build());
        put_file(dir_ / "child.swf", child_movie());
        const std::string xml = "<game level=\"4\"><player/></game>";
        put_file(dir_ / "data.xml", Bytes(xml.begin(), xml.end()));
        // The %20 must arrive decoded: want_loaded expects "Ada B".
        const std::string vars = "score=120&name=Ada%20B";
        put_file(dir_ / "vars.txt", Bytes(vars.begin(), vars.end()));
        const std::string d = dir_.string();
        ASSERT_EQ(std::system(("convert -size 40x30 xc:'#22aa44' '" + d + "/green.png'").c_str()), 0);
        ASSERT_EQ(std::system(("ffmpeg -hide_banner -loglevel error -y -f lavfi -i "
                               "sine=frequency=330:sample_rate=44100:duration=1.5 -c:a libmp3lame -b:a 64k '" +
                               d + "/tone.mp3'")
                                  .c_str()),
                  0);
        // ffprobe prints seconds and getDuration gives milliseconds, so 1.541 would become 1541.
        // The file is measured because an encoded MP3 need not last exactly the 1.5 seconds asked
        // for. stod throws if there is no number in the output.
        mp3_ms_ = std::lround(std::stod(command_output("ffprobe -v error -show_entries format=duration -of csv=p=0 '" +
                                                       d + "/tone.mp3'")) *
                              1000.0);
        server_ = std::make_unique<testing::TestServer>(dir_);
    }
    void TearDown() override {
        // The server goes first, so that it never serves from a folder being deleted.
        server_.reset();
        fs::remove_all(dir_);
    }

    // The movie's trace lines once all its loads answered, sorted (the
    // loads end in any order).
    std::vector<std::string> play(const std::string& base, const std::function<void(NavigatorSettings&)>& adjust = {}) {
        // Declared before the player, so destroyed after it: the navigator made from f is in use
        // until then.
        testing::Fixture f;
        NavigatorSettings s;
        s.base_url = *pennon_url::Url::parse(base);
        s.extra_ca_file = server_->ca_file();
        s.referer = *pennon_url::Url::parse("https://portal.test/play?game=1");
        // Runs last, so a test can override any setting above; an empty function is skipped.
        if (adjust) adjust(s);
        pennon_loading::testing::HeadlessOptions o;
        o.movie = dir_ / "host.swf";
        o.avm1 = [] { return std::make_unique<pennon_core::avm1::PlayerAvm1Side>(); };
        o.navigator = [&] { return f.make(s); };
        // Shared with the trace callback, which keeps its own reference for as long as the player
        // holds it.
        auto lines = std::make_shared<std::vector<std::string>>();
        o.trace = [lines](std::string_view line) { lines->emplace_back(line); };
        o.configure = [](pennon_core::PlayerBuilder& b) { b.with_audio(std::make_unique<DecodingAudio>()); };
        auto opened = pennon_loading::testing::Headless::open(o);
        // ASSERT can't be used in a function that returns a value. The empty result then fails the
        // size check in expect_loaded.
        EXPECT_TRUE(opened) << (opened ? "" : opened.error());
        if (!opened) return {};
        // One line each for the XML, the variables, the MP3, the echo and the two clips; the load
        // that sets the cookie traces nothing.
        constexpr std::size_t all_loads = 6;
        // A load that never answers ends the loop here, and the missing line shows up in
        // expect_loaded.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (lines->size() < all_loads && std::chrono::steady_clock::now() < deadline) {
            // Waits for the network's wakes; a frame runs the handlers the loads queued.
            f.ex.run_until([&] { return lines->size() >= all_loads; }, std::chrono::milliseconds(100));
            (*opened)->step();
        }
        auto out = *lines;
        std::sort(out.begin(), out.end());
        return out;
    }

    // What every run must show, the echo line apart.
    std::vector<std::string> want_loaded() const {
        // Kept in alphabetical order, because play sorts its lines.
        return {"child 30x30", "mp3 true " + std::to_string(mp3_ms_), "picture 40x30", "vars true 120 Ada B",
                "xml true game 4"};
    }

    // A wrong line count leaves only this helper; the calling test carries on with its next run.
    void expect_loaded(const std::vector<std::string>& lines, const std::string& scheme) {
        ASSERT_EQ(lines.size(), 6u) << ::testing::PrintToString(lines);
        std::vector<std::string> rest;
        std::string echo;
        // Echo lines overwrite echo, and other lines fill a new string at the end of rest, which
        // is added only in that case.
        for (const auto& l : lines) (l.starts_with("echo ") ? echo : rest.emplace_back()) = l;
        EXPECT_EQ(rest, want_loaded()) << scheme;
        // The script sent the value as from_server%3D7, so the cookie holds the decoded equals
        // sign.
        EXPECT_NE(echo.find("from_server=7"), std::string::npos) << "the server's cookie comes back: " << echo;
        EXPECT_NE(echo.find("[\"Referer\", \"https://portal.test/play?game=1\"]"), std::string::npos) << echo;
        EXPECT_NE(echo.find("[\"User-Agent\", \"" + user_agent() + "\"]"), std::string::npos) << echo;
    }

    fs::path dir_;
    long mp3_ms_ = 0;
    std::unique_ptr<testing::TestServer> server_;
};

TEST_F(ScriptLoads, XmlVariablesMoviesPicturesAndMp3sOverHttpAndHttps) {
    const auto before = server_->requests("/files/").size();
    expect_loaded(play(server_->http("/files/")), "http");
    // Five files are fetched: data.xml, vars.txt, tone.mp3, child.swf and green.png. The paths
    // /echo and /set-cookie start at the root, and host.swf is read from disk.
    EXPECT_EQ(server_->requests("/files/").size() - before, 5u) << "relative URLs go to the base URL's folder";
    expect_loaded(play(server_->https("/files/")), "https");
}

TEST_F(ScriptLoads, UpgradedToHttpsAndThroughTheProxy) {
    const std::string https = server_->https("/files/");
    // Dropping the five letters of "https" leaves "://" and the rest, so the URL says http but
    // keeps the HTTPS port. The loads succeed only if the navigator really upgrades them.
    expect_loaded(play("http" + https.substr(5), [](NavigatorSettings& s) { s.upgrade_to_https = true; }),
                  "upgrade-to-https");
    expect_loaded(play(https, [&](NavigatorSettings& s) { s.proxy = *pennon_url::Url::parse(server_->proxy()); }),
                  "proxy");
    std::size_t tunnels = 0;
    // Each match adds 1, as true converts to one.
    for (const auto& line : server_->lines()) tunnels += line.starts_with("PROXY CONNECT localhost:");
    // Only a lower bound, since one tunnel can carry several requests.
    EXPECT_GE(tunnels, 1u);
}

}  // namespace
}  // namespace pennon_navigator::script_loads_test

// URLs, form values and loads of scripts in a headless player: the requests
// and windows a recording navigator sees, variables and movies loaded from
// local files into clips and levels through the null navigator, and the waits
// for frames.
#include <algorithm>

#include "core/avm1/tests/clip_player.hpp"
#include "core/backend/null_navigator.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/loading/tests/test_navigator.hpp"

namespace loads_test {

namespace {

using avm1_clips::ClipNavigator;
using avm1_clips::ClipPlayer;
using pennon_loading::testing::TestNavigator;

std::string js_asm(const std::string& js) { return avm1_twin::compile(js); }
std::vector<std::uint8_t> block_of(const std::string& text) {
    auto b = avm1asm::assemble_block(text + "\nEnd\n");
    EXPECT_TRUE(b) << (b ? "" : b.error().to_string()) << "\n" << text;
    return b ? *b : std::vector<std::uint8_t>{0};
}

std::vector<std::uint8_t> one_frame(std::uint8_t version, const std::string& code) {
    swfbuild::MovieBuilder m(version);
    m.stage(40, 40).frame_rate(24);
    m.do_action(block_of(code));
    m.show_frame().end();
    return m.build();
}

// A player over a recording navigator serving its folder.
struct Recorded {
    TestNavigator* nav = nullptr;
    std::unique_ptr<ClipPlayer> player;
};
Recorded recorded(const std::vector<std::uint8_t>& swf) {
    Recorded r;
    ClipNavigator n;
    n.make = [&r](const std::filesystem::path& folder) {
        auto nav = std::make_unique<TestNavigator>(folder);
        r.nav = nav.get();
        return nav;
    };
    n.url = "http://pennon.test/movie.swf";
    r.player = std::make_unique<ClipPlayer>(swf, n);
    return r;
}

// Each load request as "METHOD url [body]".
std::vector<std::string> requests_of(const TestNavigator& nav) {
    std::vector<std::string> out;
    for (const auto& r : nav.requests()) {
        if (r.request.url == "http://pennon.test/movie.swf") continue;
        std::string line = r.request.method == pennon_core::NavigationMethod::Post ? "POST " : "GET ";
        line += r.request.url;
        if (r.request.body) {
            line += " [" + std::string(r.request.body->first.begin(), r.request.body->first.end()) + "] " +
                    r.request.body->second;
        }
        out.push_back(line);
    }
    return out;
}

// The objects whose variables the requests carry, and `c`, the clip they load into.
// Compiled when first asked for: every test process would start node for it.
const std::string& form_objects() {
    static const std::string text = js_asm(R"(
    o = new Object(); o.b = "x y"; o.a = 1;
    e = new Object();
    u = new Object(); u.s = "\u00e9\u20ac/&="; u.t = true;
    g = new Object(); g.n = "k";
    this.createEmptyMovieClip("c", 1);
)") + R"(
Push null, "thrower"
GetVariable
Push "bad", 3, "g"
GetVariable
Push "addProperty"
CallMethod
Pop
)";
    return text;
}

// Loads variables into `c` with the variables of `object` (the With scope).
std::string send_from(const std::string& object, const std::string& url, const std::string& flags) {
    return "Push \"" + object + "\"\nGetVariable\nWith {\nPush \"" + url + "\", \"c\"\nGetUrl2 " + flags + "\n}\n";
}

TEST(Avm1Loads, FormValuesOfGetAndPostRequests) {
    for (const std::uint8_t version : {6, 7}) {
        const std::string code = "DefineFunction \"thrower\" () {\nPush \"boom\"\nThrow\n}\n" + form_objects() +
                                 send_from("o", "page", "Get|TargetIsClip|LoadVariables") +
                                 send_from("o", "page?q=1", "Get|TargetIsClip|LoadVariables") +
                                 send_from("o", "page", "Post|TargetIsClip|LoadVariables") +
                                 send_from("e", "page", "Get|TargetIsClip|LoadVariables") +
                                 send_from("u", "page", "Get|TargetIsClip|LoadVariables") +
                                 send_from("g", "page", "Get|TargetIsClip|LoadVariables") +
                                 send_from("o", "page", "TargetIsClip|LoadVariables");
        auto r = recorded(one_frame(version, code));
        ASSERT_TRUE(r.player->ok());
        r.player->step();
        r.nav->run();
        const std::string thrown = version < 7 ? "" : "undefined";
        const std::vector<std::string> expected = {
            "GET page?a=1&b=x+y",
            "GET page?q=1&a=1&b=x+y",
            "POST page [a=1&b=x+y] application/x-www-form-urlencoded",
            "GET page?",
            "GET page?t=true&s=%C3%A9%E2%82%AC%2F%26%3D",
            "GET page?bad=" + thrown + "&n=k",
            "GET page",
        };
        EXPECT_EQ(requests_of(*r.nav), expected) << "version " << int(version);
    }
}

TEST(Avm1Loads, WindowsGetTheScopesVariablesAndFsCommandsStayInThePlayer) {
    const std::string code = "DefineFunction \"thrower\" () {\nPush \"boom\"\nThrow\n}\n" + form_objects() +
                             // getURL("page", "blank", "GET") inside with (o)
                             "Push \"o\"\nGetVariable\nWith {\nPush \"page\", \"blank\"\nGetUrl2 Get\n}\n" +
                             "GetUrl \"plain\" \"_self\"\n"
                             "GetUrl \"FSCommand:quit\" \"now\"\n"
                             "Push \"fscommand:show\", \"x\"\nGetUrl2 Post\n" +
                             js_asm(R"(
                                 c.getURL("mc", "_top");
                                 c.getURL("fsCommand:allowscale", "true");
                                 c.v = 2;
                                 c.loadVariables("vars", "POST");
                                 c.loadVariables("vars", "get");
                                 c.loadVariables("vars", " GET");
                             )") +
                             // Variables into a target that is not a clip value: a window; into the root: a load.
                             "Push \"vars0\", \"_root\"\nGetUrl2 LoadVariables\n"
                             "Push \"vars1\", \"_root\"\nGetVariable\nGetUrl2 LoadVariables\n";
    auto r = recorded(one_frame(8, code));
    ASSERT_TRUE(r.player->ok());
    r.player->step();
    r.nav->run();
    const auto& n = r.nav->navigations();
    ASSERT_EQ(n.size(), 4u);
    EXPECT_EQ(n[0].url, "page");
    EXPECT_EQ(n[0].target, "_blank");
    ASSERT_TRUE(n[0].form);
    EXPECT_EQ(n[0].form->method, pennon_core::NavigationMethod::Get);
    const std::vector<std::pair<std::string, std::string>> vars = {{"a", "1"}, {"b", "x y"}};
    EXPECT_EQ(n[0].form->variables, vars);
    EXPECT_EQ(n[1].url, "plain");
    EXPECT_EQ(n[1].target, "_self");
    EXPECT_FALSE(n[1].form);
    EXPECT_EQ(n[2].url, "mc");
    EXPECT_EQ(n[2].target, "_top");
    EXPECT_EQ(n[3].url, "vars0");
    EXPECT_EQ(n[3].target, "_root");
    // The clip's own variables go with its loads.
    const std::vector<std::string> expected = {
        "POST vars [v=2] application/x-www-form-urlencoded",
        "GET vars?v=2",
        "GET vars",
        "GET vars1",
    };
    EXPECT_EQ(requests_of(*r.nav), expected);
}

// A player over the null navigator reading the movie's folder, its loads run
// between frames.
struct Local {
    std::shared_ptr<pennon_core::NullExecutor> executor = std::make_shared<pennon_core::NullExecutor>();
    std::unique_ptr<ClipPlayer> player;
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            executor->run();
            player->step();
        }
    }
};
Local local(const std::vector<std::uint8_t>& swf,
            const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& files) {
    Local l;
    ClipNavigator n;
    auto executor = l.executor;
    n.make = [executor, files](const std::filesystem::path& folder) {
        for (const auto& [name, bytes] : files) avm1_clips::write_file(folder / name, bytes);
        return std::make_unique<pennon_core::NullNavigatorBackend>(folder, executor->spawner());
    };
    l.player = std::make_unique<ClipPlayer>(swf, n);
    return l;
}

std::vector<std::uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

// A movie whose frames trace "<name> <frame>" (its frames loop).
std::vector<std::uint8_t> tracing_movie(const std::string& name, int frames) {
    swfbuild::MovieBuilder m(8);
    m.stage(40, 40).frame_rate(24);
    for (int f = 1; f <= frames; ++f) {
        m.do_action(avm1_clips::script("trace(\"" + name + " " + std::to_string(f) + "\");"));
        m.show_frame();
    }
    m.end();
    return m.build();
}

TEST(Avm1Loads, VariablesAndMoviesIntoClipsAndLevelsFromLocalFiles) {
    swfbuild::MovieBuilder m(8);
    m.stage(40, 40).frame_rate(24);
    m.do_action(block_of(js_asm(R"(
        this.createEmptyMovieClip("vars", 1);
        vars.loadVariables("vars.txt");
        this.createEmptyMovieClip("holder", 2);
        holder.loadMovie("child.swf");
    )") + "Push \"child.swf\", \"_level3\"\nGetUrl2 0\n" +
                         // loadVariablesNum into the root (level 0)
                         "Push \"vars.txt\", \"_level0\"\nGetUrl2 LoadVariables\n"));
    m.show_frame();
    m.do_action(avm1_clips::script(R"(
        this.stop();
        trace("vars " + vars.v1 + " " + vars.v2 + " root " + this.v1);
        trace("holder " + holder._url.substr(holder._url.length - 9) + " " + holder._totalframes);
        trace("level3 " + _level3._totalframes);
    )"));
    m.show_frame().end();
    auto l = local(m.build(), {{"vars.txt", bytes_of("v1=hello&v2=w%20x")}, {"child.swf", tracing_movie("child", 2)}});
    ASSERT_TRUE(l.player->ok());
    l.step(4);
    const std::string out = l.player->take();
    EXPECT_NE(out.find("vars hello w x root hello\n"), std::string::npos) << out;
    EXPECT_NE(out.find("holder child.swf 2\n"), std::string::npos) << out;
    EXPECT_NE(out.find("level3 2\n"), std::string::npos) << out;
    // Both loaded copies ran their first frame.
    size_t firsts = 0;
    for (size_t at = out.find("child 1\n"); at != std::string::npos; at = out.find("child 1\n", at + 1)) ++firsts;
    EXPECT_GE(firsts, 2u) << out;
}

// A quiz's loading screen: settings loaded into a level no movie occupies,
// waited for frame by frame.
std::vector<std::uint8_t> level_settings_movie(const std::string& url) {
    swfbuild::MovieBuilder m(6);
    m.stage(40, 40).frame_rate(24);
    m.do_action(block_of("Push \"" + url + "\", \"_level69\"\nGetUrl2 LoadVariables\n"));
    m.show_frame();
    m.do_action(avm1_clips::script(R"(
        if (_level69.ready == "1") {
            stop();
            trace("settings " + _level69.lang + " " + _level69.ready + " " + (_level69 == _root));
        }
    )"));
    m.show_frame();
    m.do_action(avm1_clips::script("gotoAndPlay(2);"));
    m.show_frame().end();
    return m.build();
}

TEST(Avm1Loads, VariablesIntoALevelNoMovieOccupies) {
    auto l = local(level_settings_movie("settings.txt"), {{"settings.txt", bytes_of("lang=en&ready=1")}});
    ASSERT_TRUE(l.player->ok());
    l.step(6);
    EXPECT_EQ(l.player->take(), "settings en 1 false\n");
}

TEST(Avm1Loads, ALoadedMoviesScriptsRunFirstInTheNextFrame) {
    // "holder" is placed before "b", so b's frames run before holder's
    // until the loaded movie moves holder to the front.
    swfbuild::MovieBuilder m(8);
    m.stage(40, 40).frame_rate(24);
    swfbuild::TagStream empty;
    empty.show_frame().end();
    m.define_sprite(1, empty);
    swfbuild::TagStream b;
    b.do_action(avm1_clips::script("trace(\"b\");")).show_frame();
    b.do_action(avm1_clips::script("trace(\"b\");")).show_frame().end();
    m.define_sprite(2, b);
    m.place(avm1_clips::place(1, 1, "holder", 0, 0));
    m.place(avm1_clips::place(2, 2, "b", 0, 0));
    m.do_action(avm1_clips::script("holder.loadMovie(\"child.swf\");"));
    m.show_frame().end();
    auto l = local(m.build(), {{"child.swf", tracing_movie("child", 2)}});
    ASSERT_TRUE(l.player->ok());
    l.player->step();
    EXPECT_EQ(l.player->take(), "b\n");
    l.player->step();
    EXPECT_EQ(l.player->take(), "b\n");
    l.step();
    EXPECT_EQ(l.player->take(), "child 1\nb\n");
    l.step();
    EXPECT_EQ(l.player->take(), "child 2\nb\n");
}

TEST(Avm1Loads, LevelTargetsOfGetUrl) {
    swfbuild::MovieBuilder m(8);
    m.stage(40, 40).frame_rate(24);
    // A level's digits must parse; "_level" alone is a window.
    m.do_action(
        block_of("GetUrl \"child.swf\" \"_level2\"\nGetUrl \"child.swf\" \"_levelx\"\n"
                 "GetUrl \"child.swf\" \"_level\"\n"));
    m.show_frame();
    m.do_action(block_of(js_asm("trace(\"level2 \" + _level2._totalframes);") + "GetUrl \"\" \"_level2\"\n"));
    m.show_frame();
    m.do_action(avm1_clips::script("this.stop(); trace(\"level2 after \" + _level2._totalframes);"));
    m.show_frame().end();
    auto r = recorded(m.build());
    r.nav->route("child.swf", {.bytes = tracing_movie("child", 2)});
    ASSERT_TRUE(r.player->ok());
    for (int i = 0; i < 3; ++i) {
        r.player->step();
        r.nav->run();
    }
    const auto& n = r.nav->navigations();
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].target, "_level");
    EXPECT_EQ(requests_of(*r.nav), std::vector<std::string>{"GET child.swf"});
    // The level ran the loaded movie until its empty URL unloaded it.
    EXPECT_EQ(r.player->take(), "child 1\nlevel2 2\nlevel2 after 0\n");
}

TEST(Avm1Loads, WaitForFrameSkipsPastTheFramesThatCanLoad) {
    // The movie is loaded whole, so only the frame numbers past the limits
    // skip; a frame text is read as a number, a fraction as frame 0.
    const std::string code =
        "WaitForFrame 0 2\nPush \"ran 0\"\nTrace\n"
        "WaitForFrame 16001 2\nPush \"skipped 16001\"\nTrace\nPush \"after\"\nTrace\n"
        "Push \"16002\"\nWaitForFrame2 2\nPush \"skipped text\"\nTrace\n"
        "Push \"16002.5\"\nWaitForFrame2 2\nPush \"ran text fraction\"\nTrace\n"
        "Push 16002.5\nWaitForFrame2 2\nPush \"ran fraction\"\nTrace\n"
        "Push -2147483648\nWaitForFrame2 2\nPush \"skipped min\"\nTrace\n"
        "Push 3\nWaitForFrame2 2\nPush \"ran 3\"\nTrace\n"
        "Push \"end\"\nTrace\n";
    ClipPlayer p(one_frame(8, code));
    ASSERT_TRUE(p.ok());
    p.step();
    EXPECT_EQ(p.take(), "ran 0\nafter\nran text fraction\nran fraction\nran 3\nend\n");
}

TEST(Avm1Loads, CallRunsAnotherFramesScriptsWithoutMovingThePlayhead) {
    swfbuild::MovieBuilder m(8);
    m.stage(40, 40).frame_rate(24);
    swfbuild::TagStream kid;
    kid.do_action(avm1_clips::script("this.stop();")).show_frame();
    kid.do_action(avm1_clips::script("trace(\"kid frame 2 \" + this._name);")).show_frame().end();
    m.define_sprite(1, kid);
    m.place(avm1_clips::place(1, 1, "kid", 0, 0));
    m.do_action(block_of(js_asm("this.stop();") +
                         "Push 2\nCall\nPush \"two\"\nCall\nPush \"3\"\nCall\nPush 70000\nCall\n"
                         "Push \"nolabel\"\nCall\nPush \"kid:2\"\nCall\n" +
                         js_asm("trace(\"at \" + this._currentframe + \" \" + kid._currentframe);")));
    m.show_frame();
    m.frame_label("two");
    m.do_action(avm1_clips::script("trace(\"frame 2 \" + this._name);"));
    m.show_frame();
    m.do_action(avm1_clips::script("trace(\"frame 3\");"));
    m.show_frame().end();
    ClipPlayer p(m.build());
    ASSERT_TRUE(p.ok());
    p.step();
    EXPECT_EQ(p.take(), "frame 2 \nframe 2 \nframe 3\nkid frame 2 kid\nat 1 1\n");
}

TEST(Avm1Loads, UpdateAfterEventAsksTheStageForAPicture) {
    ClipPlayer p(one_frame(8, js_asm(R"(
        var l = new Object();
        l.onMouseMove = function () { updateAfterEvent(); trace("moved"); };
        Mouse.addListener(l);
    )")));
    ASSERT_TRUE(p.ok());
    p.step();
    auto asked = [&] {
        bool on = false;
        p.run([&](pennon_core::UpdateContext& ctx) {
            if (auto s = pennon_display::stage_record(ctx)) on = s->update_after_event;
        });
        return on;
    };
    EXPECT_FALSE(asked());
    p.move(20, 30);
    p.tick_between_frames();
    EXPECT_EQ(p.take(), "moved\n");
    EXPECT_TRUE(asked());
    // The next frame is the picture asked for.
    p.step();
    EXPECT_FALSE(asked());
}

}  // namespace

}  // namespace loads_test

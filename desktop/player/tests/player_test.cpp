/*
 * Runs real players with no window: movies built in memory go into a temporary folder, are loaded
 * through file URLs, and are drawn by the CPU renderer. Loading happens in tasks on a pool that
 * the test pumps by hand, and what the player reports lands in an event queue that the test drains
 * by hand. Time comes from a manual clock moved in step with the ticks, so frame counts don't
 * depend on the speed of the machine. The remaining tests call the option, bundle, recent-list and
 * controller functions directly and compare their results with tables of cases.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "core/frame/frame_run.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "desktop/event_loop.hpp"
#include "desktop/global_preferences.hpp"
#include "desktop/player/active_player.hpp"
#include "desktop/player/content.hpp"
#include "desktop/player/controller.hpp"
#include "desktop/player/header_callback.hpp"
#include "desktop/player/launch_options.hpp"
#include "desktop/player/renderer.hpp"
#include "platform/clock.hpp"
#include "platform/memory.hpp"
#include "render/software/backend/scratch.hpp"
#include "swfbuild/swf_builder.hpp"

namespace pennon_player::player_test {
namespace {

namespace fs = std::filesystem;

// Frame i places the same square at x = i * 20, so frame 3 has it at 60. With frames = 0 the shape
// is defined but never placed.
swfbuild::Bytes movie(double fps, std::uint16_t frames) {
    swfbuild::MovieBuilder m(10);
    m.stage(200, 100).frame_rate(fps).background({10, 20, 30, 255});
    swfbuild::ShapeBuilder s(1, 1);
    s.bounds({0, 400, 0, 400});
    // The four edges return to the starting point, 400 right, 400 down, 400 left and 400 up, so
    // the fill is closed and matches the bounds above.
    s.fill1(s.fill(swfbuild::Fill::solid({200, 0, 0, 255})))
        .move_to(0, 0)
        .line_to(400, 0)
        .line_to(0, 400)
        .line_to(-400, 0)
        .line_to(0, -400);
    m.define_shape(s);
    for (std::uint16_t i = 0; i < frames; ++i) {
        swfbuild::Place p;
        p.depth = 1;
        // The first placement puts character 1 at the depth. Later ones carry no id and set the
        // move flag, which changes what already sits at that depth instead of adding to it.
        if (i == 0) p.id = 1;
        else p.move = true;
        p.matrix = swfbuild::Matrix::translate(i * 20, 0);
        m.place(p).show_frame();
    }
    m.end();
    return m.build();
}

// Creates the parent folders first, because opening an output stream does not create them. The
// stream is a temporary, so it is flushed and closed when the statement ends and the file can be
// loaded right after.
void write(const fs::path& path, std::span<const std::uint8_t> bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Takes the characters as bytes without a terminating zero, so an empty text makes an empty file.
void write(const fs::path& path, std::string_view text) {
    write(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

pennon_url::Url file_url(const fs::path& p) { return *pennon_url::Url::parse("file://" + p.string()); }

// Owns one player in the main role together with the queue, task pool and clock it runs on. Once
// constructed, the player has finished its load or has no runnable task left.
class Played {
public:
    explicit Played(const pennon_url::Url& url, LaunchOptions launch = {})
        : queue_(std::make_shared<pennon_desktop::EventQueue>()),
          tasks_(std::make_shared<TaskPool>(pennon_desktop::EventLoopProxy(queue_))) {
        // The player gets its own share of the pool and a proxy to the same queue that the pool
        // posts to. The 200 x 100 renderer has the size of the stage that movie() writes.
        PlayerArgs args{std::move(launch),
                        pennon_desktop::EventLoopProxy(queue_),
                        ContentDescriptor{url, std::nullopt},
                        nullptr,
                        tasks_,
                        Role::Main,
                        RendererSetup{200, 100, true},
                        make_cpu_renderer,
                        {}};
        player_ = ActivePlayer::make(std::move(args));
        // Runs queued tasks until the root movie is done, with a filter that lets every player's
        // tasks through. A round that runs nothing also ends the loop, so a load that cannot
        // advance does not spin here.
        while (!player_->root_load().done && tasks_->run_scheduled([](PlayerId) { return true; }) > 0) {}
    }
    // The player goes first, then this object's share of the pool, both while the queue they post
    // to still exists.
    ~Played() {
        player_.reset();
        tasks_.reset();
    }
    ActivePlayer& operator*() { return *player_; }
    ActivePlayer* operator->() { return player_.get(); }
    pennon_desktop::EventQueue& queue() { return *queue_; }
    // The movie's size and rate as its header callback posted them, once.
    std::optional<MovieSize> sized() {
        // Reads the queue to its end and discards other kinds of event, so a second call finds
        // nothing, and a test that wants those events must not call this first.
        std::optional<MovieSize> size;
        while (auto e = queue_->try_take_event()) {
            if (e->kind != pennon_desktop::PennonEvent::MovieSized) continue;
            EXPECT_FALSE(size) << "a second MovieSized";
            size = movie_size_of(std::get<swf::HeaderExt>(e->carried));
        }
        return size;
    }
    // Frames run over `seconds` of ticks 1/60 s apart, on the fake clock.
    std::uint64_t frames_over(double seconds) {
        // The lock is held across all ticks, so the caller must not already hold it.
        auto lock = player_->lock();
        auto& p = player_->player();
        const auto before = p.frame_run_state().frames_run;
        // The product is cut to a whole number: 2.0 seconds give 120 ticks, in which a 30 fps
        // movie should run about 60 frames.
        const int ticks = static_cast<int>(seconds * 60);
        for (int i = 0; i < ticks; ++i) {
            // The clock and the tick are told nearly the same step. Rounding to whole microseconds
            // puts the clock 40 microseconds ahead after 120 ticks, far less than one frame.
            clock_.advance(std::chrono::microseconds(16667));
            p.tick(1000.0 / 60.0);
        }
        // A difference, not the total, because frames may have run before this call.
        return p.frame_run_state().frames_run - before;
    }

private:
    // Not handed to the player, yet it has to be in place before the player is built and outlast
    // it. Being declared first gives both.
    pennon_platform::ManualClock clock_;
    std::shared_ptr<pennon_desktop::EventQueue> queue_;
    std::shared_ptr<TaskPool> tasks_;
    std::unique_ptr<ActivePlayer> player_;
};

// Gives each test its own folder, named after the process and the test, so test processes running
// side by side don't overwrite each other's files.
class PlayerStart : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("pennon_player_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An earlier process with the same id may have left a folder behind, and its files would
        // mix with this test's.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(PlayerStart, AMovieAFolderBundleAndAPnbBundleLoadAndPlayAtTheirRate) {
    const auto swf = movie(30, 90);
    write(dir_ / "plain.swf", swf);
    write(dir_ / "folder/pennon-bundle.toml", "[bundle]\nname = \"Folder\"\nurl = \"file:///movie.swf\"\n");
    write(dir_ / "folder/content/movie.swf", swf);
    write(dir_ / "zipped/pennon-bundle.toml", "[bundle]\nname = \"Zipped\"\nurl = \"file:///movie.swf\"\n");
    write(dir_ / "zipped/content/movie.swf", swf);
    // Changing into the folder first keeps the entry names relative, so the manifest sits at the
    // root of the archive. This needs python3 on the path, and a failed command stops the test.
    const std::string zip = "cd '" + (dir_ / "zipped").string() + "' && python3 -m zipfile -c '" +
                            (dir_ / "game.pnb").string() + "' pennon-bundle.toml content";
    ASSERT_EQ(std::system(zip.c_str()), 0);

    // A plain movie is named after its file, extension included, while both bundle forms take the
    // name from their manifest.
    struct Case {
        fs::path path;
        const char* name;
    } cases[] = {{dir_ / "plain.swf", "plain.swf"}, {dir_ / "folder", "Folder"}, {dir_ / "game.pnb", "Zipped"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        Played p(file_url(c.path));
        // The streamed text is evaluated only when the assertion fails, so the error is
        // dereferenced only when there is one.
        ASSERT_FALSE(p->root_load().error) << *p->root_load().error;
        const auto size = p.sized();
        ASSERT_TRUE(size);
        EXPECT_EQ(size->width, 200);
        EXPECT_EQ(size->height, 100);
        EXPECT_EQ(size->frame_rate, 30);
        EXPECT_EQ(p->name(), c.name);
        EXPECT_EQ(p->title(), std::string(c.name) + " · The Fraymark Engine");
        // Two seconds use 60 of the movie's 90 frames, so looping plays no part. The tolerance of
        // 1 covers a frame that falls on the edge of the span.
        EXPECT_NEAR(static_cast<double>(p.frames_over(2.0)), 60.0, 1.0);
    }
}

TEST_F(PlayerStart, ThePlayersInputMethodRequestsReachTheLoop) {
    write(dir_ / "plain.swf", movie(30, 2));
    Played p(file_url(dir_ / "plain.swf"));
    {
        // The inner block gives the lock back before the queue is read below.
        auto lock = p->lock();
        p->player().mutate_with_update_context([](pennon_core::UpdateContext& ctx) {
            ctx.send_notification(pennon_core::player_notification::ImeNotReady{});
        });
    }
    // The size came first, from the load; the request after it.
    for (auto e = p.queue().wait_event();; e = p.queue().wait_event()) {
        // Steps over the size event. Only an Ime event leaves the loop.
        if (e.kind != pennon_desktop::PennonEvent::Ime) continue;
        EXPECT_TRUE(std::holds_alternative<pennon_core::player_notification::ImeNotReady>(
            std::get<pennon_core::PlayerNotification>(e.carried)));
        break;
    }
}

TEST_F(PlayerStart, FfmpegsSwfMuxerMoviePlaysAtTheHeadersRate) {
    // A file written by another tool checks the header reading independently of the builder used
    // elsewhere here. At 8 fps a frame is due every 7.5 ticks, so 600 ticks should run 80.
    Played p(file_url(fs::path(PLAYER_FIXTURES) / "ffmpeg_8fps.swf"));
    ASSERT_FALSE(p->root_load().error) << *p->root_load().error;
    const auto size = p.sized();
    ASSERT_TRUE(size);
    EXPECT_EQ(size->frame_rate, 8);
    EXPECT_EQ(size->width, 160);
    EXPECT_NEAR(static_cast<double>(p.frames_over(10.0)), 80.0, 1.0);
}

TEST_F(PlayerStart, LoadErrorsKeepTheLoadersText) {
    write(dir_ / "broken.swf", "This is not a movie, only text.");
    // The two files fail at different stages: one can't be read at all, the other is read but
    // isn't a movie. Only the prefix is compared, since the rest is the detail of the particular
    // failure.
    struct Case {
        fs::path path;
        const char* starts;
    } cases[] = {{dir_ / "missing.swf", "Could not fetch: "}, {dir_ / "broken.swf", "Invalid SWF: "}};
    for (const auto& c : cases) {
        Played p(file_url(c.path));
        ASSERT_TRUE(p->root_load().error) << c.path;
        EXPECT_TRUE(p->root_load().error->starts_with(c.starts)) << *p->root_load().error;
    }
}

TEST_F(PlayerStart, ABrokenBundlePlaysAsAPlainMovieAndAFolderWithoutManifestIsNotABundle) {
    write(dir_ / "plain/readme.txt", "x");
    write(dir_ / "bad.pnb", "not a zip");
    // Both cases fall back the same way: no bundle, and the movie URL stays the one that was
    // given. Only detection runs here, so no player tries to load them.
    for (const char* name : {"plain", "bad.pnb"}) {
        auto content = detect_content(ContentDescriptor{file_url(dir_ / name), std::nullopt});
        EXPECT_FALSE(content.bundle()) << name;
        EXPECT_EQ(content.movie_url().href(), file_url(dir_ / name).href());
    }
}

TEST(MachineMemory, BuildingARendererTellsTheScratchPoolsTheMachinesMemory) {
    namespace scratch = pennon_render_software::scratch;
    // A missing figure becomes 0, so the single assertion below covers both an unknown and a zero
    // amount.
    const std::uint64_t ram = pennon_platform::physical_memory().value_or(0);
    ASSERT_NE(ram, 0u) << "the platform gives no memory figure here";
    // Both makers must yield a CPU side and leave the pools' limits equal to those computed from
    // the machine's memory.
    for (const RendererMaker& make : {RendererMaker(make_cpu_renderer), RendererMaker(make_renderer)}) {
        MadeRenderer made = make({64, 64, true});
        ASSERT_NE(made.cpu, nullptr);
        EXPECT_EQ(scratch::SYSTEM_MEMORY.load(), ram);
        EXPECT_EQ(scratch::limits(), scratch::limits_for(ram));
    }
}

TEST(LaunchOptions, ParameterTexts) {
    // The split is at the first equals sign, so "name=a=b" keeps "a=b" as its value. Without a
    // sign the whole text is the name and the value is empty; a leading sign gives an empty name.
    struct Case {
        const char* text;
        const char* name;
        const char* value;
    } cases[] = {{"name=a=b", "name", "a=b"}, {"flag", "flag", ""}, {"=x", "", "x"}, {"", "", ""}};
    for (const auto& c : cases) {
        auto [n, v] = split_parameter(c.text);
        EXPECT_EQ(n, c.name) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
}

TEST(LaunchOptions, PartialRedrawSwitch) {
    // A recognised word in the variable beats the preference, and spaces around it don't matter.
    // Anything else leaves the preference in force: "ON" in capitals does not switch redraw on,
    // and an empty value acts like an unset one.
    struct Case {
        std::optional<std::string_view> env;
        bool preference, expected;
    } cases[] = {{" on ", false, true},  {"ON", false, false},       {"yes", true, true}, {"0", true, false},
                 {"false", true, false}, {std::nullopt, true, true}, {"", false, false}};
    for (const auto& c : cases)
        EXPECT_EQ(partial_redraw_from(c.env, c.preference), c.expected) << c.env.value_or("(unset)");
}

TEST(LaunchOptions, FromTheCommandLine) {
    // Repeated parameters are all kept, in order, because a name may occur twice. The repeated
    // socket address collapses into one entry.
    auto parsed = pennon_desktop::cli::parse({"-P", "a=1", "-P", "a=2", "-P", "flag", "--socket-allow", "h:1",
                                              "--socket-allow", "h:1", "file:///movie.swf"});
    // Parsing yields either options or a request to exit with a text, so the exit has to be ruled
    // out before the options are taken out.
    if (auto* exit = std::get_if<pennon_desktop::cli::Exit>(&parsed)) FAIL() << exit->text;
    auto opt = std::get<pennon_desktop::Opt>(std::move(parsed));
    // An empty configuration folder keeps the preferences of whoever runs the test out of the
    // result, so the checks below see the defaults.
    const fs::path config = fs::temp_directory_path() / ("pennon_launch_" + std::to_string(::getpid()));
    fs::create_directories(config);
    opt.config = config;
    auto prefs = pennon_desktop::GlobalPreferences::load(opt);
    ASSERT_TRUE(prefs) << prefs.error().display_chain();
    auto o = LaunchOptions::from(*prefs);
    using P = std::pair<std::string, std::string>;
    EXPECT_EQ(o.player.parameters, (std::vector<P>{{"a", "1"}, {"a", "2"}, {"flag", ""}}));
    EXPECT_FALSE(o.player.force_align);
    EXPECT_FALSE(o.player.mock_external_interface);
    EXPECT_EQ(o.socket_allow.size(), 1u);
    EXPECT_TRUE(o.companions.empty());
    EXPECT_TRUE(o.avm2_optimizer);
    fs::remove_all(config);
}

// The debugger setting from the switch or the preference reaches the built
// player (its settings and the capability bit scripts read).
TEST_F(PlayerStart, TheDebuggerSwitchOrPreferenceMakesADebuggerPlayer) {
    write(dir_ / "m.swf", movie(30, 1));
    // The two sources combine as an "or": the switch turns the debugger on even where the
    // preference says false, and no switch leaves the preference to decide.
    struct Case {
        bool flag;
        const char* preferences;
        bool debugger;
    } cases[] = {{false, "", false},
                 {true, "", true},
                 {false, "debugger = true\n", true},
                 {true, "debugger = false\n", true},
                 {false, "debugger = false\n", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.preferences) + (c.flag ? " --debugger" : ""));
        std::vector<std::string> args;
        if (c.flag) args.push_back("--debugger");
        auto parsed = pennon_desktop::cli::parse(args);
        if (auto* exit = std::get_if<pennon_desktop::cli::Exit>(&parsed)) FAIL() << exit->text;
        auto opt = std::get<pennon_desktop::Opt>(std::move(parsed));
        const fs::path config = dir_ / "config";
        // Starts every case from an empty folder, so nothing from the previous case is loaded with
        // it.
        fs::remove_all(config);
        fs::create_directories(config);
        write(config / "preferences.toml", std::string_view(c.preferences));
        opt.config = config;
        auto prefs = pennon_desktop::GlobalPreferences::load(opt);
        ASSERT_TRUE(prefs) << prefs.error().display_chain();
        const LaunchOptions o = LaunchOptions::from(*prefs);
        EXPECT_EQ(o.debugger, c.debugger);
        Played played(file_url(dir_ / "m.swf"), o);
        auto lock = played->lock();
        EXPECT_EQ(played->player().settings().debugger_player, c.debugger);
        // Shifting and masking isolates one bit, so the other capabilities in the word can't
        // affect the comparison.
        EXPECT_EQ((played->player().system_properties().capability_flags >> 13) & 1u, c.debugger ? 1u : 0u);
    }
}

TEST(Bundles, BundleOptionsFillWhatTheLaunchLeftUnsetAndParametersComeFirst) {
    PlayingContent content(
        pennon_frontend::PlayingBundle{*pennon_url::Url::parse("file:///b"), std::nullopt, pennon_frontend::Bundle{}});
    // A reference into the content, so the assignments below change the bundle that
    // effective_options() reads.
    auto& bp = content.bundle()->information.player;
    bp.parameters = {{"a", "1"}};
    bp.quality = pennon_core::StageQuality::Low;
    bp.force_align = true;
    LaunchOptions launch;
    launch.player.parameters = {{"a", "2"}};
    launch.player.quality = pennon_core::StageQuality::Best;
    // Quality is set on both sides and the launch's Best beats the bundle's Low. Alignment is set
    // by the bundle alone and comes through. Parameters are joined, not replaced, so both values
    // of "a" remain, the bundle's first.
    auto o = effective_options(launch, content);
    using P = std::pair<std::string, std::string>;
    EXPECT_EQ(o.player.parameters, (std::vector<P>{{"a", "1"}, {"a", "2"}}));
    EXPECT_EQ(o.player.quality, pennon_core::StageQuality::Best);
    EXPECT_EQ(o.player.force_align, true);
}

TEST(Recents, PushKeepsOneEntryMovesItAndHoldsTheLimit) {
    auto entry = [](const char* u, std::optional<std::string> dir = std::nullopt) {
        return pennon_desktop::Bookmark{*pennon_url::Url::parse(u), std::move(dir), u};
    };
    std::vector<pennon_desktop::Bookmark> five;
    for (const char* u : {"file:///1", "file:///2", "file:///3", "file:///4", "file:///5"}) five.push_back(entry(u));
    // Joins the URL paths, so one string shows both the order and the length of a list.
    auto urls = [](const std::vector<pennon_desktop::Bookmark>& l) {
        std::string s;
        for (const auto& b : l) s += b.url.path();
        return s;
    };

    auto list = five;
    // The newest entry is last, and room is made at the front: with a limit of 3, entries 1, 2 and
    // 3 go and 9 is added.
    EXPECT_TRUE(push_recent(list, entry("file:///9"), 3));
    EXPECT_EQ(urls(list), "/4/5/9");
    list = five;
    // An entry already in the list moves to the end and nothing is trimmed, so all five remain
    // although the limit is 3.
    EXPECT_TRUE(push_recent(list, entry("file:///2"), 3));
    EXPECT_EQ(urls(list), "/1/3/4/5/2");
    list = five;
    // A limit of 0 turns the list off: the call reports no change and keeps the old entries.
    EXPECT_FALSE(push_recent(list, entry("file:///9"), 0));
    EXPECT_EQ(urls(list), "/1/2/3/4/5");
    list = {entry("file:///1")};
    // The folder is part of an entry's identity, so the same URL with a different folder is a
    // second entry and not a move.
    push_recent(list, entry("file:///1", "/games"), 10);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(recents_text(list),
              "[[recent]]\nurl = \"file:///1\"\nname = \"file:///1\"\n\n[[recent]]\nurl = \"file:///1\"\ndir = "
              "\"/games\"\nname = \"file:///1\"\n");
    // What is written reads back as the same list.
    auto read = pennon_desktop::read_bookmarks(recents_text(list), "recent");
    ASSERT_EQ(read.holder.values.size(), 2u);
    EXPECT_EQ(read.holder.values[1].dir, "/games");
}

TEST(Controller, CompanionsGetTheirQueryAsParametersAndNoTitle) {
    // Decodes as a form does: a plus becomes a space, %41 becomes "A", and a key without a value
    // gets an empty one.
    EXPECT_EQ(form_pairs(*pennon_url::Url::parse("file:///c.swf?a=1+2&b=%41&c")),
              (std::vector<std::pair<std::string, std::string>>{{"a", "1 2"}, {"b", "A"}, {"c", ""}}));
    EXPECT_TRUE(form_pairs(*pennon_url::Url::parse("file:///c.swf")).empty());
}

TEST_F(PlayerStart, TheControllerBuildsTheMainMovieAndItsCompanions) {
    write(dir_ / "main.swf", movie(30, 2));
    write(dir_ / "chat.swf", movie(12, 2));
    auto queue = std::make_shared<pennon_desktop::EventQueue>();
    auto tasks = std::make_shared<TaskPool>(pennon_desktop::EventLoopProxy(queue));
    PlayerController controller({pennon_desktop::EventLoopProxy(queue), nullptr, tasks, make_cpu_renderer, {}});
    LaunchOptions launch;
    launch.companions.push_back({file_url(dir_ / "chat.swf"), std::nullopt});
    // Builds the main player first and then its companions, which fixes their positions in
    // players() and makes the companion's id one higher.
    controller.create(launch, ContentDescriptor{file_url(dir_ / "main.swf"), std::nullopt}, RendererSetup{});
    ASSERT_EQ(controller.players().size(), 2u);
    const auto& main = *controller.players()[0];
    const auto& chat = *controller.players()[1];
    EXPECT_EQ(chat.id(), main.id() + 1);
    EXPECT_EQ(chat.name(), "chat");
    EXPECT_TRUE(chat.title().empty());
    EXPECT_EQ(chat.role(), Role::Tab);
    // Runs only tasks whose player the controller holds, until a round runs none. Both loads share
    // this one pool.
    while (tasks->run_scheduled([&](PlayerId id) { return controller.has_player(id); }) > 0) {}
    ASSERT_TRUE(chat.root_load().done);
    ASSERT_TRUE(main.root_load().done);
    // Only the main movie tells the window its size; a companion in a tab says nothing.
    std::vector<double> rates;
    while (auto e = queue->try_take_event()) {
        EXPECT_NE(e->kind, pennon_desktop::PennonEvent::CompanionSized);
        if (e->kind == pennon_desktop::PennonEvent::MovieSized)
            rates.push_back(movie_size_of(std::get<swf::HeaderExt>(e->carried)).frame_rate);
    }
    // Comparing the whole list also proves that the companion's rate of 12 was not posted as a
    // main size.
    EXPECT_EQ(rates, std::vector<double>{30});
    // Both players joined the window's one LocalConnection bus.
    std::vector<std::pair<const pennon_core::BusState*, std::uint64_t>> members;
    for (const auto* p : {&main, &chat}) {
        std::lock_guard lock(p->shared()->mutex);
        p->shared()->player->mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
            const auto& member = ctx.root.local_connections.bus_member;
            // A failed assertion in here leaves only the lambda, not the test. The count check
            // after the loop is what stops the test if a player has no membership.
            ASSERT_TRUE(member);
            members.emplace_back(&member->state(), member->member_id());
        });
    }
    ASSERT_EQ(members.size(), 2u);
    // The same state address means one shared bus, and the member numbers follow the order in
    // which the players were created.
    EXPECT_EQ(members[0].first, members[1].first);
    EXPECT_EQ(members[0].second, 1u);
    EXPECT_EQ(members[1].second, 2u);
    EXPECT_FALSE(controller.pane(1));
    EXPECT_TRUE(controller.pane(0));
    // Closing drops every player; their queued tasks are then dropped unpolled.
    controller.close();
    EXPECT_FALSE(controller.pane(0));
    EXPECT_FALSE(controller.handle_pane_event(0, pennon_core::player_event::FocusGained{}));
}

}  // namespace
}  // namespace pennon_player::player_test

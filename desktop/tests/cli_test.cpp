/*
 * Tests the command line at two levels. Exit status, output streams and full error texts are
 * checked on the real executable, which run_pennon starts as a child process; accepted options and
 * the single value parsers are checked in this process through the cli functions. The texts are
 * compared literally, so a change of wording, of an option's name or of a list of possible values
 * has to be made here too.
 */
#include "desktop/cli.hpp"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>

namespace pennon_desktop::cli_test {
namespace {

namespace fs = std::filesystem;

// Callers that expect success use std::get<Opt>, which throws and so fails the test when the
// parser answers with an Exit.
std::variant<Opt, cli::Exit> parse(std::vector<std::string> args) {
    return cli::parse(cli::drop_psn_arguments(std::move(args)));
}

struct Outcome {
    // The exit status, or -1 when the process didn't exit by itself, for instance when a signal
    // ended it.
    int status;
    std::string out, err;
};

// The real executable, its output read from pipes until it ends.
Outcome run_pennon(std::vector<std::string> args) {
    int out[2], err[2];
    // Close-on-exec keeps the pipe's own descriptors out of the child; the copies that dup2 makes
    // as 1 and 2 don't carry the flag and stay open there.
    EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // Inserted before the pointers are collected: argv points into the strings of args, which must
    // not move or change until the spawn.
    args.insert(args.begin(), PENNON_EXECUTABLE);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    EXPECT_EQ(posix_spawn(&pid, PENNON_EXECUTABLE, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    // Reads until no write end is open any more. That is why the parent closes its own two first;
    // with them open, read would wait forever after the child's end.
    auto drain = [](int fd) {
        std::string s;
        char buf[4096];
        for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) s.append(buf, static_cast<std::size_t>(n));
        ::close(fd);
        return s;
    };
    Outcome r;
    r.out = drain(out[0]);
    r.err = drain(err[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(Cli, RefusedCommandLinesExitWith2AndSayWhy) {
    // Each pair holds the arguments and a piece of the expected error. Some show how arguments are
    // split: "-psn" alone is read as -p with the value "sn", and "-1" after a space is not taken
    // as a value, while "-m=-1" reaches the duration check. Two names that are no files fail on
    // the path before the faulty --fullscreen is reported, whereas two valid addresses fail on the
    // second one.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--max-render-rate", "75"},
         "invalid value '75' for '--max-render-rate <MAX_RENDER_RATE>'\n  [possible values: display, 60, 120, 144, "
         "240]"},
        {{"--player-version", "256"},
         "invalid value '256' for '--player-version <PLAYER_VERSION>': 256 is not in 0..=255"},
        {{"--cookie", "a", "--cookie", "b"}, "the argument '--cookie <COOKIE>' cannot be used multiple times"},
        {{"--volume", "-1"}, "a value is required for '--volume <VOLUME>' but none was supplied"},
        {{"--align", "TL"}, "invalid value 'TL' for '--align <ALIGN>': Invalid stage alignment"},
        {{"-B", "start"},
         "invalid value 'start' for '--gamepad-button <GAMEPAD BUTTON>=<KEY NAME>': invalid <gamepad button>=<key "
         "name>: no `=` found in `start`"},
        {{"-B", "a=b=c"},
         "invalid value 'a=b=c' for '--gamepad-button <GAMEPAD BUTTON>=<KEY NAME>': Could not parse <gamepad button>: "
         "invalid variant: a\n  The possible values are: south, east, north, west, left-trigger, left-trigger2, "
         "right-trigger, right-trigger2, select, start, d-pad-up, d-pad-down, d-pad-left, d-pad-right"},
        {{"-psn"}, "invalid value 'sn' for '--power <POWER>'\n  [possible values: low, high]"},
        {{"--graphics", "METAL"},
         "invalid value 'METAL' for '--graphics <GRAPHICS>'\n  [possible values: default, vulkan, metal, dx12, gl]"},
        {{"--nope"}, "unexpected argument '--nope' found"},
        {{"a.swf", "b.swf", "--fullscreen=1"}, "Input path is not a file and could not be parsed as a URL."},
        {{"--fullscreen=1"}, "unexpected value '1' for '--fullscreen' found; no more were expected"},
        {{"https://a.org/x.swf", "https://a.org/y.swf"}, "unexpected argument 'https://a.org/y.swf' found"},
        {{"--title", "\xff"}, "invalid UTF-8 was detected in one or more arguments"},
        {{"--title=\xc0\xaf"}, "invalid UTF-8 was detected in one or more arguments"},   // overlong "/"
        {{"a\xed\xa0\x80.swf"}, "invalid UTF-8 was detected in one or more arguments"},  // a surrogate
        {{"-m", "-1"},
         "a value is required for '--max-execution-duration <MAX_EXECUTION_DURATION>' but none was supplied"},
        {{"-m=-1"},
         "invalid value '-1' for '--max-execution-duration <MAX_EXECUTION_DURATION>': a duration can't be negative"},
    };
    for (const auto& [args, message] : cases) {
        Outcome r = run_pennon(args);
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_TRUE(r.err.starts_with("error: ")) << r.err;
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("\n\nUsage: Pennon [OPTIONS] [FILE]\n"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("For more information, try '--help'."), std::string::npos) << r.err;
        // Errors go to the error stream alone, so a caller that reads standard output gets nothing
        // from a refused command line.
        EXPECT_TRUE(r.out.empty());
    }
}

TEST(Cli, HelpAndVersionExit0) {
    Outcome version = run_pennon({"--version"});
    EXPECT_EQ(version.status, 0);
    // Only the beginning is compared; what stands in the brackets is left open.
    EXPECT_TRUE(version.out.starts_with("Pennon 0.7.1-local (")) << version.out;
    for (const char* flag : {"-h", "--help"}) {
        Outcome help = run_pennon({flag});
        EXPECT_EQ(help.status, 0);
        EXPECT_NE(help.out.find("--max-render-rate <MAX_RENDER_RATE>"), std::string::npos);
        EXPECT_NE(help.out.find("-B, --gamepad-button <GAMEPAD BUTTON>=<KEY NAME>"), std::string::npos);
        // The option works all the same: AcceptedCommandLines passes --gamemode and reads its
        // value back.
        EXPECT_EQ(help.out.find("--gamemode"), std::string::npos) << "hidden";
    }
    // The explanations of single values are looked for in the long help only, not in that of -h.
    EXPECT_NE(run_pennon({"--help"}).out.find("- high8x8-linear: 8x anti-aliasing done in linear sRGB space"),
              std::string::npos);
}

TEST(Cli, AcceptedCommandLines) {
    // An empty command line is valid and shows the defaults.
    auto opt = std::get<Opt>(parse({}));
    EXPECT_FALSE(opt.movie);
    EXPECT_FALSE(opt.fullscreen);
    EXPECT_TRUE(opt.parameters.empty());
    EXPECT_EQ(opt.filesystem_access_mode, FilesystemAccessMode::Ask);
    EXPECT_EQ(opt.config, cli::default_folders()->config);
    EXPECT_TRUE(opt.config.string().ends_with("pennon"));

    // One long command line mixes the ways to write options: a value attached to its letter, after
    // a space or after "=", and options given several times.
    opt = std::get<Opt>(parse({"-Pa=1",
                               "-P",
                               "b",
                               "--companion",
                               "https://x.org/1.swf",
                               "--companion",
                               "https://x.org/2.swf",
                               "--companion",
                               "https://x.org/3.swf",
                               "--companion-beside",
                               "--gamemode",
                               "on",
                               "--graphics",
                               "metal",
                               "--max-render-rate",
                               "144",
                               "--player-version",
                               "0",
                               "-m",
                               "2.5",
                               "-a",
                               "center",
                               "--volume=-1",
                               "-B",
                               "D-PAD-UP=Up",
                               "-B",
                               "start=key9",
                               "-psn_0_123",
                               "--config",
                               "/tmp/c"}));
    // Both spellings, "-Pa=1" and "-P b", land in one list in the order given, and a parameter
    // needs no "=".
    EXPECT_EQ(opt.parameters, (std::vector<std::string>{"a=1", "b"}));
    ASSERT_EQ(opt.companions.size(), 3u);
    EXPECT_EQ(opt.companions[2].href(), "https://x.org/3.swf");
    EXPECT_TRUE(opt.companion_beside);
    EXPECT_EQ(opt.gamemode, GameModePreference::On);
    EXPECT_EQ(opt.graphics, GraphicsBackend::Metal);
    EXPECT_EQ(opt.max_render_rate, MaxRenderRate::Hz144);
    // Zero is the lowest version accepted and must not be mistaken for an option that wasn't
    // given.
    EXPECT_EQ(opt.player_version, 0);
    EXPECT_EQ(opt.max_execution_duration, std::chrono::milliseconds(2500));
    // "center" sets no alignment bit, so it equals a default-made StageAlign.
    EXPECT_EQ(opt.align, cli::StageAlign{});
    // A negative volume gets through when it is joined with "="; after a space the same "-1" is
    // refused, as the cases above show.
    EXPECT_EQ(opt.volume, -1.0f);
    ASSERT_EQ(opt.gamepad_button.size(), 2u);
    // Button and key names match in any letter case: "D-PAD-UP=Up" is accepted.
    EXPECT_EQ(opt.gamepad_button[0], std::pair(cli::GamepadButton::DPadUp, cli::KeyCode{38}));
    EXPECT_EQ(opt.gamepad_button[1], std::pair(cli::GamepadButton::Start, cli::KeyCode{57}));
    EXPECT_EQ(opt.config, "/tmp/c");
    // "-psn_0_123" was dropped before parsing, so it became neither a movie nor a value of -p.
    EXPECT_FALSE(opt.movie);
}

TEST(Cli, TheMovieArgument) {
    // The spaces make the percent-encoding visible. mkdtemp writes the final name into this array,
    // so it can't be a string literal.
    char pattern[] = "/tmp/pennon cli XXXXXX";
    fs::path dir = ::mkdtemp(pattern);
    std::ofstream(dir / "my movie.swf") << "FWS";
    std::string encoded = dir.string();
    // Encodes spaces only, which is enough for this folder's name. The loop ends because "%20"
    // brings in no new space.
    for (std::size_t at; (at = encoded.find(' ')) != std::string::npos;) encoded.replace(at, 1, "%20");
    struct Case {
        std::string text;
        std::string url;  // empty: refused
    };
    // Plain paths must exist, and a folder will do as well as a file. A file address is taken
    // without a look at the disk, while data: and about: addresses are refused with the same
    // message as a missing file.
    const Case cases[] = {
        {(dir / "my movie.swf").string(), "file://" + encoded + "/my%20movie.swf"},
        {dir.string(), "file://" + encoded},
        {"https://example.org/a b.swf?x=1", "https://example.org/a%20b.swf?x=1"},
        {"file:///no/such/file.swf", "file:///no/such/file.swf"},
        {"data:application/x-shockwave-flash,abc", ""},
        {"about:blank", ""},
        {"no-such-file.swf", ""},
    };
    for (const auto& c : cases) {
        auto url = cli::parse_movie_file_or_url(c.text);
        if (c.url.empty()) {
            // ASSERT rather than EXPECT: the next line reads the error, which exists only if the
            // parse failed.
            ASSERT_FALSE(url) << c.text;
            EXPECT_EQ(url.error().message(), "Input path is not a file and could not be parsed as a URL.");
        } else {
            ASSERT_TRUE(url) << c.text;
            EXPECT_EQ(url->href(), c.url);
        }
    }
    auto dropped = std::get<Opt>(parse({"-psn_0_123"}));
    EXPECT_FALSE(dropped.movie);
    fs::remove_all(dir);
}

TEST(Cli, ValueParsers) {
    // The sides are separate bits that add up: right is 8 and bottom_right is 10, so bottom adds
    // 2.
    for (auto [text, bits] : {std::pair{"top_left", 5}, {"center", 0}, {"bottom_right", 10}, {"right", 8}})
        EXPECT_EQ(cli::parse_align(text)->bits, bits) << text;
    // Names must match exactly, with an underscore and in lower case, unlike the gamepad and key
    // names below.
    for (auto text : {"TL", "Top", "top-left", ""})
        EXPECT_EQ(cli::parse_align(text).error().message(), "Invalid stage alignment");

    // Seconds may have a fraction or an exponent: "2.5" gives 2500 ms and "1e1" gives 10000 ms.
    for (auto [text, ms] : {std::pair{"15", 15000}, {"2.5", 2500}, {"1e1", 10000}})
        EXPECT_EQ(*cli::parse_duration_seconds(text), std::chrono::milliseconds(ms)) << text;
    // Besides text that is no number, this refuses numbers that make no usable duration: negative,
    // not finite, or far too large for a count of milliseconds.
    for (auto text : {"abc", "", "-1", "nan", "inf", "1e300"}) EXPECT_FALSE(cli::parse_duration_seconds(text)) << text;

    // Fixes the size of the table, so a key name added or lost by accident shows up here.
    EXPECT_EQ(cli::named_key_codes().size(), 115u);
    // An empty key name gives the error text with nothing where the name would stand; the checks
    // below build on that text.
    auto keys_error = cli::parse_gamepad_button("start=");
    ASSERT_FALSE(keys_error);
    EXPECT_TRUE(keys_error.error().message().starts_with(
        "Could not parse <key name>: invalid variant: \n  The possible values are: unknown, mouse-left,"));
    EXPECT_TRUE(keys_error.error().message().ends_with("r-bracket, apostrophe"));
    // The words before the name, up to and including "invalid variant: ", are 45 characters long,
    // so the unknown name is inserted at 45 to form the expected message.
    EXPECT_EQ(cli::parse_gamepad_button("start=nonexistent").error().message(),
              std::string(keys_error.error().message()).replace(45, 0, "nonexistent"));
    // Only the first "=" divides button from key; the rest, "b=c", is looked up as one key name.
    EXPECT_TRUE(cli::parse_gamepad_button("start=b=c")
                    .error()
                    .message()
                    .starts_with("Could not parse <key name>: invalid variant: b=c\n"));
    // Spaces aren't trimmed, so " start" is not the button "start".
    EXPECT_FALSE(cli::parse_gamepad_button(" start=up"));
    EXPECT_EQ(cli::parse_gamepad_button("select=f24")->second, 135u);
    EXPECT_EQ(cli::parse_gamepad_button("west=APOSTROPHE")->second, 222u);
}

}  // namespace
}  // namespace pennon_desktop::cli_test

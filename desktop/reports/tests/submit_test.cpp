/*
 * Checks the sending of a report: which server addresses are accepted, how an answer becomes an
 * Outcome, the pause between two reports, and that no private text leaves the machine. The answers
 * come from a LoopbackServer, and use_test_endpoint points the whole process at it, so a test that
 * sends must set its own server first. submit takes the time as an argument, which lets the tests
 * pass NOW instead of waiting. The file "last-send" in the report folder is what one call leaves
 * for the next, so tests use fresh folders.
 */
#include "desktop/reports/submit.hpp"
#include "base/switches.hpp"
#include "desktop/reports/chars.hpp"
#include "desktop/reports/send.hpp"
#include "desktop/reports/tests/loopback_server.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <tuple>

namespace pennon_reports::reportnow::submit_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;

struct TempDir {
    fs::path path;
    TempDir() {
        char tmpl[] = "/tmp/pennon_submit_XXXXXX";
        path = ::mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path); }
};

// The folder must exist already, since a stream that fails to open writes nothing and says
// nothing. An empty text still creates or empties the file.
void write_file(const fs::path& p, std::string_view text) { std::ofstream(p, std::ios::binary) << text; }

Report small_report() {
    Report r;
    r.game = "gearsong";
    r.reason = "slow";
    r.app = {"8.1.0", "abc", "linux"};
    r.os = {"Debian", "12", "x86_64"};
    return r;
}

// A fixed "now" for the fake clock.
const Clock::time_point NOW = Clock::time_point(std::chrono::seconds(1'800'000'000));

TEST(Submit, TestEndpointOnlyOnLoopback) {
    for (auto bad : {"http://10.0.0.1:80", "http://192.168.1.2", "https://example.org", "http://127.0.0.1.evil.test",
                     "ftp://127.0.0.1:21", "http://128.0.0.1", "not a url", "http://user@8.8.8.8"})
        EXPECT_FALSE(use_test_endpoint(bad)) << bad;
    // Loopback is the whole 127.x.x.x range, localhost and the IPv6 address ::1.
    for (auto good : {"http://127.0.0.1:1", "http://127.1.2.3:8080/", "http://localhost:9", "http://[::1]:5"})
        EXPECT_TRUE(use_test_endpoint(good)) << good;
    // The last address accepted in the loop stays in force, and its own path is replaced by the
    // service's path.
    EXPECT_EQ(report_address(), "http://[::1]:5/api/crash/ReportNow");
}

TEST(Submit, ServiceOrigins) {
    // Each row holds the address, loopback_only and the expected origin. Scheme, host and port are
    // kept, path and query dropped. Plain http passes only for a loopback host, and loopback_only
    // refuses other hosts even with https.
    const std::tuple<const char*, bool, std::optional<std::string>> cases[] = {
        {"https://reports.example:8443/x?y", false, "https://reports.example:8443"},
        {"https://reports.example", false, "https://reports.example"},
        {"http://reports.example", false, std::nullopt},
        {"http://127.0.0.1:9/a", false, "http://127.0.0.1:9"},
        {"http://localhost", false, "http://localhost"},
        {"https://reports.example", true, std::nullopt},
        {"ftp://127.0.0.1", false, std::nullopt},
        {"not an address", false, std::nullopt},
        {"", false, std::nullopt},
    };
    for (const auto& [in, loopback_only, out] : cases) EXPECT_EQ(service_origin(in, loopback_only), out) << in;
}

// This test program again, in a process of its own with the variable set.
int run_child(const std::string& server, const fs::path& dir) {
    // The new value goes in first and an inherited one is skipped below, so the child never sees
    // the variable twice.
    std::vector<std::string> env{fmt::format("{}={}", REPORT_SERVER_VARIABLE, server),
                                 "PENNON_SUBMIT_CHILD_DIR=" + dir.string()};
    for (char** e = environ; *e; ++e)
        if (!std::string_view(*e).starts_with(REPORT_SERVER_VARIABLE)) env.emplace_back(*e);
    // execve wants an array of pointers ended by a null. The pointers lead into the strings of
    // env, which must not change from here on.
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = "child", filter = "--gtest_filter=SubmitChild.*";
    char* argv[] = {self.data(), filter.data(), nullptr};
    // Looked up before the fork, like the other strings, so that the child calls nothing but
    // execve and _exit.
    const std::string exe = fs::read_symlink("/proc/self/exe").string();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execve(exe.c_str(), argv, envp.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Gives the child's exit code, 127 if the program could not be started, or 128 if a signal
    // ended it; 0 means that no test in it failed.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

TEST(Submit, TheUsersServerVariableChoosesTheServer) {
    testing::LoopbackServer server;
    server.answer({201, "Created", R"({"id":9})"});
    TempDir d;
    // An exit code of 0 is not enough, for a skipped test gives 0 too. The request at the server
    // and the file "sent" prove that the child really sent.
    EXPECT_EQ(run_child(server.base(), d.path), 0);
    auto got = server.received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].request_line, "POST /api/crash/ReportNow HTTP/1.1");
    EXPECT_TRUE(fs::exists(d.path / "sent"));
}

// Run by the test above.
TEST(SubmitChild, SendsToTheChosenServer) {
    const char* dir = pennon::read_switch("PENNON_SUBMIT_CHILD_DIR");
    // In a normal run of the test program the variable is not set, so this test steps aside.
    if (!dir) GTEST_SKIP() << "run by TheUsersServerVariableChoosesTheServer";
    // 17 is the length of the expected text; the port after it differs from run to run.
    EXPECT_EQ(report_address().substr(0, 17), "http://127.0.0.1:");
    Outcome o = submit(fs::path(dir) / "reports", small_report(), {}, "dev", NOW);
    EXPECT_EQ(o, Outcome(Sent{"9"}));
    if (o == Outcome(Sent{"9"})) write_file(fs::path(dir) / "sent", "yes");
}

TEST(Submit, Outcomes) {
    testing::LoopbackServer server;
    ASSERT_TRUE(use_test_endpoint(server.base()));
    struct Case {
        testing::Canned answer;
        Outcome outcome;
        // True if the answer must leave a "last-send" time, which holds back the next report.
        bool pauses;
    };
    const std::string long_text(500, 'p');
    // The id comes from the first usable member: a number turns into text, while an empty string
    // or a boolean is passed over for the next name. A success without readable JSON still counts
    // as sent, with no id. A 400 gives its message, or else its trimmed body cut to 300
    // characters.
    const Case cases[] = {
        {{201, "Created", R"({"ID":77})"}, Sent{"77"}, true},
        {{201, "Created", R"({"id":"","bugID":"B-9"})"}, Sent{"B-9"}, true},
        {{200, "OK", "thanks"}, Sent{}, true},
        {{201, "Created", R"({"id":true,"reportID":"r"})"}, Sent{"r"}, true},
        {{400, "Bad Request", R"({"message":"no game"})"}, Rejected{"no game"}, false},
        {{400, "Bad Request", "  " + long_text + " "}, Rejected{long_text.substr(0, 300)}, false},
        {{400, "Bad Request", ""}, Rejected{""}, false},
        {{429, "Too Many Requests", ""}, Busy{}, false},
        {{500, "Internal Server Error", "oops"}, Failed{"the server answered 500"}, false},
        {{302, "Found", ""}, Failed{"the server answered 302"}, false},
    };
    for (const Case& c : cases) {
        // A new folder for each case: after the first success a shared one would make the next
        // call return TooSoon.
        TempDir d;
        server.answer(c.answer);
        Outcome o = submit(d.path / "reports", small_report(), {}, "dev", NOW);
        EXPECT_EQ(o, c.outcome) << c.answer.status << " " << c.answer.body;
        EXPECT_EQ(read_last_send(d.path / "reports"),
                  c.pauses ? std::optional<std::uint64_t>(1'800'000'000) : std::nullopt);
    }
    auto got = server.received();
    // One request for each case, so neither the 302 nor the 500 led to a second one.
    ASSERT_EQ(got.size(), std::size(cases));
    EXPECT_EQ(got[0].request_line, "POST /api/crash/ReportNow HTTP/1.1");
    EXPECT_NE(got[0].headers.find("User-Agent: OrvexLauncher/8.1.0"), std::string::npos);
    EXPECT_NE(got[0].headers.find("Content-Type: application/json"), std::string::npos);
    // The body is exactly what payload() gives for the same arguments.
    EXPECT_EQ(got[0].body, payload(small_report(), {}, "dev").to_json());
}

TEST(Submit, PauseOnAFakeClock) {
    testing::LoopbackServer server;
    ASSERT_TRUE(use_test_endpoint(server.base()));
    TempDir d;
    fs::create_directories(d.path);
    // The same moment as NOW, in seconds.
    const std::uint64_t n = 1'800'000'000;
    struct Case {
        std::string last_send;
        bool refused;
    };
    // A time up to 180 seconds away on either side refuses; 181 does not, so a stamp from far in
    // the future cannot block sending. A plus sign and blanks around the number are accepted. A
    // minus, a trailing letter, a number too big for 64 bits, a lone sign or an empty file counts
    // as no time at all.
    const Case cases[] = {
        {std::to_string(n - 100), true},
        {std::to_string(n - 180), true},
        {std::to_string(n - 181), false},
        {std::to_string(n + 180), true},
        {std::to_string(n + 181), false},
        {fmt::format(" +{}\n", n - 10), true},
        {fmt::format("-{}", n), false},
        {fmt::format("{}a", n - 10), false},
        {"99999999999999999999999", false},
        {"+", false},
        {"", false},
    };
    std::size_t posts = 0;
    for (const Case& c : cases) {
        write_file(d.path / "last-send", c.last_send);
        if (!c.refused) server.answer({429, "Too Many Requests", ""});  // leaves "last-send" as it is
        Outcome o = submit(d.path, small_report(), {}, "dev", NOW);
        EXPECT_EQ(std::holds_alternative<TooSoon>(o), c.refused) << "'" << c.last_send << "'";
        if (!c.refused) ++posts;
        // received() keeps growing over the loop, so an unchanged count shows that a refused call
        // never reached the server.
        EXPECT_EQ(server.received().size(), posts) << "'" << c.last_send << "'";
    }
    // A sent report starts the pause; 181 seconds later the next one goes.
    fs::remove(d.path / "last-send");
    server.answer({201, "Created", "{}"});
    EXPECT_EQ(submit(d.path, small_report(), {}, "dev", NOW), Outcome(Sent{}));
    // No answer is queued, as no request should come. The refusal must not restart the pause
    // either, or the call one second later would fail.
    EXPECT_EQ(submit(d.path, small_report(), {}, "dev", NOW + 180s), Outcome(TooSoon{}));
    server.answer({201, "Created", "{}"});
    EXPECT_EQ(submit(d.path, small_report(), {}, "dev", NOW + 181s), Outcome(Sent{}));
}

TEST(Submit, NoServerIsAFailure) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so bind picks a free one and getsockname tells which.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);  // a port nobody listens on
    ASSERT_TRUE(use_test_endpoint(fmt::format("http://127.0.0.1:{}", ntohs(a.sin_port))));
    TempDir d;
    Outcome o = submit(d.path, small_report(), {}, "dev", NOW);
    ASSERT_TRUE(std::holds_alternative<Failed>(o));
    EXPECT_FALSE(std::get<Failed>(o).text.empty());
    // A failed attempt leaves no time behind, so the user can try again at once.
    EXPECT_FALSE(read_last_send(d.path));
}

// A log of `size` bytes full of home folders, file URLs and query tokens.
void write_leaky_log(const fs::path& p, std::size_t size) {
    // One block of at least 64 KiB is built and then written over and over, which keeps a log of
    // many megabytes cheap. It mixes Linux, macOS and Windows home folders, file and web addresses
    // with tokens, and a line without a time.
    std::string block;
    for (int i = 0; block.size() < 65536; ++i) {
        block += fmt::format(
            "2024-05-01T10:{:02}:{:02}.123Z  INFO pennon_core::loader: Loaded SWF: "
            "file:///home/leaky/Games/level{}.swf?session=QTOKEN{} ({} bytes)\n",
            (i / 60) % 60, i % 60, i, i, 1000 + i);
        block += fmt::format(
            "2024-05-01T10:{:02}:{:02}.123Z  WARN pennon_render: Couldn't draw with gl: "
            "shader cache /Users/leaky/Library/Caches/x{} failed\n",
            (i / 60) % 60, i % 60, i);
        block += fmt::format(
            "2024-05-01T10:{:02}:{:02}.123Z  INFO avm_trace: fetching "
            "https://cdn.test/data.json?auth=QTOKEN{}#f from C:\\Users\\Leaky\\AppData\\x\n",
            (i / 60) % 60, i % 60, i);
        block += fmt::format(
            "2024-05-01T10:{:02}:{:02}.123Z  INFO pennon_core: Frames go to the GPU for "
            "/home/leaky/.cache/pennon/{}\n",
            (i / 60) % 60, i % 60, i % 7);
        block += "  continuation with /home/leaky/secret and https://x.test/?key=QTOKEN\n";
    }
    std::ofstream out(p, std::ios::binary);
    std::string head = "2024-05-01T09:59:59.000Z  INFO pennon: Using graphics API vulkan at /home/leaky/vk.json\n";
    out << head;
    // The first line counts towards the size and the last write is cut, so the file is exactly
    // `size` bytes, even if that ends it in the middle of a line.
    for (std::size_t written = head.size(); written < size; written += block.size())
        out.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), size - written)));
}

TEST(Submit, BigLogLeaksNothing) {
    TempDir d;
    write_leaky_log(d.path / "game.log", 64u << 20);
    ASSERT_EQ(fs::file_size(d.path / "game.log"), 64u << 20);
    Report r = small_report();
    // The address and the note below carry private text outside the log, so those ways into the
    // body are tested as well.
    r.game_url = "https://games.test/play.swf?user=QTOKEN";
    r.state = State{};
    r.state->notes = {"saved in /home/leaky/save.dat"};
    ManualParts parts;
    parts.description = "It stutters";
    parts.character = "Hero";
    parts.log_digest = send::log_tail(d.path / "game.log");
    ASSERT_TRUE(parts.log_digest);

    testing::LoopbackServer server;
    ASSERT_TRUE(use_test_endpoint(server.base()));
    server.answer({201, "Created", R"({"id":5})"});
    EXPECT_EQ(submit(d.path / "reports", r, parts, std::string(32, 'a'), NOW), Outcome(Sent{"5"}));
    auto got = server.received();
    ASSERT_EQ(got.size(), 1u);
    const std::string& body = got[0].body;
    // Searched in the raw body, so a leak in any member is found.
    for (auto secret : {"leaky", "Leaky", "QTOKEN", "/home/", "/Users/", "?session", "?auth", "?key"})
        EXPECT_EQ(body.find(secret), std::string::npos) << secret;

    // ordered_json keeps the members as they were sent; the plain json type would sort them and
    // break the comparison by position.
    auto j = nlohmann::ordered_json::parse(body);
    struct Member {
        const char* name;
        std::size_t cap;  // 0: a number or no cap
    };
    const Member members[] = {{"appID", 0},          {"categoryID", 0},  {"engineType", 0},   {"engineVersion", 50},
                              {"serverDesc", 0},     {"gamechar", 100},  {"emailAddress", 0}, {"resolution", 20},
                              {"shortDesc", 100},    {"longDesc", 1000}, {"crashDesc", 4000}, {"problemName", 50},
                              {"problemDesc", 1000}, {"deviceID", 0}};
    // Has to stop the test on a mismatch, because the loop uses the position as an index into
    // members.
    ASSERT_EQ(j.size(), 14u);
    std::size_t i = 0;
    for (auto& [k, v] : j.items()) {
        EXPECT_EQ(k, members[i].name);
        if (i < 3) EXPECT_TRUE(v.is_number_unsigned()) << k;
        else EXPECT_TRUE(v.is_string()) << k;
        if (members[i].cap) {
            // The caps count characters, not bytes.
            EXPECT_LE(chars::count(v.get<std::string>()), members[i].cap) << k;
        }
        ++i;
    }
    const std::string crash = j["crashDesc"];
    EXPECT_GT(chars::count(crash), 3000u);  // the log fills what the state leaves
    EXPECT_NE(crash.find("--- log ---"), std::string::npos);
    // The log line had a query, a fragment and a Windows home folder; the address and the rest of
    // the path stay readable.
    EXPECT_NE(crash.find("fetching https://cdn.test/data.json from ~\\AppData"), std::string::npos);
    EXPECT_NE(crash.find("SWFs file:///level"), std::string::npos);
    EXPECT_NE(crash.find("--- start-up ---"), std::string::npos);
    EXPECT_EQ(j["shortDesc"], "Slow or laggy: Gearsong");
    EXPECT_EQ(j["deviceID"], std::string(32, 'a'));
}

}  // namespace
}  // namespace pennon_reports::reportnow::submit_test

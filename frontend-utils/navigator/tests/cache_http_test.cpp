// The disk cache in front of the tests' server, read off its request log:
// fresh copies need no request, stale ones are revalidated, admission by a
// second sighting or a movie's size and version, the index across openings
// and processes, the launcher's "cleared", a full disk and a bad kept movie.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <sstream>

#include "base/switches.hpp"
#include "frontend-utils/navigator/backend.hpp"
#include "frontend-utils/navigator/cache/http_cache.hpp"
#include "frontend-utils/navigator/tests/test_server.hpp"
#include "frontend-utils/navigator/timers.hpp"
#include "platform/clock.hpp"
#include "testlib/logs/log_lines.hpp"
#include "testlib/wait/eventually.hpp"

namespace pennon_navigator::cache_http_test {
namespace {

namespace fs = std::filesystem;
using pennon_core::Request;
using testing::Fixture;
using testing::TestServer;

constexpr std::uint64_t cached_mib = 1 << 20;

// Matches a substring, so the time, level or target that a log line may carry around the message
// doesn't matter.
bool has_line(const std::vector<std::string>& lines, std::string_view part) {
    for (const auto& l : lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

// Takes the state with try_state in a loop, since a call can come back empty, for instance while
// the writer has it. Tests call this between loads whose timing must not count.
void calm_network(cache::HttpCache& c) {
    for (;;)
        if (auto s = c.try_state()) {
            // The last figure is the sample count. At zero, the next download counts as the first
            // one again, whatever was measured before.
            s->network = cache::Speed{0.15, 2000000.0, 0};
            return;
        }
}

// A folder that can't be opened gives an empty list instead of an exception, so an empty result
// alone doesn't prove that the folder exists.
std::vector<std::string> temporary_files(const fs::path& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().find(".tmp-") != std::string::npos)
            out.push_back(it->path().filename().string());
    return out;
}

// Each test gets its own folder, clock and fixture, but the server and its request log are shared
// by the whole suite. Tests therefore take their names from unique(): a reused one would add
// another test's requests to the counts.
class Cached : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new TestServer(); }
    static void TearDownTestSuite() { delete server_; }
    void SetUp() override {
        char templ[] = "/tmp/navigator-cached-XXXXXX";
        // mkdtemp writes the chosen name over the X's, which is why the template is a writable
        // array and not a string literal.
        dir_ = mkdtemp(templ);
    }
    // The cache's writer may still be storing the last answer as the test ends.
    void TearDown() override {
        // remove_all fails when a file appears between its listing and the removal of the folder,
        // so it is simply tried again with a new error code.
        EXPECT_TRUE(pennon_testlib::eventually([&] {
            std::error_code ec;
            fs::remove_all(dir_, ec);
            return !ec;
        }));
    }

    // With nullopt the navigator works without a disk cache. Passing a handle leaves the test its
    // own one, through which it drains and inspects the same cache.
    NavigatorSettings settings(std::optional<cache::HttpCache> cache) const {
        NavigatorSettings s;
        s.base_url = *pennon_url::Url::parse(server_->http("/"));
        s.cache = std::move(cache);
        return s;
    }
    // A cache whose writer has loaded its state, so that the first answer counts.
    cache::HttpCache open() const {
        auto c = cache::HttpCache::with_limits(dir_, cache_budget, cache_daily_limit);
        c.drain();
        return c;
    }
    // A name without digits: four in a row would make a movie's URL versioned.
    static std::string unique(std::string_view what) {
        // The counter separates names within a run and the process id separates processes. Both
        // are written in base 26, lowest digit first: the first call in process 100 turns "fresh"
        // into "fresh-b-wd", as 1 is b and 100 is 22 (w) plus 3 times 26 (d).
        static int n = 0;
        std::string out(what);
        for (long v : {long{++n}, long{::getpid()}}) {
            out += '-';
            for (; v > 0; v /= 26) out += static_cast<char>('a' + v % 26);
        }
        return out;
    }
    // Sets the server's answer for /cache/NAME.
    void rule(const std::string& name, const std::string& query) {
        // Goes through a navigator without a cache, so setting a rule leaves no trace in the
        // folder under test. The query is percent-encoded by the caller: %22 is a quote, %3D an
        // equals sign. A failed ASSERT leaves just this helper, and the test goes on.
        auto nav = f.make(settings(std::nullopt));
        ASSERT_TRUE(testing::load(f, *nav, Request::get(server_->http("/rule?name=" + name + "&" + query))));
    }
    // A load, after which the network's estimate is put back to its start: the
    // frozen clock makes every download look instant, and the cache keeps
    // nothing the network seems to deliver faster than the disk.
    std::expected<std::vector<std::uint8_t>, std::string> get(cache::HttpCache& c, ExternalNavigatorBackend& nav,
                                                              const std::string& path) {
        auto r = testing::load(f, nav, Request::get(server_->http(path)));
        calm_network(c);
        return r;
    }
    // The requests for `path` in the server's log, once `at_least` of them have
    // been read from it (the log comes on its own pipe).
    std::size_t asked(const std::string& path, std::size_t at_least) const {
        // The wait is for a minimum, but the count returned covers all requests logged by then.
        // Comparing it for equality thus also catches a surplus request that has already been
        // read.
        EXPECT_TRUE(server_->wait_requests(path, at_least));
        return server_->requests(path).size();
    }
    // The URL is compared as well as the key, because the key is a hash and an entry found under
    // it could belong to another URL.
    static bool kept(cache::HttpCache& c, const std::string& url) {
        for (;;)
            if (auto s = c.try_state()) {
                auto it = s->entries.find(cache::cache_key(url));
                return it != s->entries.end() && it->second.url == url;
            }
    }

    // Declared before the fixture: members are built in this order and destroyed in reverse, so
    // the manual clock is there for the fixture's whole life.
    pennon_platform::ManualClock clock_;  // the disk's patience never runs out unless a test says so
    Fixture f;
    fs::path dir_;
    static inline TestServer* server_ = nullptr;
};

TEST_F(Cached, FreshCopiesAskNothingStaleOnesAskWithTheirValidators) {
    auto c = open();
    auto nav = f.make(settings(c));
    const std::string fresh = unique("fresh"), stale = unique("stale");
    rule(fresh, "etag=%22f1%22&cc=max-age%3D3600&size=5000");
    rule(stale, "etag=%22s1%22&lm=Mon,%2001%20Jan%202024%2000:00:00%20GMT&cc=no-cache&size=70000");

    // Both names need two full loads before they are kept: the first leaves a note of the
    // sighting, the second stores the body. That makes two requests each, the base for the counts
    // below.
    for (const auto& name : {fresh, stale}) {
        auto first = get(c, *nav, "/cache/" + name);
        ASSERT_TRUE(first) << first.error();
        // Storing happens on the writer's thread. Without the drain, the check for "not kept"
        // could pass merely because the writer hadn't got there yet.
        c.drain();
        EXPECT_FALSE(kept(c, server_->http("/cache/" + name))) << "the first sighting is only remembered";
        auto second = get(c, *nav, "/cache/" + name);
        ASSERT_TRUE(second);
        c.drain();
        EXPECT_TRUE(kept(c, server_->http("/cache/" + name)));
        EXPECT_EQ(*first, *second);
    }
    const auto fresh_body = get(c, *nav, "/cache/" + fresh);
    ASSERT_TRUE(fresh_body);
    EXPECT_EQ(fresh_body->size(), 5000u);
    EXPECT_EQ(asked("/cache/" + fresh, 2), 2u) << "a fresh copy needs no request";

    // The third load of the stale name. Its no-cache answer may be kept but not used unasked, so
    // this load does reach the server, now with the validators stored by the second.
    auto before = get(c, *nav, "/cache/" + stale);
    ASSERT_TRUE(before);
    ASSERT_TRUE(server_->wait_requests("/cache/" + stale, 3));
    const auto requests = server_->requests("/cache/" + stale);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].find("If-None-Match"), std::string::npos);
    // The log writes headers as JSON pairs, so the quotes that belong to the ETag appear escaped
    // inside the string.
    EXPECT_NE(requests[2].find("[\"If-None-Match\", \"\\\"s1\\\"\"]"), std::string::npos) << requests[2];
    EXPECT_NE(requests[2].find("[\"If-Modified-Since\", \"Mon, 01 Jan 2024 00:00:00 GMT\"]"), std::string::npos);
    EXPECT_EQ(before->size(), 70000u) << "the disk's body after the 304";

    // A changed answer replaces the kept one; no-store takes it out.
    rule(stale, "etag=%22s2%22&cc=no-cache&size=70000&seed=9");
    // The kept copy has the tag s1 while the server now has s2, so the conditional request brings
    // a full answer with other bytes instead of a 304.
    auto changed = get(c, *nav, "/cache/" + stale);
    ASSERT_TRUE(changed);
    EXPECT_NE(*changed, *before);
    c.drain();
    {
        // The inner block gives the state back before the next load and drain, which need it
        // themselves.
        auto s = c.try_state();
        ASSERT_TRUE(s);
        EXPECT_EQ(s->entries.at(cache::cache_key(server_->http("/cache/" + stale))).etag, "\"s2\"");
    }
    rule(stale, "etag=%22s3%22&cc=no-store&size=10");
    ASSERT_TRUE(get(c, *nav, "/cache/" + stale));
    c.drain();
    EXPECT_FALSE(kept(c, server_->http("/cache/" + stale)));
    // Both halves must go: the entry in the state and the body file, which is named after the
    // URL's key.
    EXPECT_FALSE(fs::exists(c.folder() / cache::key_name(cache::cache_key(server_->http("/cache/" + stale)))));

    // Requests with a header or a body never touch the cache.
    Request with_header = Request::get(server_->http("/cache/" + fresh));
    // The fresh copy from above is still kept and would have answered a plain request. The extra
    // header alone sends this one to the server, raising the count from 2 to 3.
    with_header.headers.emplace_back("X-Any", "1");
    ASSERT_TRUE(testing::load(f, *nav, with_header));
    EXPECT_EQ(asked("/cache/" + fresh, 3), 3u);
}

TEST_F(Cached, MoviesLargeOrVersionedAreKeptAtFirstSight) {
    auto c = open();
    auto nav = f.make(settings(c));
    // The three movies are loaded once each. 100000 bytes are too few for a movie without a
    // version, 300000 are enough, and "?v=7" lets a movie of 100000 bytes in as well.
    const std::string small = unique("small"), large = unique("large"), versioned = unique("versioned"),
                      chunked = unique("chunked");
    rule(small, "type=swf&etag=%22a%22&size=100000");
    rule(large, "type=swf&etag=%22b%22&size=300000");
    rule(versioned, "type=swf&etag=%22c%22&size=100000");
    rule(chunked, "etag=%22d%22&size=100000&chunked=1");
    for (const auto& path : {"/cache/" + small, "/cache/" + large, "/cache/" + versioned + "?v=7"})
        ASSERT_TRUE(get(c, *nav, path));
    c.drain();
    EXPECT_FALSE(kept(c, server_->http("/cache/" + small)));
    EXPECT_TRUE(kept(c, server_->http("/cache/" + large)));
    EXPECT_TRUE(kept(c, server_->http("/cache/" + versioned + "?v=7")));
    // This rule doesn't declare a movie, so the body needs its second sighting. Being chunked it
    // also comes without a Content-Length, and the writer can't know its size beforehand.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(get(c, *nav, "/cache/" + chunked));
    c.drain();
    EXPECT_TRUE(kept(c, server_->http("/cache/" + chunked))) << "a chunked body is kept as well";
}

TEST_F(Cached, TheIndexCarriesEntriesAcrossOpenings) {
    const std::string name = unique("carried");
    rule(name, "etag=%22x%22&cc=max-age%3D3600&size=3000");
    {
        // The navigator holds a handle through its settings too, so both must leave this block
        // before the cache can close.
        auto c = open();
        auto nav = f.make(settings(c));
        ASSERT_TRUE(get(c, *nav, "/cache/" + name));
        ASSERT_TRUE(get(c, *nav, "/cache/" + name));
        c.drain();
    }  // the last handle goes: the writer writes the index and stops
    // Read without any waiting: the test relies on the last handle's end not returning before the
    // index is on the disk.
    std::ifstream in(dir_ / "http" / "index");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(text.starts_with("pennon-http-cache 1\nbudget ")) << text;
    // Fields of an entry line are separated by tabs. Searching with a tab on either side demands
    // the whole URL as a field and not just the beginning of a longer one.
    EXPECT_NE(text.find("\t" + server_->http("/cache/" + name) + "\t"), std::string::npos) << text;

    auto c = open();
    c.drain();
    auto nav = f.make(settings(c));
    auto again = get(c, *nav, "/cache/" + name);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->size(), 3000u);
    // Both requests come from the first opening. The load after reopening adds none, so its 3000
    // bytes came from the body file that the index led to.
    EXPECT_EQ(asked("/cache/" + name, 2), 2u);
}

// Another process: this test program run again for the test below.
int run_child(const std::string& test, const fs::path& dir, const std::string& names, bool small_files) {
    // Everything the child needs is made before the fork: it only execs.
    std::vector<std::string> env{"PENNON_CACHE_CHILD_DIR=" + dir.string(), "PENNON_CACHE_CHILD_NAMES=" + names};
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    std::vector<char*> envp;
    // The pointers lead into the strings of env, so they are taken after the last emplace_back. A
    // vector that grows moves its strings, and earlier pointers would dangle.
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = "child", filter = "--gtest_filter=CacheChild." + test;
    char* argv[] = {self.data(), filter.data(), nullptr};
    const std::string exe = fs::read_symlink("/proc/self/exe").string();
    const pid_t pid = fork();
    if (pid == 0) {
        if (small_files) {
            // Writing past the file size limit raises SIGXFSZ, which ends the process by default.
            // Ignored, which also survives the exec, it lets the write fail with an error, just as
            // the cache would meet it on a full disk.
            std::signal(SIGXFSZ, SIG_IGN);
            // The limit holds for each file and is inherited through the exec. At 16384 bytes a
            // body of 200000 can't be written while one of 1000 can. It is set in the child, so
            // the tests' own process stays unlimited.
            rlimit limit{16384, 16384};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        ::execve(exe.c_str(), argv, envp.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

TEST_F(Cached, TwoProcessesShareAFolder) {
    const std::string mine = unique("mine"), theirs = unique("theirs");
    for (const auto& n : {mine, theirs}) rule(n, "etag=%22m%22&cc=max-age%3D3600&size=2000");
    {
        auto c = open();
        auto nav = f.make(settings(c));
        ASSERT_TRUE(get(c, *nav, "/cache/" + mine));
        ASSERT_TRUE(get(c, *nav, "/cache/" + mine));
        c.drain();
        // The child runs while this process still has the folder open with its own entry unwritten
        // or freshly written. Whichever index is written last must carry the other's entry along.
        ASSERT_EQ(run_child("Loads", dir_, server_->http("/cache/" + theirs), false), 0);
    }
    auto c = open();
    c.drain();
    auto nav = f.make(settings(c));
    ASSERT_TRUE(get(c, *nav, "/cache/" + mine));
    ASSERT_TRUE(get(c, *nav, "/cache/" + theirs));
    // Two requests each were needed to get the names kept, one pair by this process and one by the
    // child. The loads after reopening add none.
    EXPECT_EQ(asked("/cache/" + mine, 2), 2u);
    EXPECT_EQ(asked("/cache/" + theirs, 2), 2u) << "the other process's entry came through the index";
}

TEST_F(Cached, AFullDiskLeavesLoadsUnharmedAndNoTemporaryFiles) {
    const std::string big = unique("big"), small = unique("small");
    rule(big, "etag=%22b%22&cc=max-age%3D3600&size=200000");
    rule(small, "etag=%22s%22&cc=max-age%3D3600&size=1000");
    // The URLs are joined by a space, where the child splits them. Exit code 0 says that its loads
    // all succeeded with equal bodies, although the big one couldn't be stored.
    ASSERT_EQ(run_child("Loads", dir_, server_->http("/cache/" + big) + " " + server_->http("/cache/" + small), true),
              0);
    EXPECT_EQ(temporary_files(dir_ / "http"), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(dir_ / "http" / cache::key_name(cache::cache_key(server_->http("/cache/" + big)))));
    EXPECT_TRUE(fs::exists(dir_ / "http" / cache::key_name(cache::cache_key(server_->http("/cache/" + small)))));
}

TEST_F(Cached, TheLaunchersClearedEmptiesTheCache) {
    pennon::testing::LogLines logs{std::string(log_target), pennon::testing::LogLines::AllLevels};
    fs::create_directories(dir_ / "http");
    // Written before the opening, so the cache finds a marker it has to take as already dealt
    // with. Otherwise each start would empty the cache again.
    std::ofstream(dir_ / "http" / "cleared") << "1";
    auto c = open();
    auto nav = f.make(settings(c));
    const std::string name = unique("cleared");
    rule(name, "etag=%22c%22&cc=max-age%3D3600&size=2000");
    ASSERT_TRUE(get(c, *nav, "/cache/" + name));
    ASSERT_TRUE(get(c, *nav, "/cache/" + name));
    c.drain();
    ASSERT_TRUE(kept(c, server_->http("/cache/" + name))) << "the marker found at opening is not acted on";

    std::ofstream(dir_ / "http" / "cleared") << "2";
    // The writer looks at the marker after a minute without jobs.
    ASSERT_TRUE(pennon_testlib::eventually([&] {
        // The frozen clock never reaches the minute by itself. Each try moves it 61 seconds on and
        // nudges the writer to look again, and the flush brings its log line to the reader.
        clock_.advance(std::chrono::seconds(61));
        c.nudge();
        pennon::log::flush();
        return has_line(logs.lines(), "The download cache was cleared by the launcher (0 files left)");
    }));
    EXPECT_FALSE(kept(c, server_->http("/cache/" + name)));
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir_ / "http")) left.push_back(e.path().filename().string());
    // The index goes along with the bodies. The marker stays, and the "0 files left" in the log
    // doesn't count it.
    EXPECT_EQ(left, std::vector<std::string>{"cleared"});
    ASSERT_TRUE(get(c, *nav, "/cache/" + name));
    // Two requests before the clearing and one after it: nothing was left to answer from.
    EXPECT_EQ(asked("/cache/" + name, 3), 3u);
}

TEST_F(Cached, AKeptMovieWithoutItsSignatureIsDroppedAndLoadedAgain) {
    pennon::testing::LogLines logs{std::string(log_target)};
    auto c = open();
    auto nav = f.make(settings(c));
    const std::string name = unique("unsigned");
    rule(name, "type=swf&etag=%22u%22&cc=max-age%3D3600&size=300000");
    auto first = get(c, *nav, "/cache/" + name);
    ASSERT_TRUE(first);
    c.drain();
    const std::string url = server_->http("/cache/" + name);
    ASSERT_TRUE(kept(c, url));
    const fs::path body = c.folder() / cache::key_name(cache::cache_key(url));
    // The same length on purpose: a size check alone would accept this file, so the missing SWF
    // signature has to give it away.
    std::ofstream(body, std::ios::binary) << std::string(300000, 'x');

    auto out = std::make_shared<std::optional<pennon_core::FetchResult>>();
    // Spawned instead of loaded to the end, because the test has to look at the moment when the
    // kept copy is rejected and the fetch is still open.
    f.ex.spawn(testing::store_into(nav->fetch(Request::get(url)), out));
    ASSERT_TRUE(f.ex.run_until(
        [&] {
            pennon::log::flush();
            return has_line(logs.lines(), "Dropping the kept");
        },
        std::chrono::seconds(120)));
    EXPECT_FALSE(out->has_value()) << "a fresh entry's wait isn't cut short by a bad copy";
    // Three seconds are past the longest patience the cache grants the disk, which is two. Moving
    // the manual clock doesn't wake anybody, so the due timers are woken by hand.
    clock_.advance(std::chrono::seconds(3));
    wake_due_timers();
    ASSERT_TRUE(f.ex.run_until([&] { return out->has_value(); }, std::chrono::seconds(120)));
    ASSERT_TRUE(**out);
    EXPECT_EQ(*f.run((***out)->body()), *first);
    // One request for the first load and one for the replacement. The rejected copy cost no more
    // than that.
    EXPECT_EQ(asked("/cache/" + name, 2), 2u);
    pennon::log::flush();
    EXPECT_TRUE(has_line(logs.lines(), "The kept " + url + " has 300000 bytes without a SWF header"));
    EXPECT_TRUE(has_line(logs.lines(), "Dropping the kept " + url + ": missing or not 300000 bytes"));
    c.drain();
    // At 300000 bytes the movie is again large enough to be kept at first sight, so one network
    // load restores the entry.
    EXPECT_TRUE(kept(c, url)) << "the network's answer is kept again";
}

TEST_F(Cached, AKeptBodyKeepsItsBytesWhenItsFileIsReplacedOrDeleted) {
    auto c = open();
    auto nav = f.make(settings(c));
    const std::string name = unique("mapped");
    rule(name, "type=swf&etag=%22k%22&cc=max-age%3D3600&size=300000");
    const std::string url = server_->http("/cache/" + name);
    auto first = get(c, *nav, "/cache/" + name);
    ASSERT_TRUE(first);
    c.drain();
    ASSERT_TRUE(kept(c, url));

    // Uses load directly, because get() returns a plain vector and the body's link to the mapped
    // file would be lost.
    auto held = testing::load(f, *nav, Request::get(url));
    ASSERT_TRUE(held) << held.error();
    EXPECT_TRUE(held->is_view()) << "the kept file itself, not a copy";
    EXPECT_EQ(*held, *first);
    EXPECT_EQ(asked("/cache/" + name, 1), 1u);

    // The writer's way of replacing a body: another file renamed over it.
    const fs::path body = c.folder() / cache::key_name(cache::cache_key(url));
    // Made in the same folder, so the rename stays within one file system and swaps the name in a
    // single step. The old file's data lives on for as long as it is mapped.
    const fs::path other = c.folder() / "replacement";
    // Signature and length fit the entry, 3 + 299997 = 300000 bytes, so the new file is accepted.
    // Byte 3 is the first after the signature and tells the two files apart.
    std::ofstream(other, std::ios::binary) << "FWS" << std::string(300000 - 3, 'r');
    fs::rename(other, body);
    auto replaced = testing::load(f, *nav, Request::get(url));
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->size(), 300000u);
    EXPECT_EQ((*replaced)[3], 'r') << "a later read sees the new file";
    EXPECT_EQ(*held, *first) << "an earlier body keeps the old one";

    // Eviction's way: the file unlinked.
    fs::remove(body);
    EXPECT_EQ(*held, *first);
    EXPECT_EQ((*replaced)[3], 'r');
    // Moving the body into a vector takes its bytes out of the mapping, so the result no longer
    // depends on the file.
    const std::vector<std::uint8_t> copied = std::move(*held);
    EXPECT_EQ(copied, *first);
    EXPECT_TRUE(held->empty()) << "taking the bytes lets the mapping go";
}

// Run by the tests above in a process of its own.
TEST(CacheChild, Loads) {
    // Without these two variables, as in an ordinary run of the whole program, the test skips
    // itself. run_child sets both.
    const char* dir = pennon::read_switch("PENNON_CACHE_CHILD_DIR");
    const char* names = pennon::read_switch("PENNON_CACHE_CHILD_NAMES");
    if (!dir || !names) GTEST_SKIP() << "run by the cache tests";
    pennon_platform::ManualClock clock;
    Fixture f;
    auto c = cache::HttpCache::with_limits(dir, cache_budget, cache_daily_limit);
    c.drain();
    NavigatorSettings s;
    std::istringstream list(names);
    // Splits at white space, which the URLs passed in don't contain.
    std::vector<std::string> urls{std::istream_iterator<std::string>(list), std::istream_iterator<std::string>()};
    s.base_url = *pennon_url::Url::parse(urls.at(0));
    s.cache = c;
    auto nav = f.make(s);
    // Two loads for each URL, since the first sighting only leaves a note. The estimate is reset
    // in between, or the seemingly instant first download could keep the second from being stored.
    for (const auto& url : urls) {
        auto a = testing::load(f, *nav, Request::get(url));
        calm_network(c);
        auto b = testing::load(f, *nav, Request::get(url));
        ASSERT_TRUE(a && b);
        calm_network(c);
        EXPECT_EQ(*a, *b);
        // Waits for the writer after each URL, so a body that can't be stored has been dealt with
        // before the next one starts.
        c.drain();
    }
}

}  // namespace
}  // namespace pennon_navigator::cache_http_test

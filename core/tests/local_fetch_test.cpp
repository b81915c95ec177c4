// The null navigator: URL resolution against its folder, local reads in
// whole and in pieces, the texts of its failures, and the files it refuses to
// read (devices, FIFOs, bodies the memory admission turns down).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "core/backend/null_navigator.hpp"

namespace pennon_core::local_fetch_test {
namespace {

namespace fs = std::filesystem;

// Polls once with an empty waker. Nothing could wake a future that suspends here, so a load that
// isn't finished on the first poll panics instead of hanging the test.
template <class T>
T ready(pennon::Future<T> f) {
    auto p = f.poll(pennon::Waker{});
    if (!p.is_ready()) pennon::panic("a local load waited");
    return p.take();
}

// A scratch folder whose name holds the process id and the test's name, so tests running at the
// same time don't share one. The tests declare it first, so it is removed after the navigators and
// responses that use it are gone.
struct Folder {
    fs::path dir = fs::temp_directory_path() / ("pennon_local_fetch_" + std::to_string(::getpid()) + "_" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Folder() { fs::create_directories(dir); }
    ~Folder() { fs::remove_all(dir); }
    fs::path write(const std::string& name, std::size_t size) {
        std::ofstream out(dir / name, std::ios::binary);
        // Byte i is i * 7 cut to eight bits: 0, 7, 14 and so on, with byte 37 wrapping from 259 to
        // 3.
        for (std::size_t i = 0; i < size; ++i) out.put(static_cast<char>(i * 7));
        // The stream closes as the function returns, so the bytes are flushed before the caller
        // can fetch the file.
        return dir / name;
    }
};

// Turns a failed fetch into a test failure and a null pointer. Success here says nothing about the
// contents, since a response can still fail when it is read.
std::unique_ptr<SuccessResponse> open(NavigatorBackend& nav, const std::string& url) {
    auto r = ready(nav.fetch(Request::get(url)));
    if (!r) ADD_FAILURE() << url << ": " << r.error().error.display();
    return r ? std::move(*r) : nullptr;
}

// A fetch that succeeds yields a marker text, so a case that should have failed shows up as a
// readable mismatch.
std::string failure_text(NavigatorBackend& nav, const std::string& url) {
    auto r = ready(nav.fetch(Request::get(url)));
    return r ? std::string("(fetched)") : r.error().error.display();
}

TEST(LocalFetch, UrlsResolveAgainstTheFolder) {
    Folder f;
    NullNavigatorBackend nav(f.dir, {});
    // The folder's URL has no slash at its end, yet relative names must land inside the folder and
    // not beside it.
    auto base = url_from_file_path(f.dir)->href();
    EXPECT_EQ(nav.resolve_url("movie.swf")->href(), base + "/movie.swf");
    EXPECT_EQ(nav.resolve_url("http://example.test/a.swf")->href(), "http://example.test/a.swf");
    // The '#' has to be escaped, or the rest of the file name would be parsed as a fragment.
    EXPECT_EQ(url_from_file_path("/a b/c#d")->href(), "file:///a%20b/c%23d");
    EXPECT_FALSE(url_from_file_path("relative/path"));
    // Without a folder there is no base, so a relative name cannot be resolved.
    NullNavigatorBackend bare;
    EXPECT_FALSE(bare.resolve_url("movie.swf"));
}

TEST(LocalFetch, FailuresSayWhy) {
    Folder f;
    NullNavigatorBackend nav(f.dir, {});
    NullNavigatorBackend bare;
    struct Case {
        NavigatorBackend* nav;
        const char* url;
        const char* text;
    };
    // The three cases stop at different stages: resolving the URL, checking that it is local, and
    // turning it into a path. A file URL with a foreign host passes the second and fails the
    // third.
    const Case cases[] = {
        {&bare, "movie.swf", R"(Could not fetch: "Invalid URL movie.swf: relative URL without a base")"},
        {&nav, "http://example.test/a.swf",
         R"(Could not fetch: "NullNavigatorBackend can't fetch non-local URL http://example.test/a.swf")"},
        {&nav, "file://elsewhere/a.swf",
         R"(Could not fetch: "Unable to create path out of URL file://elsewhere/a.swf")"},
    };
    for (const auto& c : cases) EXPECT_EQ(failure_text(*c.nav, c.url), c.text) << c.url;
}

TEST(LocalFetch, ChunksOfAFileThenNone) {
    Folder f;
    auto path = f.write("ten.bin", 10000);
    NullNavigatorBackend nav(f.dir, {});
    // The query names no other file, and the response keeps it.
    auto r = open(nav, "ten.bin?x=1");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->url(), url_from_file_path(path)->href() + "?x=1");
    // No HTTP exchange takes place, so the status is 0 and not 200.
    EXPECT_EQ(r->status(), 0);
    EXPECT_EQ(*r->expected_length(), 10000u);
    std::vector<std::size_t> sizes;
    std::vector<std::uint8_t> all;
    while (true) {
        // The result has two layers: the outer one holds an error if the read failed, and the
        // inner one is empty at the end of the file. Both must be looked at before the bytes are
        // used.
        auto chunk = ready(r->next_chunk());
        ASSERT_TRUE(chunk);
        if (!*chunk) break;
        sizes.push_back((*chunk)->size());
        all.insert(all.end(), (*chunk)->begin(), (*chunk)->end());
    }
    // 10000 bytes split into two full chunks of 4096 and a remainder of 1808.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{4096, 4096, 1808}));
    // The host "localhost" counts as this machine. A second response is opened because the first
    // has already been read to its end.
    auto whole = ready(open(nav, "file://localhost" + path.string())->body());
    ASSERT_TRUE(whole);
    EXPECT_EQ(*whole, all);
}

// An empty file has a known length of 0, which differs from an unknown length. Its first chunk
// already signals the end, and its body is an empty success.
TEST(LocalFetch, AnEmptyFile) {
    Folder f;
    f.write("empty", 0);
    NullNavigatorBackend nav(f.dir, {});
    auto r = open(nav, "empty");
    EXPECT_EQ(*r->expected_length(), 0u);
    EXPECT_FALSE(ready(r->next_chunk()).value());
    EXPECT_TRUE(ready(open(nav, "empty")->body())->empty());
}

TEST(LocalFetch, OnlyRegularFilesAreRead) {
    Folder f;
    const auto fifo = f.dir / "pipe";
    // No process ever writes to this FIFO, so an ordinary blocking open for reading would wait
    // forever.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    NullNavigatorBackend nav(f.dir, {});
    for (const std::string& url : {std::string("file:///dev/zero"), url_from_file_path(fifo)->href(),
                                   url_from_file_path(f.dir)->href(), std::string("missing.swf")}) {
        // The fetch itself succeeds even for a missing file; the error comes out when the response
        // is read.
        auto r = open(nav, url);
        ASSERT_TRUE(r);
        // Neither way of reading hangs on a FIFO nor runs on forever on a device.
        auto chunk = ready(r->next_chunk());
        EXPECT_FALSE(chunk) << url;
        // error() may not be called on a success, so that branch supplies a kind that makes the
        // comparison fail.
        EXPECT_EQ(chunk ? LoadError::Kind::Cancelled : chunk.error().kind(), LoadError::Kind::FetchError);
        EXPECT_FALSE(r->expected_length()) << url;
        // The failed chunk above doesn't use up the error: asking the same response for its body
        // fails too.
        auto body = ready(r->body());
        ASSERT_FALSE(body) << url;
        EXPECT_EQ(body.error().kind(), LoadError::Kind::FetchError);
    }
    EXPECT_EQ(ready(open(nav, "file:///dev/zero")->body()).error().display(),
              R"(Could not fetch: "not a regular file")");
}

TEST(LocalFetch, LargeBodiesAskTheMemoryAdmission) {
    Folder f;
    f.write("big.bin", 3 << 20);
    // Being static, the vector can be used by a lambda without captures. It also outlives the
    // test, so it is cleared first in case the test is repeated in one process.
    static std::vector<std::uint64_t> asked;
    asked.clear();
    NullNavigatorBackend nav(f.dir, {});
    nav.set_admission([](std::uint64_t bytes) {
        asked.push_back(bytes);
        return false;
    });
    auto body = ready(open(nav, "big.bin")->body());
    ASSERT_FALSE(body);
    EXPECT_EQ(body.error().display(), R"(Could not fetch: "not enough memory to read 3145728 bytes")");
    // The admission is asked once, with the full size of 3 * 1048576 = 3145728 bytes, and its
    // refusal becomes the body's error.
    EXPECT_EQ(asked, std::vector<std::uint64_t>{3u << 20});
    // Read in pieces, a body needs no room for the whole.
    auto chunk = ready(open(nav, "big.bin")->next_chunk());
    EXPECT_EQ((*chunk)->size(), 4096u);
    // The default rule lets small bodies through without asking anyone.
    EXPECT_TRUE(admits_local_body((1 << 20) - 1));
}

TEST(LocalFetch, SpawnedFuturesRunOnTheExecutorAndErrorsAreLogged) {
    NullExecutor executor;
    NullNavigatorBackend nav({}, executor.spawner());
    static int ran = 0;
    // Statics keep their value between repeated runs in one process, so the count starts over
    // here.
    ran = 0;
    auto task = []() -> pennon::Future<LoadResult> {
        ++ran;
        co_return std::unexpected(LoadError(LoadError::Kind::Cancelled, ""));
    };
    nav.spawn_future(task());
    // Spawning only queues the task; its body starts when the executor runs.
    EXPECT_EQ(ran, 0);
    // The task ends in an error, yet run() still counts it and returns normally.
    EXPECT_EQ(executor.run(), 1u);
    EXPECT_EQ(ran, 1);
    // Without an executor, nothing ever runs.
    NullNavigatorBackend orphan;
    orphan.spawn_future(task());
    EXPECT_EQ(ran, 1);
}

TEST(LocalFetch, BlankTargetsAreNormalised) {
    // Stands in for a real backend to catch what the shared normalising step passes on to
    // navigate_to_url. A fetch would panic, so navigation must not start one.
    struct Recorder final : NavigatorBackend {
        std::vector<std::string> targets;
        void navigate_to_url(const std::string&, const std::string& target,
                             const std::optional<pennon_core::NavigationForm>&) override {
            targets.push_back(target);
        }
        pennon::Future<FetchResult> fetch(Request) override { pennon::panic("no fetch"); }
        std::expected<pennon_url::Url, pennon_url::ParseError> resolve_url(const std::string& u) override {
            return pennon_url::Url::parse(u);
        }
        void spawn_future(pennon::Future<LoadResult>) override {}
    } r;
    // "blank" in any letter case, with or without one leading underscore, becomes "_blank". A
    // leading space or an extra underscore prevents the match, and such targets pass through
    // unchanged, as do the empty one and "_self".
    for (const char* t : {"blank", "_BLANK", "BlAnK", " _blank", "_blank_", "", "_self"})
        r.navigate_to_url_normalized("http://x.test/", t);
    EXPECT_EQ(r.targets, (std::vector<std::string>{"_blank", "_blank", "_blank", " _blank", "_blank_", "", "_self"}));
}

}  // namespace
}  // namespace pennon_core::local_fetch_test

// The disk cache without a network: header readers, the index file and its
// load and merge, the budget's eviction, the speed estimates and the writer.
#include <gtest/gtest.h>

#include <fstream>

#include "frontend-utils/navigator/cache/headers.hpp"
#include "frontend-utils/navigator/cache/http_cache.hpp"
#include "frontend-utils/navigator/cache/state.hpp"
#include "testlib/logs/log_lines.hpp"
#include "url/url.hpp"

namespace pennon_navigator::cache::cache_test {
namespace {

namespace fs = std::filesystem;
constexpr std::uint64_t cache_mib = 1 << 20;

// Owns a new folder under /tmp and removes it at its end. Declare it before the cache that uses
// it: the cache is then destroyed first, while its folder still exists.
struct CacheDir {
    fs::path path;
    CacheDir() {
        char templ[] = "/tmp/navigator-cache-XXXXXX";
        path = mkdtemp(templ);
    }
    ~CacheDir() { fs::remove_all(path); }
};

// Creates missing parent folders and replaces an existing file. The stream is a temporary that
// closes at the end of its statement, so the bytes can be read as soon as this returns.
void put_cache_file(const fs::path& p, std::string_view bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// A missing file reads as an empty string, so a test that needs the file notices by its contents.
std::string cache_file_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(CacheHeaders, StorageOfAnswers) {
    // A fixed time keeps the cases repeatable. Those with an Expires bring their own Date, and
    // their result is the distance between the two.
    const std::uint64_t now = 1700000000;
    struct Case {
        const char* what;
        Headers headers;
        Storage want;
    };
    using K = Storage::Kind;
    // The number is how many seconds the answer stays fresh. Keep with 0 means stored but
    // revalidated before use, which takes a validator: no-cache with an ETag is kept at 0, while
    // no-cache without one is skipped. Age is subtracted and stops at zero: 100 - 40 leaves 60,
    // 100 - 150 leaves 0.
    const std::vector<Case> cases = {
        {"no-store wins", {{"Cache-Control", "max-age=60, No-Store"}, {"ETag", "\"a\""}}, {K::Never, 0}},
        {"vary on encoding only", {{"Vary", "Accept-Encoding"}, {"ETag", "\"a\""}}, {K::Keep, 0}},
        {"vary on more", {{"Vary", "accept-encoding, cookie"}, {"ETag", "\"a\""}}, {K::Skip, 0}},
        {"vary star", {{"vary", "*"}, {"ETag", "\"a\""}}, {K::Skip, 0}},
        {"quoted max-age", {{"Cache-Control", "max-age=\"600\""}}, {K::Keep, 600}},
        {"plus max-age", {{"Cache-Control", "max-age=+70"}}, {K::Keep, 70}},
        {"letters then a good one", {{"Cache-Control", "max-age=1x, max-age=90"}}, {K::Keep, 90}},
        {"no-cache beats max-age", {{"Cache-Control", "no-cache, max-age=90"}, {"ETag", "x"}}, {K::Keep, 0}},
        {"pragma no-cache", {{"Pragma", "no-cache"}, {"Cache-Control", "max-age=90"}}, {K::Skip, 0}},
        {"expires after date",
         {{"Expires", "Thu, 01 Jan 2004 01:00:00 GMT"}, {"Date", "Thu, 01 Jan 2004 00:00:00 GMT"}},
         {K::Keep, 3600}},
        {"expires before date",
         {{"Expires", "Thu, 01 Jan 2004 00:00:00 GMT"}, {"Date", "Thu, 01 Jan 2004 01:00:00 GMT"}, {"ETag", "e"}},
         {K::Keep, 0}},
        {"a bad max-age falls through to expires",
         {{"Cache-Control", "max-age=-1"},
          {"Expires", "Thu, 01 Jan 2004 00:00:10 GMT"},
          {"Date", "Thu, 01 Jan 2004 00:00:00 GMT"}},
         {K::Keep, 10}},
        {"age past max-age", {{"Cache-Control", "max-age=100"}, {"Age", " 150 "}, {"ETag", "e"}}, {K::Keep, 0}},
        {"age taken off", {{"Cache-Control", "max-age=100"}, {"Age", "+40"}}, {K::Keep, 60}},
        {"nothing to go by", {{"Content-Type", "text/xml"}}, {K::Skip, 0}},
        {"last-modified alone", {{"Last-Modified", "whatever"}}, {K::Keep, 0}},
        {"a non-ASCII etag still counts", {{"ETag", "\xC3\xA9"}}, {K::Keep, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(Storage::of(c.headers, now), c.want) << c.what;
}

TEST(CacheHeaders, DatesTokensAndTexts) {
    // One fixed form is read, with the name of the day, a two-digit day, a four-digit year,
    // seconds and GMT. Text after the GMT does no harm, as the next line shows.
    EXPECT_EQ(http_date("Sun, 06 Nov 1994 08:49:37 GMT"), 784111777u);
    EXPECT_EQ(http_date("Thu, 01 Jan 1970 00:00:00 GMT extra"), 0u);
    for (const char* bad :
         {"Sun, 06 Nov 1994 08:49:37 UTC", "Sunday, 06-Nov-94 08:49:37 GMT", "Sun Nov  6 08:49:37 1994",
          "Sun, 32 Nov 1994 08:49:37 GMT", "Sun, 06 nov 1994 08:49:37 GMT", "Wed, 31 Dec 1969 23:59:59 GMT",
          "Sun, 06 Nov 1994 24:00:00 GMT", "Sun, 06 Nov 1994 08:49 GMT"})
        EXPECT_FALSE(http_date(bad)) << bad;
    // Header names match in any case and several headers of one name are joined into one list.
    // Tokens are trimmed and lowercased, empty ones stay, and a value with non-ASCII bytes is left
    // out as a whole.
    EXPECT_EQ(header_tokens({{"Cache-Control", " A, ,b "}, {"cache-control", "C\xC3\xA9"}}, "cache-control"),
              (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(header_string({{"ETag", "\"a\""}}, "etag"), "\"a\"");
    // The index separates its fields by tabs, so a value with a tab in it could not be written
    // there and read back.
    EXPECT_FALSE(header_string({{"ETag", "a\tb"}}, "ETag"));
    // The table above still counts such an ETag when it decides about storage. It just yields no
    // text that could be saved.
    EXPECT_FALSE(header_string({{"ETag", "\xC3\xA9"}}, "ETag"));

    // A URL is versioned by a query that isn't empty or by four digits in a row in its file name.
    // Digits in a folder name, as in /2024/, don't count, and three as in g123 are too few.
    EXPECT_TRUE(is_versioned("https://h/a.swf?v=1"));
    EXPECT_FALSE(is_versioned("https://h/a.swf?"));
    EXPECT_TRUE(is_versioned("https://h/game-2024.swf"));
    EXPECT_FALSE(is_versioned("https://h/2024/game.swf"));
    EXPECT_FALSE(is_versioned("https://h/g123.swf"));
    // The fragment is cut before the query is looked for, so the question mark behind the # has no
    // meaning.
    EXPECT_EQ(url_path("HTTPS://H/A.SWF#x?y"), "https://h/a.swf");
    // Fixed values, because keys name the body files and stand in the index. Another hash would
    // leave all bodies kept so far without a way to find them.
    EXPECT_EQ(cache_key(""), 0xcbf29ce484222325u);
    EXPECT_EQ(cache_key("a"), 0xaf63dc4c8601ec8cu);
    // Padded to sixteen digits, so that all body files have names of one length.
    EXPECT_EQ(key_name(0xff), "00000000000000ff");

    for (const auto& [text, secure] : std::vector<std::pair<const char*, bool>>{{"https://example.com/", true},
                                                                                {"http://LOCALHOST:8/", true},
                                                                                {"http://127.0.0.2/", true},
                                                                                {"http://[::1]/", true},
                                                                                {"http://example.com/", false},
                                                                                {"http://128.0.0.1/", false},
                                                                                {"ftp://127.0.0.1/", false}})
        EXPECT_EQ(is_secure(*pennon_url::Url::parse(text)), secure) << text;
}

TEST(CacheIndex, DecodingKeepsWhatReadsAndSkipsTheRest) {
    State empty = State::fresh(100);
    EXPECT_EQ(empty.encode(), "pennon-http-cache 1\nbudget 100 0\n");

    // The first line must match exactly. With a trailing space or another number the rest is
    // ignored, and written_today stays 0 instead of becoming 9.
    for (const char* header : {"pennon-http-cache 1 \nbudget 100 9\n", "pennon-http-cache 2\nbudget 100 9\n"}) {
        State s = State::fresh(100);
        s.decode(header);
        EXPECT_EQ(s.written_today, 0u) << header;
    }
    State s = State::fresh(100);
    s.written_today = 4;
    // Line ends may be CRLF. A budget line for another day (99) is ignored. Keys are hexadecimal,
    // in either case and with an optional plus, and one of 17 digits overflows 64 bits and is
    // dropped. A trailing space spoils the seen line for bb, and the entry ef lacks its URLs. The
    // first line for the key ab wins over the second, and fields beyond the known ones are
    // ignored.
    s.decode(
        "pennon-http-cache 1\r\n"
        "budget 100 7\r\n"
        "budget 99 1000\n"
        "seen 00000000000000aa 98\n"
        "seen aa 99\n"
        "seen bb 97 \n"
        "seen +CC 96\n"
        "seen 1ffffffffffffffff 1\n"
        "entry ab\t1\t2\t3\t4\t-\t\t-\thttps://h/a\thttps://h/b\n"
        "entry ab\t9\t9\t9\t9\t-\t-\t-\thttps://h/other\thttps://h/other\n"
        "entry +cd\t1\t2\t3\t4\t\"e\"\tlm\ttext/xml\thttps://h/c\thttps://h/c\textra\tfields\n"
        "entry ef\t1\t2\t3\t4\t-\t-\t-\n"
        "entry 1ffffffffffffffff\t1\t2\t3\t4\t-\t-\t-\tu\tu\n"
        "what ever\n");
    EXPECT_EQ(s.written_today, 7u);
    EXPECT_EQ(s.seen, (std::map<std::uint64_t, std::uint64_t>{{0xaa, 99}, {0xcc, 96}}));
    ASSERT_EQ(s.entries.size(), 2u);
    const Entry& ab = s.entries.at(0xab);
    EXPECT_EQ(ab.url, "https://h/a");
    // A lone dash stands for a missing value, while an empty field is a value that is empty. The
    // two must stay apart when written and read again.
    EXPECT_FALSE(ab.etag);
    EXPECT_EQ(ab.last_modified, "");
    const Entry& cd = s.entries.at(0xcd);
    EXPECT_EQ(cd.etag, "\"e\"");
    EXPECT_EQ(cd.final_url, "https://h/c");

    // What was accepted survives a round trip, including the difference between missing and empty.
    State back = State::fresh(100);
    back.decode(s.encode());
    EXPECT_EQ(back.entries, s.entries);
    EXPECT_EQ(back.seen, s.seen);
    EXPECT_EQ(back.written_today, 7u);
}

TEST(CacheIndex, LoadDropsStaleFilesAndEntriesWithoutBodies) {
    CacheDir dir;
    const auto now = fs::file_time_type::clock::now();
    State s = State::fresh(today(unix_now()));
    // The size of 3 matches the body file "abc" written below. Entry 2 gets no file at all and has
    // to disappear on loading.
    s.entries[0x1] = Entry{"https://h/1", "https://h/1", {}, {}, {}, 1, 0, 3, 1};
    s.entries[0x2] = Entry{"https://h/2", "https://h/2", {}, {}, {}, 1, 0, 5, 1};
    put_cache_file(dir.path / "index", s.encode());
    put_cache_file(dir.path / key_name(0x1), "abc");
    put_cache_file(dir.path / "cleared", "1");
    // Four kinds of leftovers, all two hours old: a body no entry knows, a temporary body, a
    // temporary index and a foreign file. Loading removes them.
    for (const char* name : {"00000000000000f0", "0000000000000001.tmp-1-2", "index.tmp-7", "other"}) {
        put_cache_file(dir.path / name, "x");
        fs::last_write_time(dir.path / name, now - std::chrono::hours(2));
    }
    // Also unknown to the index, but ten minutes old. Another process may have stored it and not
    // yet written its index, so a young file is left alone.
    put_cache_file(dir.path / "00000000000000f1", "young");
    fs::last_write_time(dir.path / "00000000000000f1", now - std::chrono::minutes(10));
    // Older than the files that get removed, to show that the index and the marker are spared by
    // their names and not by their age.
    fs::last_write_time(dir.path / "index", now - std::chrono::hours(5));
    fs::last_write_time(dir.path / "cleared", now - std::chrono::hours(5));

    State loaded = State::load(dir.path);
    EXPECT_EQ(loaded.entries.size(), 1u);
    EXPECT_TRUE(loaded.entries.contains(0x1));
    // The total counts the surviving entry alone: 3 bytes, not 3 + 5.
    EXPECT_EQ(loaded.total, 3u);
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(dir.path)) left.insert(e.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"index", "cleared", key_name(0x1), "00000000000000f1"}));
}

TEST(CacheIndex, PersistMergesWhatAnotherProcessWrote) {
    CacheDir dir;
    std::mutex lock;
    State clean = State::fresh(today(unix_now()));
    persist(dir.path, lock, clean);
    EXPECT_FALSE(fs::exists(dir.path / "index")) << "a clean state touches nothing";

    // Plays the other process: its own state, written to the same folder before ours.
    State other = State::fresh(today(unix_now()));
    other.entries[0x10] = Entry{"https://h/x", "https://h/x", {}, {}, {}, 1, 0, 2, 1};
    // No body file is written for this key, unlike for 0x10. The entry reaches the merge through
    // the index alone.
    other.entries[0x11] = Entry{"https://h/gone", "https://h/gone", {}, {}, {}, 1, 0, 2, 1};
    other.seen[0x12] = 5;
    other.written_today = 50;
    other.dirty = true;
    put_cache_file(dir.path / key_name(0x10), "xx");
    persist(dir.path, lock, other);

    State mine = State::fresh(today(unix_now()));
    mine.entries[0x20] = Entry{"https://h/y", "https://h/y", {}, {}, {}, 1, 0, 4, 1};
    // Entries put straight into the map don't change the total, so it is set by hand to the size
    // of the entry above.
    mine.total = 4;
    mine.written_today = 10;
    // persist returns early for a state that isn't dirty, as shown at the top of this test, so the
    // flag must be set for the merge to happen.
    mine.dirty = true;
    mine.changes = 3;
    persist(dir.path, lock, mine);
    EXPECT_FALSE(mine.dirty);
    EXPECT_EQ(mine.changes, 0u);
    // 0x20 has no body file either and still stays. The check for a file applies to entries taken
    // in from the index, not to those the state already had.
    EXPECT_TRUE(mine.entries.contains(0x10));
    EXPECT_FALSE(mine.entries.contains(0x11)) << "an entry without its body file isn't taken in";
    // Our 4 bytes plus the 2 of 0x10. The entry 0x11 adds nothing.
    EXPECT_EQ(mine.total, 6u);
    // The larger of 10 and 50 and not their sum. Adding them would count the same bytes again at
    // each merge.
    EXPECT_EQ(mine.written_today, 50u);
    State on_disk = State::fresh(today(unix_now()));
    on_disk.decode(cache_file_text(dir.path / "index"));
    EXPECT_TRUE(on_disk.entries.contains(0x10) && on_disk.entries.contains(0x20));
    EXPECT_TRUE(on_disk.seen.contains(0x12));
    for (const auto& e : fs::directory_iterator(dir.path))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

TEST(CacheBudget, EvictionChoosesTheLeastRecentlyUsedOldEntries) {
    const std::uint64_t now = 1700000000, day = 86400, budget = 512 * cache_mib;
    // Builds a state with a correct total, since make_room compares the total with the budget.
    auto state = [&](std::vector<std::pair<std::uint64_t, Entry>> entries) {
        State s = State::fresh(1);
        for (auto& [k, e] : entries) {
            s.total += e.size;
            s.entries[k] = e;
        }
        return s;
    };
    auto entry = [](std::uint64_t size, std::uint64_t used) { return Entry{"u", "u", {}, {}, {}, 0, 0, size, used}; };
    State fits = state({{1, entry(500 * cache_mib, now)}});
    // 500 + 10 = 510 MiB stay within 512, so nothing has to go. An empty list means that there is
    // room, unlike the missing result further down.
    EXPECT_EQ(fits.make_room(9, 10 * cache_mib, budget, now), std::vector<std::uint64_t>{});

    State full = state({{1, entry(485 * cache_mib, now)},
                        {2, entry(10 * cache_mib, now - 5 * day)},
                        {3, entry(15 * cache_mib, now - 4 * day)}});
    // The 510 MiB in use and 20 new ones make 530, so 18 must go. Entry 2 is the older but gives
    // just 10, so entry 3 follows with 15. Entry 1 was used now and isn't considered.
    EXPECT_EQ(full.make_room(9, 20 * cache_mib, budget, now), (std::vector<std::uint64_t>{2, 3}));
    State short_of_room = state({{1, entry(495 * cache_mib, now)},
                                 {2, entry(10 * cache_mib, now - 5 * day)},
                                 {3, entry(5 * cache_mib, now - 4 * day)}});
    // Again 18 MiB are needed, but the two old entries hold 15 together. There is no result at
    // all, not a partial list that would evict without making the body fit.
    EXPECT_FALSE(short_of_room.make_room(9, 20 * cache_mib, budget, now));

    // The three entries fill the budget to the byte, so a single new byte forces one out. Entry 3
    // is one second past three days and is the one that can go.
    State edge =
        state({{1, entry(512 * cache_mib - 2, now)}, {2, entry(1, now - 3 * day)}, {3, entry(1, now - 3 * day - 1)}});
    EXPECT_EQ(edge.make_room(9, 1, budget, now), (std::vector<std::uint64_t>{3})) << "exactly three days is too young";
    // Both were last used at the same moment, and the lower key goes first. This keeps the choice
    // the same from run to run.
    State tie =
        state({{1, entry(512 * cache_mib - 2, now)}, {7, entry(1, now - 9 * day)}, {5, entry(1, now - 9 * day)}});
    EXPECT_EQ(tie.make_room(9, 1, budget, now), (std::vector<std::uint64_t>{5}));
    State own = state({{1, entry(470 * cache_mib, now - 9 * day)}, {9, entry(30 * cache_mib, now - 9 * day)}});
    // The new body is for key 9 itself, whose old 30 MiB will be replaced and don't count: 470 +
    // 40 = 510 fits.
    EXPECT_EQ(own.make_room(9, 40 * cache_mib, budget, now), std::vector<std::uint64_t>{});

    State s = state({{1, entry(5, now)}});
    s.dirty = false;
    // Removing an unknown key must not mark the state dirty, or the index would be rewritten for
    // nothing.
    EXPECT_FALSE(s.remove(2));
    EXPECT_FALSE(s.dirty);
    EXPECT_TRUE(s.remove(1));
    EXPECT_EQ(s.total, 0u);
    EXPECT_TRUE(s.dirty);
}

// A cache on a temporary folder whose writer has loaded the state.
struct OpenCache {
    CacheDir dir;
    // Built after the folder and destroyed before it, following the order of the members.
    HttpCache cache = HttpCache::with_limits(dir.path, 512 * cache_mib, 256 * cache_mib);
    OpenCache() { cache.drain(); }
    // Repeats until the state is free. Used as a temporary, as in c.state()->off, it is given back
    // at the end of the statement, before the next call on the cache needs it.
    HttpCache::Locked state() {
        for (;;)
            if (auto s = cache.try_state()) return s;
    }
};

TEST(CacheSpeed, PatienceAndTheRaceCount) {
    OpenCache c;
    auto secs = [](pennon_platform::Duration d) { return std::chrono::duration<double>(d).count(); };
    EXPECT_NEAR(secs(c.cache.disk_patience(1000000, {})), 0.019, 1e-6);
    // The time already spent is taken off the patience: 0.019 - 0.004 = 0.015 seconds. The result
    // has a ceiling of two seconds and doesn't go below zero, as the next two lines show.
    EXPECT_NEAR(secs(c.cache.disk_patience(1000000, std::chrono::milliseconds(4))), 0.015, 1e-6);
    EXPECT_EQ(c.cache.disk_patience(1000000000, {}), std::chrono::seconds(2));
    EXPECT_EQ(c.cache.disk_patience(1000000, std::chrono::seconds(1)), pennon_platform::Duration{});

    pennon::testing::LogLines logs{"pennon_frontend_utils::backends::navigator", pennon::testing::LogLines::AllLevels};
    // True records a race the disk won, false one it lost. A tie at three each leaves the cache
    // on, and the fourth loss switches it off.
    for (int i = 0; i < 3; ++i) c.cache.note_race(true);
    for (int i = 0; i < 3; ++i) c.cache.note_race(false);
    EXPECT_FALSE(c.state()->off) << "three losses against three wins";
    c.cache.note_race(false);
    EXPECT_TRUE(c.state()->off);
    pennon::log::flush();
    ASSERT_EQ(logs.lines().size(), 1u);
    EXPECT_NE(logs.lines()[0].find("The disk lost 4 of 7 races with the network: the download cache is off"),
              std::string::npos);

    // One byte short of 65536. The download gives a single sample and leaves the rate at its
    // starting value, as so few bytes say little about it.
    c.cache.note_download(std::chrono::milliseconds(100), 65535, std::chrono::seconds(1));
    EXPECT_EQ(c.state()->network.samples, 1u);
    EXPECT_DOUBLE_EQ(c.state()->network.rate, 2000000.0);
    // From 65536 bytes on a download gives two samples, hence 1 + 2 = 3. The weighing is done on
    // seconds per byte: half of 1/2000000 and half of 1/65536 make about 7.88e-6, and its inverse
    // is a rate of about 126913.
    c.cache.note_download(std::chrono::milliseconds(100), 65536, std::chrono::seconds(1));
    EXPECT_EQ(c.state()->network.samples, 3u);
    // The rate sample is past the first two: it weighs 0.5, being slower.
    EXPECT_NEAR(c.state()->network.rate, 126913.3, 1.0);
}

TEST(CacheSpeed, ASlowDiskIsSkippedSevenTimesAndReadTheEighth) {
    State s = State::fresh(1);
    // The disk is behind the network in both of its figures. use_entry counts its refusals in the
    // state, so the answers depend on the calls before and the same State is passed each time.
    s.disk = Speed{0.03, 200000000.0, 3};
    s.network = Speed{0.001, 1e9, 5};
    const Entry small{"u", "u", {}, {}, {}, 0, 0, 1000, 0};
    std::vector<bool> used;
    for (int i = 0; i < 16; ++i) used.push_back(HttpCache::use_entry(s, small));
    const std::vector<bool> want = {false, false, false, false, false, false, false, true,
                                    false, false, false, false, false, false, false, true};
    EXPECT_EQ(used, want);
    State good = State::fresh(1);
    // The network is ahead here as well, yet the entry is used. Being slower isn't enough; the
    // disk has to be slow beyond some bound before it is skipped.
    good.disk = Speed{0.02, 10000000.0, 50};
    good.network = Speed{0.0, 1e12, 50};
    EXPECT_TRUE(HttpCache::use_entry(good, small));
    // Once the cache is off, the speeds no longer matter.
    good.off = true;
    EXPECT_FALSE(HttpCache::use_entry(good, small));
}

TEST(CacheWriterThread, BodiesLimitsAndOneThreadPerFolder) {
    OpenCache c;
    pennon::testing::LogLines logs{"pennon_frontend_utils::backends::navigator"};
    // Announces a body under an id. The CacheWriter made next must carry the same id, which ties
    // its pieces to this entry. The size is 0 here and becomes known from the bytes written, 20
    // for the first body below.
    auto begin = [&](std::uint64_t key, std::uint64_t id) {
        c.cache.send(Begin{Entry{"https://h/" + std::to_string(key),
                                 "https://h/" + std::to_string(key),
                                 {},
                                 {},
                                 {},
                                 1,
                                 0,
                                 0,
                                 unix_now()},
                           id, key});
    };
    const std::vector<std::uint8_t> ten(10, 7);
    begin(0xa, 100);
    {
        // The last two arguments are the announced length, if there was one, and the most bytes to
        // accept. Two pieces of ten meet the announced 20 exactly.
        CacheWriter w(c.cache, "https://h/a", 100, 20, 128 * cache_mib);
        w.write(ten);
        w.write(ten);
        // finish takes the writer as an rvalue and so ends its use. Without this call the body
        // counts as broken off, as with the last writer below.
        std::move(w).finish();
    }
    begin(0xb, 101);
    {
        CacheWriter w(c.cache, "https://h/b", 101, 20, 128 * cache_mib);
        w.write(ten);
        std::move(w).finish();
    }
    begin(0xc, 102);
    {
        // No length was announced, so just the limit can stop it: 10 bytes pass, 20 are more than
        // 15, and the writer turns inactive by itself.
        CacheWriter w(c.cache, "https://h/c", 102, std::nullopt, 15);
        w.write(ten);
        w.write(ten);
        EXPECT_FALSE(w.active()) << "past the limit";
    }
    begin(0xd, 103);
    {
        CacheWriter w(c.cache, "https://h/d", 103, std::nullopt, 128 * cache_mib);
        w.write(ten);
    }  // dropped mid-body
    // Nothing may be checked before the thread has worked through all four bodies.
    c.cache.drain();
    {
        auto s = c.state();
        EXPECT_TRUE(s->entries.contains(0xa));
        EXPECT_EQ(s->entries.at(0xa).size, 20u);
        EXPECT_FALSE(s->entries.contains(0xb));
        EXPECT_FALSE(s->entries.contains(0xc));
        EXPECT_FALSE(s->entries.contains(0xd));
    }
    std::set<std::string> files;
    for (const auto& e : fs::directory_iterator(c.cache.folder())) files.insert(e.path().filename().string());
    // One body file and nothing else: no temporary files of the three failed bodies, and no index
    // either, since draining the jobs doesn't write it.
    EXPECT_EQ(files, std::set<std::string>{key_name(0xa)});
    pennon::log::flush();
    // The short body is worth a line. The one past its limit and the one dropped midway add none
    // at the levels captured here.
    EXPECT_EQ(logs.lines().size(), 1u);
    EXPECT_NE(logs.lines().at(0).find("Not keeping https://h/b: 10 bytes came, Content-Length said 20"),
              std::string::npos);

    // The same folder in another spelling. Paths must be brought to one form before they are
    // compared, or a second writer thread would work on the same files.
    HttpCache again = HttpCache::with_limits(c.dir.path / "." / "", 1, 1);
    EXPECT_EQ(again.folder(), c.cache.folder()) << "one cache per folder";
    EXPECT_EQ(again.budget(), 512 * cache_mib) << "the first opening's limits count";
}

// The bytes waiting for the writer thread stay within 16 MiB across all
// downloads: a piece that would pass it abandons its body, one that reaches
// it exactly still goes out.
TEST(CacheWriterThread, APieceThatWouldPassTheQueueLimitAbandonsItsBody) {
    CacheDir dir;
    HttpCache cache = HttpCache::with_limits(dir.path, 512 * cache_mib, 512 * cache_mib);
    cache.drain();
    const std::vector<std::uint8_t> ten(10, 3);
    const struct {
        std::uint64_t queued_before;
        // With ten bytes to come, 16777210 leads to 16777220, four past the limit of 16777216.
        // From 16777206 the sum is the limit itself and still passes.
        std::uint64_t key;
        bool kept;
    } cases[] = {{16777210, 0x51, false}, {16777206, 0x52, true}, {0, 0x53, true}};
    std::uint64_t id = 500;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.queued_before);
        const std::string url = "https://h/q" + std::to_string(c.key);
        cache.send(Begin{Entry{url, url, {}, {}, {}, 1, 0, 0, unix_now()}, id, c.key});
        // The Begin must be through before the counter is overwritten below, so that no real job
        // changes it in between.
        cache.drain();
        // Pretends that other downloads have this many bytes waiting, without having to send them.
        cache.queued_bytes() = c.queued_before;
        CacheWriter w(cache, url, id++, 10, 128 * cache_mib);
        w.write(ten);
        EXPECT_EQ(w.active(), c.kept);
        std::move(w).finish();
        cache.drain();
        // A piece that was sent is added and, once the thread has taken it, subtracted again. An
        // abandoned piece must leave no addition behind.
        EXPECT_EQ(cache.queued_bytes().load(), c.queued_before) << "the thread took what was sent";
        cache.queued_bytes() = 0;
        auto s = cache.try_state();
        ASSERT_TRUE(s);
        EXPECT_EQ(s->entries.contains(c.key), c.kept);
        // Gives the state back by hand, since the next round sends and drains again while this
        // variable's scope is still being left.
        s.release();
        EXPECT_EQ(fs::exists(cache.folder() / key_name(c.key)), c.kept);
    }
    std::size_t temporaries = 0;
    for (const auto& e : fs::directory_iterator(cache.folder()))
        temporaries += e.path().filename().string().find(".tmp-") != std::string::npos;
    EXPECT_EQ(temporaries, 0u) << "an abandoned body leaves no file";
}

TEST(CacheWriterThread, ANewBodyWithoutRoomTakesTheOlderEntryWithIt) {
    CacheDir dir;
    // A budget of 10 bytes and 100 for the day. The two bodies add up to 25, so the daily limit
    // plays no part and the budget alone decides.
    HttpCache small = HttpCache::with_limits(dir.path, 10, 100);
    small.drain();
    // Stores a body under the same URL and key each time, so a later call replaces what an earlier
    // one kept.
    auto keep = [&](std::uint64_t id, std::size_t bytes) {
        small.send(Begin{Entry{"https://h/k", "https://h/k", {}, {}, {}, 1, 0, 0, unix_now()}, id, 0x77});
        CacheWriter w(small, "https://h/k", id, bytes, 100);
        w.write(std::vector<std::uint8_t>(bytes, 1));
        std::move(w).finish();
        small.drain();
    };
    keep(1, 5);
    {
        auto s = small.try_state();
        ASSERT_TRUE(s && s->entries.contains(0x77));
    }
    keep(2, 20);  // replaces the file, then finds no room
    auto s = small.try_state();
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->entries.contains(0x77)) << "no entry is left without its body";
    // The 5 bytes of the first body must leave the total together with their entry. Otherwise the
    // budget would stay charged for a file that is gone.
    EXPECT_EQ(s->total, 0u);
    EXPECT_FALSE(fs::exists(small.folder() / key_name(0x77)));
}

}  // namespace
}  // namespace pennon_navigator::cache::cache_test

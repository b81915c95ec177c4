/*
 * Checks the session log from a single event line up to a whole folder. Events are written with
 * event_line and read back with read_event, then the strict and loose keys are tried, and then a
 * log text and a folder on disk are turned into a Recording. Lines that don't read are expected to
 * be left out while the others still count. Blobs are looked up by name in the parsed folder,
 * apart from the log.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "frontend-utils/navigator/session/event.hpp"
#include "frontend-utils/navigator/session/keys.hpp"
#include "frontend-utils/navigator/session/recording.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_navigator::session::recording_test {
namespace {

using namespace std::chrono_literals;

TEST(SessionEvents, LinesInTheirFieldOrderAndBack) {
    // The quotes in the URL test the escaping, and the empty error has to be written as null
    // rather than left out.
    Fetch f{12,     40, "GET", "http://a.test/x?y=\"1\"", "http://a.test/x", 200, "utf-8", true, std::nullopt,
            "ab12", 3,  0};
    const std::string line = event_line(f);
    EXPECT_EQ(line,
              R"({"kind":"fetch","t_ms":12,"took_ms":40,"method":"GET","url":"http://a.test/x?y=\"1\"","final_url":)"
              R"("http://a.test/x","status":200,"encoding":"utf-8","redirected":true,"error":null,"blob":"ab12",)"
              R"("len":3,"sent_len":0})");
    EXPECT_EQ(read_event(line), Event(f));
    const Event others[] = {Socket{1, 5, "g.test", 5588, 2}, SocketState{1, 9, "connected"}, SocketData{1, 10, "ff", 1},
                            SocketClose{1, 11}, SocketSent{1, 12, 40}};
    for (const auto& e : others) EXPECT_EQ(read_event(event_line(e)), e) << event_line(e);
    EXPECT_EQ(event_line(SocketClose{1, 11}), R"({"kind":"socket_close","id":1,"t_ms":11})");
    EXPECT_EQ(event_line(Socket{0, 1, "h\xc3\xa9", 1, 0}),
              "{\"kind\":\"socket\",\"id\":0,\"t_ms\":1,\"host\":\"h\xc3\xa9\",\"port\":1,\"ordinal\":0}");
}

TEST(SessionEvents, ReadingRules) {
    // "kind" anywhere, unknown members ignored, optional fields absent.
    EXPECT_EQ(read_event(R"({"t_ms":11,"id":3,"extra":[1],"kind":"socket_close"})"), Event(SocketClose{3, 11}));
    // The encoding, error and blob members are absent here, which must read the same as null.
    auto f = read_event(
        R"({"kind":"fetch","t_ms":1,"took_ms":2,"method":"GET","url":"u","final_url":"u","status":404,"redirected":false,"len":0,"sent_len":0})");
    ASSERT_TRUE(f);
    EXPECT_FALSE(std::get<Fetch>(*f).encoding || std::get<Fetch>(*f).error || std::get<Fetch>(*f).blob);
    // In order: a member given twice, a port above 65535, a negative id, an id of 2^32 (one past
    // 32 bits), a missing id, an unknown kind, text after the object, an array in place of an
    // object, and a fetch without sent_len.
    const char* bad[] = {
        R"({"kind":"socket_close","id":1,"id":2,"t_ms":3})",
        R"({"kind":"socket","id":0,"t_ms":5,"host":"g","port":70000,"ordinal":0})",
        R"({"kind":"socket_close","id":-1,"t_ms":3})",
        R"({"kind":"socket_close","id":4294967296,"t_ms":3})",
        R"({"kind":"socket_close","t_ms":3})",
        R"({"kind":"nothing","id":1,"t_ms":3})",
        R"({"kind":"socket_close","id":1,"t_ms":3} x)",
        R"([1,2])",
        R"({"kind":"fetch","t_ms":1,"took_ms":2,"method":"GET","url":"u","final_url":"u","status":404,"redirected":false,"len":0})",
    };
    for (const char* line : bad) EXPECT_FALSE(read_event(line)) << line;
}

TEST(SessionKeys, StrictAndLoose) {
    EXPECT_EQ(strict_key("GET", "https://a.test/p?q=1#f"), "GET https://a.test/p?q=1#f");
    // The loose key cuts the query and the fragment, so addresses that differ only there share one
    // list of answers.
    EXPECT_EQ(loose_key("GET", "https://a.test/p?q=1#f"), "GET https://a.test/p");
    // A file URL keeps only its last name, so a movie recorded in one directory is found from
    // another.
    EXPECT_EQ(strict_key("GET", "file:///home/a/game.swf?v=2"), "GET file:///game.swf?v=2");
    EXPECT_EQ(strict_key("GET", "file:///other/place/game.swf?v=2"), "GET file:///game.swf?v=2");
    EXPECT_EQ(loose_key("POST", "file:///x/game.swf?v=2"), "POST file:///game.swf");
    // The name ends at the "#", but the text from the "?" on is kept even though it stands inside
    // the fragment.
    EXPECT_EQ(strict_key("GET", "file:///x/a.swf#frag?q"), "GET file:///a.swf?q");
    EXPECT_EQ(strict_key("GET", "file://name.swf"), "GET file:///name.swf");
}

TEST(SessionRecording, ReadsALog) {
    pennon::testing::LogLines logs("pennon_frontend_utils::backends::navigator::session");
    // The text mixes a CRLF line end, a blank line, fetches out of time order, a fetch with
    // members missing, and a close for socket 7, which was never opened.
    const std::string log =
        R"({"kind":"fetch","t_ms":900,"took_ms":5,"method":"GET","url":"http://a.test/x?1","final_url":"http://a.test/x?1","status":200,"encoding":null,"redirected":false,"error":null,"blob":"b2","len":1,"sent_len":0})"
        "\r\n"
        "   \n"
        R"({"kind":"fetch","t_ms":300,"took_ms":7,"method":"GET","url":"http://a.test/x?2","final_url":"http://a.test/x?2","status":200,"encoding":null,"redirected":false,"error":null,"blob":"b1","len":1,"sent_len":0})"
        "\n"
        R"({"kind":"fetch","t_ms":1,"method":"GET"})"
        "\n"
        R"({"kind":"socket","id":0,"t_ms":50,"host":"g.test","port":5588,"ordinal":1})"
        "\n"
        R"({"kind":"socket","id":1,"t_ms":60,"host":"g.test","port":5588,"ordinal":0})"
        "\n"
        R"({"kind":"socket_state","id":0,"t_ms":40,"state":"refused"})"
        "\n"
        R"({"kind":"socket_data","id":0,"t_ms":80,"blob":"cc","len":2})"
        "\n"
        R"({"kind":"socket_sent","id":0,"t_ms":81,"len":2})"
        "\n"
        R"({"kind":"socket_close","id":7,"t_ms":90})"
        "\n"
        R"({"kind":"socket_close","id":0,"t_ms":95})"
        "\n";
    // This folder need not exist: the events come from the text alone, and blobs are only names
    // until asked for.
    const auto r = Recording::from_text("/nowhere", log);
    EXPECT_EQ(r.fetch_count(), 2u);
    ASSERT_EQ(r.loose.at("GET http://a.test/x").size(), 2u);
    EXPECT_EQ(r.loose.at("GET http://a.test/x")[0].blob, "b1");  // by request time
    EXPECT_EQ(r.strict.at("GET http://a.test/x?1")[0].took, 5ms);
    ASSERT_EQ(r.socket_count(), 2u);
    const auto& g = r.sockets.at("g.test:5588");
    EXPECT_TRUE(g[0].steps.empty());  // ordinal 0 first
    // Offsets count from the socket's own t_ms of 50: 80 gives 30ms and 95 gives 45ms. The state
    // at 40 lies before it and becomes 0ms, not a negative time. "refused" reads as "failed", and
    // the socket_sent line adds no step.
    const std::vector<SocketStep> steps = {
        {0ms, SocketStep::State{"failed"}}, {30ms, SocketStep::Data{"cc"}}, {45ms, SocketStep::Close{}}};
    EXPECT_EQ(g[1].steps, steps);
    EXPECT_EQ(logs.starting("events.jsonl line 4: missing field \"took_ms\"").size(), 1u) << logs.lines().size();
}

TEST(SessionRecording, FolderAndBlobs) {
    const auto dir = std::filesystem::temp_directory_path() / ("session-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "blobs");
    EXPECT_FALSE(Recording::parse(dir));
    // These two bytes are not valid UTF-8, so the whole log is refused, unlike a single bad line.
    std::ofstream(dir / "events.jsonl") << "\xff\xfe";
    EXPECT_FALSE(Recording::parse(dir));
    std::ofstream(dir / "events.jsonl") << R"({"kind":"socket_close","id":1,"t_ms":3})"
                                        << "\n";
    auto r = Recording::parse(dir);
    ASSERT_TRUE(r);
    // Written after the parse, so blob() has to read the disk when called. The content isn't
    // checked against the name, which is no hash of it.
    std::ofstream(dir / "blobs" / "ABcd01") << "bytes";
    EXPECT_EQ(r->blob("ABcd01"), "bytes");
    // "../events.jsonl" leads to a file that does exist, so the refusal must come from the name
    // itself. A well-formed name without a file, as below, is an error too.
    for (const char* name : {"", "../events.jsonl", "ab/cd", "a.b"}) {
        auto b = r->blob(name);
        ASSERT_FALSE(b) << name;
        EXPECT_EQ(b.error().message(), "bad blob name");
    }
    EXPECT_FALSE(r->blob("abcdef"));
    std::filesystem::remove_all(dir);
}

TEST(SessionRecording, ReadmeLines) {
    const std::string text = readme_text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 12);
    EXPECT_NE(text.find("events.jsonl   one event"), std::string::npos);
    EXPECT_NE(text.find("blobs/         response"), std::string::npos);
    EXPECT_TRUE(text.ends_with("or framegauge --replay <this folder>.\n"));
}

}  // namespace
}  // namespace pennon_navigator::session::recording_test

// An ActionScript 3 movie (a haxe program) played by the headless harness
// with the network navigator: URLLoader text, binary and variables by GET and
// by POST with a header of its own, by relative URLs against the base URL,
// as the server logs them; and two NetConnection calls answered through
// Responders by the server's AMF0 gateway, which logs the request packet as
// its reader decoded it. Over HTTP and over HTTPS.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>

#include "core/avm2/flash/avm2_side.hpp"
#include "core/loading/tests/headless.hpp"
#include "frontend-utils/navigator/tests/test_server.hpp"
#include "testlib/wait/eventually.hpp"

namespace pennon_navigator::as3_loads_test {
namespace {

namespace fs = std::filesystem;

// The JSON lists the server logs: a body's bytes as numbers, the pieces of a
// query or form sorted.
std::string as3_loads_bytes_json(std::string_view body) {
    std::string out = "[";
    for (std::size_t i = 0; i < body.size(); ++i)
        out += (i ? ", " : "") + std::to_string(static_cast<unsigned char>(body[i]));
    return out + "]";
}

std::string as3_loads_pieces_json(std::vector<std::string> pieces) {
    std::sort(pieces.begin(), pieces.end());
    std::string out = "[";
    for (std::size_t i = 0; i < pieces.size(); ++i) out += (i ? ", \"" : "\"") + pieces[i] + "\"";
    return out + "]";
}

struct As3LoadSent {
    std::string method;
    std::vector<std::string> query;
    std::string probe, type;  // no probe: none sent
    std::string body;
    std::vector<std::string> form;  // for a form's type, instead of the body

    std::string logged() const {
        std::string out = "AS3 {\"method\": \"" + method + "\", \"query\": " + as3_loads_pieces_json(query) +
                          ", \"probe\": " + (probe.empty() ? std::string("null") : "\"" + probe + "\"") +
                          ", \"type\": \"" + type + "\", ";
        if (type == "application/x-www-form-urlencoded") return out + "\"form\": " + as3_loads_pieces_json(form) + "}";
        return out + "\"body\": " + as3_loads_bytes_json(body) + "}";
    }
};

class As3Loads : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/navigator-as3-loads-XXXXXX";
        dir_ = ::mkdtemp(tmpl);
        fs::copy_file(std::string(AVM2_FLASH_PROGRAMS) + "/As3Loads.swf", dir_ / "As3Loads.swf");
        server_ = std::make_unique<testing::TestServer>(dir_);
    }
    void TearDown() override {
        server_.reset();
        fs::remove_all(dir_);
    }

    // The movie's trace lines once every load and call answered, sorted
    // (they end in any order), and the server's lines of this run.
    struct Run {
        std::vector<std::string> traces, as3, amf;
    };
    Run play(const std::string& base, const std::string& gateway) {
        const auto before = server_->lines().size();
        testing::Fixture f;
        NavigatorSettings s;
        s.base_url = *pennon_url::Url::parse(base);
        s.extra_ca_file = server_->ca_file();
        pennon_loading::testing::HeadlessOptions o;
        o.movie = dir_ / "As3Loads.swf";
        o.avm2 = [] { return pennon_avm2_flash::make_avm2_side(); };
        o.parameters = {{"gateway", gateway}};
        o.navigator = [&] { return f.make(s); };
        auto lines = std::make_shared<std::vector<std::string>>();
        o.trace = [lines](std::string_view line) { lines->emplace_back(line); };
        auto opened = pennon_loading::testing::Headless::open(o);
        EXPECT_TRUE(opened) << (opened ? "" : opened.error());
        if (!opened) return {};
        constexpr std::size_t all_answers = 8;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (lines->size() < all_answers && std::chrono::steady_clock::now() < deadline) {
            // Waits for the network's wakes; a frame runs the handlers the answers queued.
            f.ex.run_until([&] { return lines->size() >= all_answers; }, std::chrono::milliseconds(100));
            (*opened)->step();
        }
        Run run;
        run.traces = *lines;
        std::sort(run.traces.begin(), run.traces.end());
        // The server logs before it answers, but its log reaches us through a
        // pipe of its own: the answers can come first.
        auto logged = [&](std::string_view prefix) {
            const auto all = server_->lines();
            return std::count_if(all.begin() + std::ptrdiff_t(before), all.end(),
                                 [&](const std::string& l) { return l.starts_with(prefix); });
        };
        pennon_testlib::eventually([&] { return logged("AS3 ") >= 6 && logged("AMF ") >= 1; });
        const auto all = server_->lines();
        for (std::size_t i = before; i < all.size(); ++i) {
            if (all[i].starts_with("AS3 ")) run.as3.push_back(all[i]);
            if (all[i].starts_with("AMF ")) run.amf.push_back(all[i]);
        }
        std::sort(run.as3.begin(), run.as3.end());
        return run;
    }

    void expect_run(const Run& run, const std::string& scheme) {
        const std::vector<std::string> traces = {
            "add result 35.5",
            "get-binary bytes 6: 0 1 2 3 4 5",
            "get-text text [GET 0 bytes [] n=1]",
            "get-variables vars got_who=Ada B method=GET",
            "hello result Hello, Ada! 11",
            "post-binary bytes 6: 255 254 128 127 1 0",
            "post-text text [POST 13 bytes [plain body \u00e9]]",
            "post-variables vars got_name=Ada & B got_score=120 method=POST",
        };
        EXPECT_EQ(run.traces, traces) << scheme;

        // What each load sent, as the server read it.
        const std::vector<As3LoadSent> loads = {
            // The navigator sends a GET with an empty Content-Type.
            {"GET", {"as=text", "n=1"}, "", "", "", {}},
            {"GET", {"as=binary", "n=6"}, "", "", "", {}},
            {"GET", {"as=variables", "who=Ada%20B"}, "", "", "", {}},
            {"POST", {"as=text"}, "text-probe", "text/plain", "plain body \u00e9", {}},
            {"POST",
             {"as=binary"},
             "binary-probe",
             "application/octet-stream",
             std::string("\x00\x01\x7f\x80\xfe\xff", 6),
             {}},
            {"POST",
             {"as=variables"},
             "variables-probe",
             "application/x-www-form-urlencoded",
             "",
             {"score=120", "name=Ada%20%26%20B"}},
        };
        std::vector<std::string> sent;
        for (const auto& l : loads) sent.push_back(l.logged());
        std::sort(sent.begin(), sent.end());
        EXPECT_EQ(run.as3, sent) << scheme;

        // Both calls in one AMF0 packet, numbered in call order; an Array goes as an
        // ECMA array.
        const std::vector<std::string> packets = {
            "AMF {\"headers\": [], \"messages\": [{\"body\": [2.0, 3.5, {\"$ecma\": {\"0\": 10.0, \"1\": 20.0}}], "
            "\"response\": \"/1\", "
            "\"target\": \"math.add\"}, {\"body\": [\"Ada\"], \"response\": \"/2\", \"target\": \"greet.hello\"}], "
            "\"version\": 0}"};
        EXPECT_EQ(run.amf, packets) << scheme;
    }

    fs::path dir_;
    std::unique_ptr<testing::TestServer> server_;
};

TEST_F(As3Loads, UrlLoaderFormatsPostsHeadersAndRemotingOverHttpAndHttps) {
    const auto http = play(server_->http("/files/"), server_->http("/as3/gateway"));
    expect_run(http, "http");
    // The gateway's request is a POST of AMF.
    const auto posts = server_->requests("/as3/gateway");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_TRUE(posts[0].starts_with("REQ POST ")) << posts[0];
    EXPECT_NE(posts[0].find("[\"Content-Type\", \"application/x-amf\"]"), std::string::npos) << posts[0];
    expect_run(play(server_->https("/files/"), server_->https("/as3/gateway")), "https");
}

}  // namespace
}  // namespace pennon_navigator::as3_loads_test

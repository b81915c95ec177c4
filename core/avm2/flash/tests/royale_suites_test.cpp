// The unit test suites of the Apache Royale framework, as its SWF build made
// them (the FlexUnitRoyaleApplication.swf movies of the royale-js package the
// build installs), run headless with a peer playing the continuous
// integration listener they report to over an XMLSocket: each suite runs all
// its tests, and none fails but those known to (each for a reason below).
// Four of the suites are also compiled from their sources against the
// library's SWC (tests/royale/make.sh): they must fail just the same tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "base/switches.hpp"
#include "core/avm2/flash/avm2_side.hpp"
#include "core/loading/tests/headless.hpp"
#include "harness_run.hpp"
#include "socket_navigator.hpp"
#include "testlib/files/temp_folder.hpp"

namespace royale_suites_test {
namespace {

std::filesystem::path royale_projects() {
    std::filesystem::path npm;
    if (const char* dir = pennon::read_switch("PENNON_NPM_DIR")) npm = dir;
    else if (const char* cache = std::getenv("XDG_CACHE_HOME")) npm = std::filesystem::path(cache) / "pennon/npm";
    else npm = std::filesystem::path(std::getenv("HOME") ? std::getenv("HOME") : "") / ".cache/pennon/npm";
    return npm / "node_modules/@apache-royale/royale-js/royale-asjs/frameworks/projects";
}

struct Report {
    bool connected = false;
    bool finished = false;
    // "class name" -> status, in the listener's words.
    std::map<std::string, std::string> results;
};

Report run_suite(const std::string& project) {
    Report r;
    const auto movie = royale_projects() / project / "src/test/royale/FlexUnitRoyaleApplication.swf";
    EXPECT_TRUE(std::filesystem::exists(movie)) << movie;
    if (!std::filesystem::exists(movie)) return r;
    testlib::TempFolder dir("royale-suite");
    std::filesystem::copy_file(movie, dir.path / "Suite.swf");
    flash_net_test::SocketNavigator* nav = nullptr;
    pennon_loading::testing::HeadlessOptions o;
    o.url = "http://pennon.test/Suite.swf";
    o.navigator = [&nav, &dir] {
        auto n = std::make_unique<flash_net_test::SocketNavigator>(dir.path, false);
        nav = n.get();
        return n;
    };
    o.avm2 = [] { return pennon_avm2_flash::make_avm2_side(); };
    auto opened = pennon_loading::testing::Headless::open(o);
    EXPECT_TRUE(opened) << (opened ? "" : opened.error());
    if (!opened) return r;
    auto& h = **opened;
    const auto step = [&] {
        nav->inner.run();
        h.step();
        nav->inner.run();
    };
    for (int i = 0; i < 200 && nav->peers.empty(); ++i) step();
    if (nav->peers.empty()) return r;
    flash_net_test::FakePeer& peer = nav->peers.front();
    EXPECT_EQ(peer.port, 1024);
    r.connected = true;
    const std::string ack = "<startOfTestRunAck/>";
    std::vector<std::uint8_t> hello(ack.begin(), ack.end());
    hello.push_back(0);
    EXPECT_FALSE(peer.actions.send(pennon_core::SocketOpened{peer.key, pennon_core::ConnectOutcome::Connected}));
    EXPECT_FALSE(peer.actions.send(pennon_core::SocketReceived{peer.key, hello}));
    std::string got;
    for (int i = 0; i < 4000 && got.find("<endOfTestRun/>") == std::string::npos; ++i) {
        step();
        while (auto b = peer.outgoing.try_recv()) got.append(b->begin(), b->end());
    }
    r.finished = got.find("<endOfTestRun/>") != std::string::npos;
    static const std::regex testcase(R"re(<testcase classname="([^"]*)" name="([^"]*)"[^>]*status="([a-z]*)")re");
    for (std::sregex_iterator it(got.begin(), got.end(), testcase), end; it != end; ++it) {
        std::string cls = (*it)[1];
        if (const auto dot = cls.rfind("::"); dot != std::string::npos) cls = cls.substr(dot + 2);
        r.results[cls + " " + std::string((*it)[2])] = (*it)[3];
    }
    return r;
}

struct Suite {
    const char* project;
    std::size_t tests;
    // The tests that fail here, and why.
    std::set<std::string> known;
};

const Suite kSuites[] = {
    {"RoyaleUnit", 530, {}},
    {"Binding", 13, {}},
    {"Collections", 12, {}},
    {"MXRoyaleBase", 61, {}},
    {"Basic", 1, {}},
    // Vector.<T>'s prototype constructor and the nulls left by a failed push
    // (a failed coercion here leaves the Vector as it was).
    {"Core",
     113,
     {"LanguageTesterTestVector testVectorConstructor",
      "LanguageTesterTestVector testFixedVectorMutationMethodCoercion"}},
    // Method closures are plain Functions here (the real player names their
    // class builtin.as$0.MethodClosure, a subclass of Function).
    {"Reflection",
     41,
     {"ReflectionTesterNativeTypes testAncestry", "ReflectionTesterNativeTypes testFunctionInstance"}},
    // IExternalizable is written as a plain object (no writeExternal), so
    // one without an alias is not refused; dynamicPropertyWriter stores
    // nothing; AMF0 writes E4X XML as an XML document (the real player: an
    // empty object).
    {"Network",
     31,
     {"AMFBinaryDataTesterTest testExternalizable", "AMFBinaryDataTesterTest testDynamicPropertyWriter",
      "AMF0BinaryDataTesterTest testXML"}},
    // A bare "&" is a parse error; a repeated xmlns declaration is refused;
    // addNamespace of a prefix already declared with that URI adds nothing; a
    // child made for an appended attribute list takes no namespace from the
    // caller's class.
    {"XML",
     102,
     {"XMLTesterStringifyTest testToStringVariants", "XMLTesterGeneralTest testAppendChildContentTransfer",
      "XMLTesterGeneralTest testNamespaceRetrieval2", "XMLNamespaceTest testAddNamespace"}},
};

TEST(RoyaleSuites, EveryTestRunsAndOnlyTheKnownOnesFail) {
    for (const Suite& s : kSuites) {
        SCOPED_TRACE(s.project);
        const Report r = run_suite(s.project);
        ASSERT_TRUE(r.connected) << "the suite never reached its listener";
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(r.results.size(), s.tests);
        for (const auto& [test, status] : r.results)
            if (status != "success") {
                EXPECT_TRUE(s.known.contains(test)) << test << ": " << status;
            }
    }
}

// The framework's trace listener numbers each failure ("3 package::Class.method
// message") and ends with "OK (N tests)" or "FAILURE (N tests, M failures)".
struct Traced {
    std::size_t tests = 0;
    std::set<std::string> failed;
};

Traced read_listener(const std::vector<std::string>& lines) {
    static const std::regex failure(R"re(^\d+ (?:[^ ]*::)?([^ .]+)\.([^ .]+) )re");
    static const std::regex total(R"re(^(?:OK|FAILURE) \((\d+) tests?)re");
    Traced t;
    std::smatch m;
    for (const std::string& line : lines) {
        if (std::regex_search(line, m, failure)) t.failed.insert(std::string(m[1]) + " " + std::string(m[2]));
        else if (std::regex_search(line, m, total)) t.tests = std::stoul(m[1]);
    }
    return t;
}

TEST(RoyaleSuites, CompiledAgainstTheLibraryTheyFailOnlyTheKnownTests) {
    for (const Suite& s : kSuites) {
        const std::string project = s.project;
        if (project != "Collections" && project != "XML" && project != "Network" && project != "Reflection") continue;
        SCOPED_TRACE(project);
        const flash_test::HarnessRun run =
            flash_test::run_harness(std::string(AVM2_FLASH_ROYALE) + "/Suite" + project + ".swf", 60);
        EXPECT_EQ(run.status, 0) << run.errors;
        ASSERT_FALSE(run.traces.empty()) << run.errors;
        EXPECT_EQ(run.traces.back(), "suite complete");
        const Traced t = read_listener(run.traces);
        EXPECT_EQ(t.tests, s.tests);
        EXPECT_EQ(t.failed, s.known);
    }
}

}  // namespace
}  // namespace royale_suites_test

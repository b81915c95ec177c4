// A remote movie's data loads from another origin: the origin's policy file
// is asked for first, once, and the load goes on or is refused with a
// securityError (ActionScript 3) or as a failed load (LoadVars) by what it
// says. The root movie here is http://pennon.test/testsrc.swf.
#include <gtest/gtest.h>

#include "core/fetch/policy_files.hpp"
#include "core/loading/data_load.hpp"
#include "core/loading/tests/load_player.hpp"
#include "core/loading/url_loader.hpp"

namespace policy_guard_test {

namespace {

using namespace pennon_loading::testing;
using pennon_loading::kUrlLoaderFormatSlot;

// Copies just the characters of the view, with no terminating zero, so a body compares equal to
// the text heard from it.
Bytes bytes_of(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Wraps the given entries in a complete policy document, so that each case writes out just the
// rules it is about.
Route policy(std::string_view entries) {
    return Route{.bytes = bytes_of(
                     fmt::format("<?xml version=\"1.0\"?>\n<cross-domain-policy>{}</cross-domain-policy>", entries))};
}

// The load's requests after the root movie's.
std::vector<std::string> requests_after_root(TestNavigator& navigator) {
    std::vector<std::string> out;
    // Request 0 is the root movie's own, so the list starts at 1. With no requests at all the loop
    // does not run and the result is empty.
    for (std::size_t i = 1; i < navigator.requests().size(); ++i) out.push_back(navigator.requests()[i].url);
    return out;
}

// The event a refused URLLoader hears, with its message and its error number as text. The url is
// the address the message names, which after a redirect is where the load ended and not what was
// asked for.
Heard refusal(std::string_view url) {
    return Heard{"securityError",
                 {fmt::format("Error #2048: Security sandbox violation: http://pennon.test/testsrc.swf cannot load "
                              "data from {}.",
                              url),
                  "2048"}};
}

// One load and what it should lead to. `routes` is what the servers answer, `named` the policy
// files the movie names before loading, and `requests` the exact addresses asked for after the
// root movie, in order. A refused load is recognised by its data address being absent from
// `requests`, although `routes` could have served it.
struct Case {
    const char* name;
    std::string url;
    std::map<std::string, Route> routes;
    std::vector<std::string> named;
    bool allowed;
    std::vector<std::string> requests;
};

TEST(PolicyGuard, AUrlLoaderFromAnotherOriginGoesWhereItsPolicyAllows) {
    const Route data{.bytes = bytes_of("ok")};
    // An origin is scheme, host and port together, so pennon.test:8080 needs a policy even for a
    // movie from pennon.test. The origin's crossdomain.xml is asked for first even when another
    // file was named, because it decides whether named files count. A named file then covers only
    // its own folder and below: /sub/policy.xml can open /sub/data but not /data, and in that
    // second case it is not even requested. An answer that is no policy document counts as no
    // permission.
    const Case cases[] = {
        {"the same origin asks for no policy",
         "http://pennon.test/data",
         {{"http://pennon.test/data", data}},
         {},
         true,
         {"http://pennon.test/data"}},
        {"no policy file",
         "http://other.test/data",
         {{"http://other.test/data", data}},
         {},
         false,
         {"http://other.test/crossdomain.xml"}},
        {"a policy for any domain",
         "http://other.test/data",
         {{"http://other.test/data", data},
          {"http://other.test/crossdomain.xml", policy(R"(<allow-access-from domain="*"/>)")}},
         {},
         true,
         {"http://other.test/crossdomain.xml", "http://other.test/data"}},
        {"a policy naming another domain",
         "http://other.test/data",
         {{"http://other.test/data", data},
          {"http://other.test/crossdomain.xml", policy(R"(<allow-access-from domain="elsewhere.test"/>)")}},
         {},
         false,
         {"http://other.test/crossdomain.xml"}},
        {"a wildcard for the movie's domain",
         "http://other.test:8080/data",
         {{"http://other.test:8080/data", data},
          {"http://other.test:8080/crossdomain.xml", policy(R"(<allow-access-from domain="*.pennon.test"/>)")}},
         {},
         true,
         {"http://other.test:8080/crossdomain.xml", "http://other.test:8080/data"}},
        {"another port of the movie's own host",
         "http://pennon.test:8080/data",
         {{"http://pennon.test:8080/data", data}},
         {},
         false,
         {"http://pennon.test:8080/crossdomain.xml"}},
        {"an HTTPS policy lets a plain movie in only when not secure",
         "https://other.test/data",
         {{"https://other.test/data", data},
          {"https://other.test/crossdomain.xml", policy(R"(<allow-access-from domain="*"/>)")}},
         {},
         false,
         {"https://other.test/crossdomain.xml"}},
        {"an HTTPS policy with secure=false",
         "https://other.test/data",
         {{"https://other.test/data", data},
          {"https://other.test/crossdomain.xml", policy(R"(<allow-access-from domain="*" secure="false"/>)")}},
         {},
         true,
         {"https://other.test/crossdomain.xml", "https://other.test/data"}},
        {"a master policy that allows no policy",
         "http://other.test/data",
         {{"http://other.test/data", data},
          {"http://other.test/crossdomain.xml",
           policy(R"(<site-control permitted-cross-domain-policies="none"/><allow-access-from domain="*"/>)")}},
         {},
         false,
         {"http://other.test/crossdomain.xml"}},
        {"a named policy where the master lets others speak",
         "http://other.test/sub/data",
         {{"http://other.test/sub/data", data},
          {"http://other.test/crossdomain.xml", policy(R"(<site-control permitted-cross-domain-policies="all"/>)")},
          {"http://other.test/sub/policy.xml", policy(R"(<allow-access-from domain="pennon.test"/>)")}},
         {"http://other.test/sub/policy.xml"},
         true,
         {"http://other.test/crossdomain.xml", "http://other.test/sub/policy.xml", "http://other.test/sub/data"}},
        {"a named policy does not speak above its folder",
         "http://other.test/data",
         {{"http://other.test/data", data},
          {"http://other.test/crossdomain.xml", policy(R"(<site-control permitted-cross-domain-policies="all"/>)")},
          {"http://other.test/sub/policy.xml", policy(R"(<allow-access-from domain="*"/>)")}},
         {"http://other.test/sub/policy.xml"},
         false,
         {"http://other.test/crossdomain.xml"}},
        {"a named policy without a master's leave",
         "http://other.test/sub/data",
         {{"http://other.test/sub/data", data},
          {"http://other.test/sub/policy.xml", policy(R"(<allow-access-from domain="*"/>)")}},
         {"http://other.test/sub/policy.xml"},
         false,
         {"http://other.test/crossdomain.xml"}},
        {"a policy that is a page",
         "http://other.test/data",
         {{"http://other.test/data", data}, {"http://other.test/crossdomain.xml", Route{.bytes = bytes_of("<html/>")}}},
         {},
         false,
         {"http://other.test/crossdomain.xml"}},
        {"a local file", "file:///etc/passwd", {}, {}, false, {}},
    };
    // Every case gets a new player and navigator, so a policy fetched or named in one case cannot
    // decide another.
    for (const Case& c : cases) {
        LoadPlayer p;
        for (const auto& [url, route] : c.routes) p.navigator->route(url, route);
        const auto loader = p.object();
        // The loader reads its data format from this slot. With "text" the body is delivered as a
        // string, which is why the log can be compared with "ok".
        p.avm2->slots.push_back({{loader, kUrlLoaderFormatSlot}, std::string("text")});
        // The names must be known before the load starts, since the load decides by them. Naming a
        // file sends no request by itself, as the expected lists show.
        p.update([&](UpdateContext& ctx) {
            for (const auto& n : c.named) pennon_core::name_policy_file(ctx, n);
        });
        // This hands the load's future over, and the policy request, the decision and the data
        // request are carried through by run() below.
        p.spawn([&](UpdateContext& ctx) {
            return pennon_loading::load_data_into_url_loader(ctx, loader, pennon_core::Request::get(c.url));
        });
        p.navigator->run();
        EXPECT_EQ(requests_after_root(*p.navigator), c.requests) << c.name;
        if (c.allowed) {
            // Slot 2 is where the loader's data goes. The text must have been stored there, and
            // "complete" must be the last thing heard, so a listener finds the data in place.
            EXPECT_NE(std::find(p.log->begin(), p.log->end(), Heard{"slot2", {"ok"}}), p.log->end()) << c.name;
            EXPECT_EQ(p.log->back(), (Heard{"complete", {}})) << c.name;
        } else {
            EXPECT_EQ(p.log->back(), refusal(c.url)) << c.name;
            // The single write to slot 2 in a refused load is the emptying of the old data. A
            // second one would mean that something from the refused address had been stored.
            EXPECT_EQ(std::count_if(p.log->begin(), p.log->end(), [](const Heard& h) { return h.name == "slot2"; }), 1)
                << c.name << ": data is emptied once";
        }
    }
}

// The navigator follows redirects: where a load ended decides too.
TEST(PolicyGuard, ALoadRedirectedToAThirdOriginNeedsThatOriginsPolicy) {
    // This Case hides the one above inside the test. It has no named policies, because here just
    // the end of the redirect matters.
    struct Case {
        const char* name;
        std::string url;
        std::map<std::string, Route> routes;
        bool allowed;
        std::vector<std::string> requests;
    };
    // The navigator answers the address asked for with the body found at `ended_at`. The address
    // the redirect led to therefore does not show up among the requests.
    const Route home{.bytes = bytes_of("ok"), .redirected = true, .ended_at = "http://router.test/admin"};
    const Route to_own{.bytes = bytes_of("ok"), .redirected = true, .ended_at = "http://pennon.test/moved"};
    // In the first case /go is on the movie's own origin, so it is fetched without a policy. The
    // answer then turns out to come from router.test, whose policy is asked for before the body is
    // handed on; there is none, so the load is refused. In the last case other.test needs its
    // policy before the fetch, but the load ends on the movie's own origin and no further policy
    // is asked for.
    const Case cases[] = {
        {"the movie's own server sends it to the router",
         "http://pennon.test/go",
         {{"http://pennon.test/go", home}},
         false,
         {"http://pennon.test/go", "http://router.test/crossdomain.xml"}},
        {"the router's policy lets the movie in",
         "http://pennon.test/go",
         {{"http://pennon.test/go", home},
          {"http://router.test/crossdomain.xml", policy(R"(<allow-access-from domain="pennon.test"/>)")}},
         true,
         {"http://pennon.test/go", "http://router.test/crossdomain.xml"}},
        {"an allowed origin sends it back home",
         "http://other.test/go",
         {{"http://other.test/go", to_own},
          {"http://other.test/crossdomain.xml", policy(R"(<allow-access-from domain="*"/>)")}},
         true,
         {"http://other.test/crossdomain.xml", "http://other.test/go"}},
    };
    for (const Case& c : cases) {
        LoadPlayer p;
        for (const auto& [url, route] : c.routes) p.navigator->route(url, route);
        const auto loader = p.object();
        p.avm2->slots.push_back({{loader, kUrlLoaderFormatSlot}, std::string("text")});
        p.spawn([&](UpdateContext& ctx) {
            return pennon_loading::load_data_into_url_loader(ctx, loader, pennon_core::Request::get(c.url));
        });
        p.navigator->run();
        EXPECT_EQ(requests_after_root(*p.navigator), c.requests) << c.name;
        // Just the router case is refused, so its final address can be written out here. The error
        // names that address and not the /go that was requested.
        if (c.allowed) EXPECT_EQ(p.log->back(), (Heard{"complete", {}})) << c.name;
        else EXPECT_EQ(p.log->back(), refusal("http://router.test/admin")) << c.name;
        // The body has already arrived when the second policy is checked, so a refusal must also
        // keep it from the script. "ok" is heard exactly when the load is allowed.
        EXPECT_EQ(std::find(p.log->begin(), p.log->end(), Heard{"slot2", {"ok"}}) != p.log->end(), c.allowed)
            << c.name << ": the router's answer is not read";
    }
}

// Both loads are spawned before the navigator runs, and they share one origin. The first request
// is the policy, and the second load uses the same answer instead of asking again.
TEST(PolicyGuard, APolicyIsAskedForOnceForManyLoads) {
    LoadPlayer p;
    p.navigator->route("http://other.test/crossdomain.xml", policy(R"(<allow-access-from domain="*"/>)"));
    p.navigator->route("http://other.test/a", Route{.bytes = bytes_of("a")});
    p.navigator->route("http://other.test/b", Route{.bytes = bytes_of("b")});
    const auto loader = p.object();
    p.avm2->slots.push_back({{loader, kUrlLoaderFormatSlot}, std::string("text")});
    for (const char* url : {"http://other.test/a", "http://other.test/b"})
        p.spawn([&](UpdateContext& ctx) {
            return pennon_loading::load_data_into_url_loader(ctx, loader, pennon_core::Request::get(url));
        });
    p.navigator->run();
    // The whole list is compared, so a second request for crossdomain.xml would fail the test
    // wherever it came.
    EXPECT_EQ(
        requests_after_root(*p.navigator),
        (std::vector<std::string>{"http://other.test/crossdomain.xml", "http://other.test/a", "http://other.test/b"}));
}

// No crossdomain.xml is routed here, so the load is refused. LoadVars has no security event: the
// script hears status 0 and then onData with undefined, as when a load fails.
TEST(PolicyGuard, LoadVarsRefusedHearsAFailedLoad) {
    LoadPlayer p;
    p.navigator->route("http://other.test/vars", Route{.bytes = bytes_of("a=1")});
    // Both are declared out here because they can be filled only inside update, where a context
    // exists, while the future is started after it.
    pennon_gc::GcErased target;
    std::optional<pennon::Future<pennon_core::LoadResult>> f;
    p.update([&](UpdateContext& ctx) {
        target = ctx.mc.alloc<pennon_core::PropertyBag>().erase();
        f = pennon_loading::load_form_into_load_vars(ctx, target, pennon_core::Request::get("http://other.test/vars"));
    });
    p.navigator->spawn_future(std::move(*f));
    p.navigator->run();
    // The log is compared as a whole, so the refused load must trigger nothing else, such as a
    // securityError.
    EXPECT_EQ(*p.log, (Log{{"onHTTPStatus", {"0"}}, {"onData", {"undefined"}}}));
    // The address of the variables itself is never requested.
    EXPECT_EQ(requests_after_root(*p.navigator), (std::vector<std::string>{"http://other.test/crossdomain.xml"}));
}

// The rule depends on where the root movie came from. A root with a file: address loads from
// other.test with no policy request, although no policy is routed there and a remote movie would
// be refused.
TEST(PolicyGuard, ALocalMovieReadsAnyOriginAsBefore) {
    LoadPlayer p(LoadPlayer::Options{.root = "file:///testsrc.swf"});
    p.navigator->route("http://other.test/data", Route{.bytes = bytes_of("ok")});
    const auto loader = p.object();
    p.avm2->slots.push_back({{loader, kUrlLoaderFormatSlot}, std::string("text")});
    p.spawn([&](UpdateContext& ctx) {
        return pennon_loading::load_data_into_url_loader(ctx, loader,
                                                         pennon_core::Request::get("http://other.test/data"));
    });
    p.navigator->run();
    EXPECT_EQ(requests_after_root(*p.navigator), (std::vector<std::string>{"http://other.test/data"}));
    EXPECT_EQ(p.log->back(), (Heard{"complete", {}}));
}

}  // namespace

}  // namespace policy_guard_test

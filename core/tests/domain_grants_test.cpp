// What Security.allowDomain and allowInsecureDomain let in: by host, by a
// URL's host, by "*", case aside; a secure movie's plain grant leaves out a
// movie that came in the clear.
#include <gtest/gtest.h>

#include <vector>

#include "core/fetch/domain_grants.hpp"

namespace pennon_core::domain_grants_test {
namespace {

TEST(DomainGrants, WhoIsLetIn) {
    struct Grant {
        const char* domain;
        bool insecure;
    };
    struct Case {
        const char* what;
        const char* owner;
        std::vector<Grant> grants;
        const char* accessor;
        bool allowed;
    };
    const Case cases[] = {
        {"no grant", "http://a.test/m.swf", {}, "http://b.test/p.swf", false},
        {"the host", "http://a.test/m.swf", {{"b.test", false}}, "http://b.test:8080/p.swf", true},
        {"another host", "http://a.test/m.swf", {{"c.test", false}}, "http://b.test/p.swf", false},
        {"a subdomain is another host", "http://a.test/m.swf", {{"b.test", false}}, "http://x.b.test/p.swf", false},
        {"case aside", "http://a.test/m.swf", {{"B.Test", false}}, "http://b.TEST/p.swf", true},
        {"a URL's host", "http://a.test/m.swf", {{"https://b.test/other.swf", false}}, "http://b.test/p.swf", true},
        {"every host", "http://a.test/m.swf", {{"c.test", false}, {"*", false}}, "http://b.test/p.swf", true},
        {"an address", "http://a.test/m.swf", {{"127.0.0.1", false}}, "http://127.0.0.1:9/p.swf", true},
        {"a secure movie's grant and a secure reader",
         "https://a.test/m.swf",
         {{"b.test", false}},
         "https://b.test/p.swf",
         true},
        {"a secure movie's plain grant and a reader in the clear",
         "https://a.test/m.swf",
         {{"b.test", false}},
         "http://b.test/p.swf",
         false},
        {"a secure movie's insecure grant and a reader in the clear",
         "https://a.test/m.swf",
         {{"b.test", true}},
         "http://b.test/p.swf",
         true},
        {"a plain and an insecure grant of one host",
         "https://a.test/m.swf",
         {{"b.test", false}, {"b.test", true}},
         "http://b.test/p.swf",
         true},
        {"every host, plainly, for a reader in the clear",
         "https://a.test/m.swf",
         {{"*", false}},
         "http://b.test/p.swf",
         false},
        {"an empty name grants nothing", "http://a.test/m.swf", {{"", false}}, "http://b.test/p.swf", false},
    };
    for (const Case& c : cases) {
        DomainGrants grants;
        for (const Grant& g : c.grants) grants.allow(c.owner, g.domain, g.insecure);
        EXPECT_EQ(grants.allows(c.owner, c.accessor), c.allowed) << c.what;
        // A grant speaks for the movie that made it alone.
        EXPECT_FALSE(grants.allows("http://other.test/m.swf", c.accessor)) << c.what;
    }
}

}  // namespace
}  // namespace pennon_core::domain_grants_test

/*
 * Checks that redact hides the user info of URLs and the registered secrets and leaves other text
 * as it was. An @ matters only before the host, so one in a query or in plain words stays.
 */
#include "base/log_redact.hpp"

#include <gtest/gtest.h>

namespace pennon::log::log_redact_test {
namespace {

TEST(LogRedact, UserInfoAndSecretsNeverReachALine) {
    // redact takes no list of secrets but relies on those stored by add_secret, so they are
    // registered before the table runs.
    add_secret("sid=abc123");
    add_secret("");
    const std::pair<const char*, const char*> cases[] = {
        {"loading https://user:pw@example.org/a.swf now", "loading https://<redacted>@example.org/a.swf now"},
        {"ftp://anon@host", "ftp://<redacted>@host"},
        {"mailto-ish a@b and https://example.org/x?mail=a@b", "mailto-ish a@b and https://example.org/x?mail=a@b"},
        {"two: http://a:b@x/ http://y/", "two: http://<redacted>@x/ http://y/"},
        {"cookie sid=abc123; and sid=abc123", "cookie <redacted>; and <redacted>"},
        {"plain text", "plain text"},
        {"https://", "https://"},
    };
    for (auto [in, out] : cases) EXPECT_EQ(redact(in), out) << in;
}

}  // namespace
}  // namespace pennon::log::log_redact_test

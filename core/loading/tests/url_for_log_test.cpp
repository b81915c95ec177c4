// URLs as log lines show them: no user, password, query or fragment.
#include <gtest/gtest.h>

#include "core/loading/movie_handoff.hpp"

namespace url_for_log_test {

namespace {

TEST(UrlForLog, UserPasswordQueryAndFragmentStayOut) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://ann:secret@host.test/a.swf", "http://host.test/a.swf"},
        {"https://ann@host.test:8080/dir/a.swf?token=1", "https://host.test:8080/dir/a.swf"},
        {"ftp://u:p@w@host.test/x", "ftp://host.test/x"},
        {"http://host.test/path/with@sign.swf", "http://host.test/path/with@sign.swf"},
        {"http://host.test/a.swf#frame", "http://host.test/a.swf"},
        {"file:///home/ann/a.swf", "file:///home/ann/a.swf"},
        {"relative/a.swf?x=y", "relative/a.swf"},
        {"http://ann:pw@host.test", "http://host.test"},
    };
    for (const auto& [url, shown] : cases) EXPECT_EQ(pennon_loading::url_for_log(url), shown) << url;
}

}  // namespace

}  // namespace url_for_log_test

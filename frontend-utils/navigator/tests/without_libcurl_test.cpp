// Without libcurl the player still starts: requests over HTTP fail with the
// loader's message, the cookie jar takes nothing, local files still load.
// The loader is made to miss the library in a process of its own: this test
// program run again with a folder first in its library path whose
// "libcurl.so.4" is not a library.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "base/switches.hpp"
#include "frontend-utils/curl/curl_library.hpp"
#include "frontend-utils/navigator/backend.hpp"
#include "frontend-utils/navigator/http_client.hpp"
#include "frontend-utils/navigator/tests/test_server.hpp"
#include "testlib/files/temp_folder.hpp"

extern char** environ;

namespace pennon_navigator {
namespace {

namespace fs = std::filesystem;
using pennon_core::Request;

TEST(WithoutLibcurl, RequestsFailWithTheLoadersMessage) {
    testlib::TempFolder dir("no-libcurl");
    std::ofstream(dir.path / "libcurl.so.4") << "";
    std::ofstream(dir.path / "local.txt") << "read without the network";
    std::vector<std::string> env{"PENNON_NO_CURL_CHILD=" + dir.path.string(), "LD_LIBRARY_PATH=" + dir.path.string()};
    for (char** e = environ; *e; ++e)
        if (!std::string_view(*e).starts_with("LD_LIBRARY_PATH=")) env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = "child", filter = "--gtest_filter=WithoutLibcurlChild.*";
    char* argv[] = {self.data(), filter.data(), nullptr};
    const std::string exe = fs::read_symlink("/proc/self/exe").string();
    const pid_t pid = fork();
    if (pid == 0) {
        ::execve(exe.c_str(), argv, envp.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's checks failed (its output is above)";
}

// Run by the test above in a process of its own.
TEST(WithoutLibcurlChild, Checks) {
    const char* dir = pennon::read_switch("PENNON_NO_CURL_CHILD");
    if (dir == nullptr) GTEST_SKIP() << "run by WithoutLibcurl";
    const auto& curl = pennon_curl::curl_library();
    ASSERT_FALSE(curl) << "libcurl was found after all";
    EXPECT_NE(fmt::format("{}", curl.error()).find(std::string(dir) + "/libcurl.so.4"), std::string::npos)
        << fmt::format("{}", curl.error());

    testing::Fixture f;
    NavigatorSettings s;
    s.base_url = *pennon_url::Url::parse("http://127.0.0.1:9/movie.swf");
    s.cookie = "session=abc123; Path=/";
    auto nav = f.make(s);
    EXPECT_TRUE(nav->cookies()->lines().empty());
    EXPECT_FALSE(nav->cookies()->add_set_cookie("a=1", s.base_url));

    auto client = HttpClient::build({}, nav->cookies());
    ASSERT_TRUE(client);
    HttpRequest request;
    request.url = s.base_url;
    auto answer = f.run((*client)->execute(request));
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().kind, HttpError::Kind::Request);
    EXPECT_EQ(answer.error().text, "error sending request for url (http://127.0.0.1:9/movie.swf)");
    ASSERT_EQ(answer.error().causes.size(), 1u);
    EXPECT_EQ(answer.error().causes[0], "libcurl couldn't be loaded: " + fmt::format("{}", curl.error()));

    auto fetched = testing::load(f, *nav, Request::get("http://127.0.0.1:9/movie.swf"));
    ASSERT_FALSE(fetched);
    EXPECT_NE(fetched.error().find("libcurl couldn't be loaded"), std::string::npos) << fetched.error();

    auto local = testing::load(f, *nav, Request::get("file://" + std::string(dir) + "/local.txt"));
    ASSERT_TRUE(local) << local.error();
    EXPECT_EQ(testing::text(*local), "read without the network");
}

}  // namespace
}  // namespace pennon_navigator

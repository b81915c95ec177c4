#include "desktop/launcher/start/player_command.hpp"
#include "desktop/launcher/start/page_access.hpp"

#include <gtest/gtest.h>

namespace pennon_launcher::player_command_test {
namespace {

using embedded_movie::EmbeddedMovie;

EmbeddedMovie movie(const std::string& url, std::optional<std::string> flashvars = {},
                    std::optional<std::string> name = {}) {
    return EmbeddedMovie{*pennon_url::Url::parse(url), std::move(flashvars), std::move(name)};
}

TEST(PlayerArguments, MovieAddressQueryAndFlashVarsInOrder) {
    PageMovies m = movie_alone(*pennon_url::Url::parse("http://127.0.0.1/g/game.swf?x=1&y=&=v"));
    m.movie.flashvars = "a=b+c&%3D=%26";
    Player player{{"--no-gui"}, std::filesystem::path("/bin/true")};
    std::vector<std::string> want{"http://127.0.0.1/g/game.swf?x=1&y=&=v",
                                  "--tcp-connections",
                                  "allow",
                                  "--title=Zorg",
                                  "-Px=1",
                                  "-Py=",
                                  "-Pa=b c",
                                  "-P==&",
                                  "--no-gui"};
    EXPECT_EQ(player_arguments(m, std::string("Zorg"), player), want);
}

TEST(PlayerArguments, CompanionsAndBeside) {
    PageMovies m{movie("https://h/a.swf"),
                 {movie("https://h/dir/My%20Game.old.swf"), movie("https://h/c.swf", {}, std::string("Chat"))},
                 std::string("Page"),
                 true};
    std::vector<std::string> want{"https://h/a.swf",
                                  "--tcp-connections",
                                  "allow",
                                  "--companion=https://h/dir/My%20Game.old.swf",
                                  "--companion-name=My Game.old",
                                  "--companion=https://h/c.swf",
                                  "--companion-name=Chat",
                                  "--companion-beside"};
    EXPECT_EQ(player_arguments(m, std::nullopt, Player{{}, {}}), want);
    m.companions.clear();
    EXPECT_EQ(player_arguments(m, std::nullopt, Player{{}, {}}).size(), 3u) << "beside needs a companion";
}

TEST(CompanionName, FromThePathOrTheWholeAddress) {
    EXPECT_EQ(companion_name(movie("https://h/.swf")), ".swf");
    EXPECT_EQ(companion_name(movie("https://h/")), "https://h/");
    EXPECT_EQ(companion_name(movie("https://h/a/%ZZb%41.swf")), "%ZZbA");
    EXPECT_EQ(companion_name(movie("https://h/a/%FF.swf")), "\xEF\xBF\xBD");
}

// The cookie goes to the player's environment (same user only), never to
// its command line, which every local user can read in /proc.
TEST(PlayerEnvironment, CookieKeyPlayTimeAndMarker) {
    Game game{"http://127.0.0.1/g.swf", std::nullopt, std::string("zorg")};
    auto env = player_environment(game, std::chrono::system_clock::time_point(std::chrono::milliseconds(1234567)),
                                  std::string("CF_Authorization=a=b"), std::filesystem::path("/run/m/1-2"));
    auto value = [&](const char* name) {
        const char* v = find_variable(env, name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    EXPECT_EQ(value("PENNON_APP_ID"), "com.orvex.GamesLauncher");
    EXPECT_EQ(value("PENNON_LAUNCHER_GAME"), "zorg");
    EXPECT_EQ(value("PENNON_LAUNCHER_PLAY_TIME"), "1234567");
    EXPECT_EQ(value("PENNON_LAUNCHER_STARTING"), "/run/m/1-2");
    EXPECT_EQ(value("PENNON_LAUNCHER_COOKIE"), "CF_Authorization=a=b; Path=/");
    PageMovies m = movie_alone(*pennon_url::Url::parse(game.url));
    for (const auto& a : player_arguments(m, std::nullopt, Player{{"--no-gui"}, {}}))
        EXPECT_EQ(a.find("CF_Authorization"), std::string::npos) << a;

    Game keyless{"http://127.0.0.1/g.swf", std::nullopt, std::nullopt};
    auto before_epoch = std::chrono::system_clock::time_point(std::chrono::milliseconds(-5));
    auto env2 = player_environment(keyless, before_epoch, std::nullopt, std::nullopt);
    EXPECT_EQ(find_variable(env2, "PENNON_LAUNCHER_PLAY_TIME"), nullptr);
    EXPECT_EQ(find_variable(env2, "PENNON_LAUNCHER_STARTING"), nullptr);
    EXPECT_EQ(find_variable(env2, "PENNON_LAUNCHER_COOKIE"), nullptr);
}

TEST(MoviesOfAnswer, PagesAndMovies) {
    auto base = *pennon_url::Url::parse("http://127.0.0.1/game/");
    auto page = movies_of_answer(base, std::string("Text/HTML; charset=utf-8"),
                                 "<title>T</title><embed src=a.swf><embed src=b.swf><embed src=c.swf>"
                                 "<script>function toggleSbS(){}</script>");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->movie.url.href(), "http://127.0.0.1/game/a.swf");
    ASSERT_EQ(page->companions.size(), 2u);
    EXPECT_EQ(page->companions[1].url.href(), "http://127.0.0.1/game/c.swf");
    EXPECT_EQ(page->title, "T");
    EXPECT_TRUE(page->beside);

    EXPECT_EQ(movies_of_answer(base, std::string("text/plain"), "nothing here").error().message(),
              "Couldn't find the game on its page.");
    auto typed = movies_of_answer(base, std::string("application/x-shockwave-flash"), "");
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->movie.url.href(), "http://127.0.0.1/game/");
    auto by_name = movies_of_answer(*pennon_url::Url::parse("http://h/x.swf?q"), std::string("application/octet"), "");
    ASSERT_TRUE(by_name);
    EXPECT_FALSE(movies_of_answer(base, std::string("application/octet-stream"), ""));
}

TEST(SignInGate, SuffixOrLoginPath) {
    EXPECT_TRUE(is_sign_in(*pennon_url::Url::parse("https://team.cloudflareaccess.com/x")));
    EXPECT_TRUE(is_sign_in(*pennon_url::Url::parse("http://127.0.0.1/cdn-cgi/access/login/x?y")));
    EXPECT_FALSE(is_sign_in(*pennon_url::Url::parse("http://127.0.0.1/cdn-cgi/access/logout")));
    EXPECT_FALSE(is_sign_in(*pennon_url::Url::parse("https://cloudflareaccess.com.evil/")));
}

}  // namespace
}  // namespace pennon_launcher::player_command_test

#include <gtest/gtest.h>

#include "base/oneshot.hpp"
#include "base/panic.hpp"
#include "core/player/player_builder.hpp"

namespace pennon_core::fetch_test {
namespace {

class Response final : public SuccessResponse {
public:
    explicit Response(std::string url) : url_(std::move(url)) {}
    std::string url() const override { return url_; }
    void set_url(std::string url) override { url_ = std::move(url); }
    std::uint16_t status() const override { return 200; }
    bool redirected() const override { return false; }
    pennon::Future<BodyResult> body() override { co_return BodyResult{}; }
    std::optional<std::string> text_encoding() const override { return std::nullopt; }
    pennon::Future<ChunkResult> next_chunk() override { co_return ChunkResult{}; }
    std::expected<std::optional<std::uint64_t>, LoadError> expected_length() override { return std::nullopt; }

private:
    std::string url_;
};

// A host whose loads finish when the test says so.
struct Host {
    std::vector<std::string> requested;
    std::vector<pennon::Sender<FetchResult>> pending;
};

class Navigator final : public NavigatorBackend {
public:
    explicit Navigator(std::shared_ptr<Host> host) : host_(std::move(host)) {}
    void navigate_to_url(const std::string&, const std::string&,
                         const std::optional<pennon_core::NavigationForm>&) override {}
    pennon::Future<FetchResult> fetch(Request request) override {
        host_->requested.push_back(request.url);
        auto [tx, rx] = pennon::oneshot<FetchResult>();
        host_->pending.push_back(std::move(tx));
        return wait(std::move(rx));
    }
    std::expected<pennon_url::Url, pennon_url::ParseError> resolve_url(const std::string& url) override {
        return pennon_url::Url::parse(url);
    }
    void spawn_future(pennon::Future<LoadResult>) override {}

private:
    static pennon::Future<FetchResult> wait(pennon::Receiver<FetchResult> rx) {
        auto answer = co_await rx;
        if (!answer) co_return std::unexpected(ErrorResponse{"", LoadError(LoadError::Kind::Cancelled, "")});
        co_return std::move(*answer);
    }
    std::shared_ptr<Host> host_;
};

CompatibilityRules rules() {
    return CompatibilityRules({
        {"move", {{"old.test", "new.test", std::nullopt, RuleStage::Request, 0b111}}, {}},
        {"land", {{"cdn.test", "mirror.test", "https", RuleStage::Response, 0b001}}, {}},
        {"ads", {}, {{"*.ads.test", 0b111}}},
    });
}

struct Fixture {
    std::shared_ptr<Host> host = std::make_shared<Host>();
    std::shared_ptr<SharedPlayer> shared =
        PlayerBuilder{}.with_navigator(std::make_unique<Navigator>(host)).with_compatibility_rules(rules()).build();

    // As a loader does: the call under the player's lock, the polls without it.
    pennon::Future<FetchResult> fetch(std::string url, FetchKind kind) {
        std::lock_guard lock(shared->mutex);
        return shared->player->fetch(Request::get(std::move(url)), kind);
    }
};

FetchResult poll_ready(pennon::Future<FetchResult>& f) {
    auto p = f.poll(pennon::Waker{});
    EXPECT_TRUE(p.is_ready());
    if (!p.is_ready()) return std::unexpected(ErrorResponse{"", LoadError(LoadError::Kind::Cancelled, "")});
    return p.take();
}

TEST(Fetch, ABlockedUrlNeverReachesTheHost) {
    Fixture fx;
    auto f = fx.fetch("http://cdn.ads.test/ad.swf", FetchKind::UrlLoaderData);
    FetchResult r = poll_ready(f);
    EXPECT_TRUE(fx.host->requested.empty());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().url, "http://cdn.ads.test/ad.swf");
    EXPECT_EQ(r.error().error.display(), "Blocked host: *.ads.test");
    EXPECT_THROW((void)f.poll(pennon::Waker{}), pennon::Panic);  // it ran once
}

TEST(Fetch, RequestRewritesReachTheHostAndResponseUrlsAreCheckedAgain) {
    struct Case {
        const char* url;
        FetchKind kind;
        const char* requested;
        const char* final_url;  // where the host says the answer came from
        const char* reported;
    };
    const Case cases[] = {
        {"http://old.test/a.swf", FetchKind::Other, "http://new.test/a.swf", "http://new.test/a.swf",
         "http://new.test/a.swf"},
        // A redirect to a host a response rule rewrites, for movie loads only.
        {"http://site.test/a.swf", FetchKind::Movie, "http://site.test/a.swf", "http://cdn.test/b.swf",
         "https://mirror.test/b.swf"},
        {"http://site.test/a.swf", FetchKind::Other, "http://site.test/a.swf", "http://cdn.test/b.swf",
         "http://cdn.test/b.swf"},
        // Block rules look at requests only: a redirect to a blocked host passes.
        {"http://site.test/a.swf", FetchKind::Movie, "http://site.test/a.swf", "http://x.ads.test/b.swf",
         "http://x.ads.test/b.swf"},
    };
    for (const Case& c : cases) {
        Fixture fx;
        auto f = fx.fetch(c.url, c.kind);
        EXPECT_TRUE(f.poll(pennon::Waker{}).is_pending());
        ASSERT_EQ(fx.host->requested, std::vector<std::string>{c.requested});
        std::move(fx.host->pending[0]).send(FetchResult(std::make_unique<Response>(c.final_url)));
        FetchResult r = poll_ready(f);
        ASSERT_TRUE(r);
        EXPECT_EQ((*r)->url(), c.reported) << c.url;
    }
}

TEST(Fetch, HostErrorsPassUnchanged) {
    Fixture fx;
    auto f = fx.fetch("http://site.test/a.swf", FetchKind::Movie);
    std::move(fx.host->pending.at(0))
        .send(std::unexpected(
            ErrorResponse{"http://site.test/a.swf", LoadError(LoadError::Kind::FetchError, "no route")}));
    FetchResult r = poll_ready(f);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().error.display(), "Could not fetch: \"no route\"");
}

TEST(Fetch, AResponseAfterThePlayerWentIsDeliveredUnchecked) {
    Fixture fx;
    auto f = fx.fetch("http://site.test/a.swf", FetchKind::Movie);
    auto host = fx.host;
    fx.shared.reset();  // the future kept no strong handle
    std::move(host->pending.at(0)).send(FetchResult(std::make_unique<Response>("http://cdn.test/b.swf")));
    FetchResult r = poll_ready(f);
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)->url(), "http://cdn.test/b.swf");
}

TEST(Fetch, TheNullNavigatorServesLocalFilesOnly) {
    auto shared = PlayerBuilder{}.build();
    auto f = shared->player->fetch(Request::get("http://example.test/x.swf"), FetchKind::Movie);
    FetchResult r = poll_ready(f);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().url, "http://example.test/x.swf");
    EXPECT_EQ(r.error().error.kind(), LoadError::Kind::FetchError);
    // A missing local file fails when its body is read.
    auto local = shared->player->fetch(Request::get("file:///no/such/x.swf"), FetchKind::Movie);
    FetchResult l = poll_ready(local);
    ASSERT_TRUE(l);
    EXPECT_EQ((*l)->url(), "file:///no/such/x.swf");
}

}  // namespace
}  // namespace pennon_core::fetch_test

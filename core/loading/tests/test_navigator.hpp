#pragma once
// A navigator for tests: serves the files of a folder (and bytes given
// inline) under an http URL, each route scripted with its status, chunk
// sizes, a cut in the body, delays on the fake clock or an endless body, and
// records every request. Spawned loads run on a local executor the test
// drives; delayed chunks come once the clock has passed them and
// `wake_due` is called.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/executor.hpp"
#include "core/backend/navigator.hpp"

namespace pennon_loading::testing {

struct Route {
    // The body: a file of the served folder, or these bytes.
    std::optional<std::string> file{};
    std::vector<std::uint8_t> bytes{};
    std::uint16_t status = 200;
    bool redirected = false;
    // Where the answer says it ended after its redirects; the URL asked when none.
    std::optional<std::string> ended_at{};
    // The sizes of the chunks in order, the last one repeating; 4096 when empty.
    std::vector<std::size_t> chunks{};
    // The body fails after this many bytes.
    std::optional<std::size_t> cut_after{};
    // Every chunk comes this long after it is asked for, on the fake clock.
    std::chrono::milliseconds delay{0};
    // What expected_length says; the body's length when not given.
    std::optional<std::optional<std::uint64_t>> announced{};
    // Chunks of zeros without end.
    bool endless = false;
    // The fetch fails as a refused connection does.
    bool refuse = false;
    // Told when the body's last byte is handed out.
    std::function<void()> on_last_byte{};
    // Counts the reads of the whole body (SuccessResponse::body).
    std::shared_ptr<int> whole_reads{};
};

class TestNavigator final : public pennon_core::NavigatorBackend {
public:
    explicit TestNavigator(std::filesystem::path folder, std::string base = "http://pennon.test/");
    ~TestNavigator() override;

    // Scripts the answer for a URL (absolute, or relative to the base). A URL
    // without a route is served from the folder by its path, or is a 404.
    void route(const std::string& url, Route route);

    void navigate_to_url(const std::string& url, const std::string& target,
                         const std::optional<pennon_core::NavigationForm>& form) override;
    pennon::Future<pennon_core::FetchResult> fetch(pennon_core::Request request) override;
    std::expected<pennon_url::Url, pennon_url::ParseError> resolve_url(const std::string& url) override;
    void spawn_future(pennon::Future<pennon_core::LoadResult> future) override;

    // Polls the spawned loads until none can move.
    void run();
    // Runs the loads, waiting for wake-ups from other threads, until `done`
    // holds (true) or ten seconds pass (false).
    bool run_until(const std::function<bool()>& done);
    // Wakes the chunks whose delay has passed on the clock, then runs.
    void wake_due();

    struct Recorded {
        pennon_core::Request request;
        std::string url;  // resolved
    };
    const std::vector<Recorded>& requests() const { return requests_; }
    struct Navigation {
        std::string url, target;
        std::optional<pennon_core::NavigationForm> form;
    };
    const std::vector<Navigation>& navigations() const { return navigations_; }
    // The results of the spawned loads that ended, in the order they ended.
    const std::vector<pennon_core::LoadResult>& results() const { return *results_; }
    std::size_t live_loads() const { return executor_.live_tasks(); }

    struct Timers;

private:
    std::filesystem::path folder_;
    std::string base_;
    std::map<std::string, Route> routes_;
    std::vector<Recorded> requests_;
    std::vector<Navigation> navigations_;
    std::shared_ptr<std::vector<pennon_core::LoadResult>> results_;
    std::shared_ptr<Timers> timers_;
    pennon::LocalExecutor executor_;
};

}  // namespace pennon_loading::testing

/*
 * Answers the loader's fetches from scripted routes or from files in a folder, with no network.
 * fetch hands back a future that already holds either an error or a response, and the response
 * then cuts its body into chunks as its route says. Loads given to spawn_future advance when the
 * test drives the executor, and their results gather in a shared list. A delayed chunk leaves its
 * waker in timers shared by the navigator and its responses; run() does not fire them, so a test
 * moves the clock and then calls wake_due().
 */
#include "core/loading/tests/test_navigator.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>

#include "core/loading/body_buffer.hpp"
#include "platform/clock.hpp"

namespace pennon_loading::testing {

using pennon_core::ChunkResult;
using pennon_core::ErrorResponse;
using pennon_core::FetchResult;
using pennon_core::LoadError;

// The wakers of delayed chunks, woken when the clock has passed them.
struct TestNavigator::Timers {
    std::mutex mutex;
    std::vector<std::pair<pennon_platform::Instant, pennon::Waker>> waiting;
    void wake_due() {
        // The due wakers are copied out under the lock and woken after it is released. A wake that
        // led straight back into Until::poll would otherwise lock the same non-recursive mutex
        // twice.
        std::vector<pennon::Waker> due;
        {
            std::lock_guard lock(mutex);
            const auto now = pennon_platform::now();
            // Later wakers go to the front and stay. One whose instant equals now is due, matching
            // the >= in Until::poll; with a different boundary a future could be woken and find
            // itself still pending.
            auto it = std::partition(waiting.begin(), waiting.end(), [&](const auto& w) { return w.first > now; });
            for (auto i = it; i != waiting.end(); ++i) due.push_back(i->second);
            waiting.erase(it, waiting.end());
        }
        for (auto& w : due) w.wake();
    }
};

namespace {

// Ready once the clock has reached the instant.
struct Until {
    pennon_platform::Instant at;
    std::shared_ptr<TestNavigator::Timers> timers;
    pennon::Poll<void> poll(const pennon::Waker& waker) {
        if (pennon_platform::now() >= at) return pennon::Poll<void>::ready();
        std::lock_guard lock(timers->mutex);
        timers->waiting.emplace_back(at, waker);
        return pennon::pending;
    }
};

class ScriptedResponse final : public pennon_core::SuccessResponse {
public:
    ScriptedResponse(std::string url, Route route, std::shared_ptr<std::vector<std::uint8_t>> body,
                     std::shared_ptr<TestNavigator::Timers> timers)
        : url_(std::move(url)), route_(std::move(route)), body_(std::move(body)), timers_(std::move(timers)) {}

    std::string url() const override { return url_; }
    void set_url(std::string url) override { url_ = std::move(url); }
    std::optional<std::string> text_encoding() const override { return std::nullopt; }
    std::uint16_t status() const override { return route_.status; }
    bool redirected() const override { return route_.redirected; }

    pennon::Future<pennon_core::BodyResult> body() override {
        // Counts calls of body(), whether or not the read is ever finished, so a test can tell a
        // whole read from a chunked one.
        if (route_.whole_reads) ++*route_.whole_reads;
        return whole(this);
    }

    pennon::Future<ChunkResult> next_chunk() override { return chunk(this); }

    // A route can announce a length that differs from the body. A body with cut_after still
    // reports its full size, so the reader has been promised more than it will get.
    std::expected<std::optional<std::uint64_t>, LoadError> expected_length() override {
        if (route_.announced) return *route_.announced;
        if (route_.endless) return std::optional<std::uint64_t>{};
        return std::optional<std::uint64_t>(body_->size());
    }

private:
    std::size_t next_size() {
        std::size_t n = 4096;
        // The last size repeats once the list runs out: sizes 10 and 20 give 10, 20, 20 and so on.
        // Without a list it is 4096, and a size of 0 is raised to 1 so that each read moves
        // forward.
        if (!route_.chunks.empty()) n = route_.chunks[std::min(index_, route_.chunks.size() - 1)];
        ++index_;
        return std::max<std::size_t>(n, 1);
    }

    // The coroutine keeps a plain pointer, so the response must outlive the future. Reads share
    // pos_ and index_, so one must finish before the next starts.
    static pennon::Future<ChunkResult> chunk(ScriptedResponse* self) {
        if (self->route_.delay.count() > 0) {
            // Named: a temporary with a destructor in a co_await is not safe
            // with every compiler.
            Until until{pennon_platform::now() + self->route_.delay, self->timers_};
            co_await until;
        }
        const std::size_t n = self->next_size();
        // An endless body is zeros and never moves pos_, so it does not reach the end test below.
        if (self->route_.endless) co_return std::optional(std::vector<std::uint8_t>(n));
        std::size_t end = self->body_->size();
        // With a body of 10 bytes, a cut after 6 and chunks of 4, the reads give 4 bytes, 2 bytes,
        // then the error. A cut at or past the body's size changes nothing, and the body ends
        // normally.
        if (self->route_.cut_after) end = std::min(end, *self->route_.cut_after);
        if (self->pos_ >= end) {
            if (self->route_.cut_after && *self->route_.cut_after < self->body_->size())
                co_return std::unexpected(LoadError(LoadError::Kind::FetchError, "connection reset"));
            co_return std::optional<std::vector<std::uint8_t>>{};
        }
        const std::size_t take = std::min(n, end - self->pos_);
        std::vector<std::uint8_t> out(self->body_->begin() + static_cast<std::ptrdiff_t>(self->pos_),
                                      self->body_->begin() + static_cast<std::ptrdiff_t>(self->pos_ + take));
        self->pos_ += take;
        // Runs before the last chunk is handed over, so the reader has not seen it yet. It is not
        // reached for an empty body or one cut short.
        if (self->pos_ == self->body_->size() && self->route_.on_last_byte) self->route_.on_last_byte();
        co_return std::optional(std::move(out));
    }

    // Held to the memory admission as a navigator holds a body it reads whole.
    static pennon::Future<pennon_core::BodyResult> whole(ScriptedResponse* self) {
        BodyBuffer all;
        for (;;) {
            pennon::Future<ChunkResult> next = chunk(self);
            ChunkResult c = co_await next;
            if (!c) co_return std::unexpected(std::move(c.error()));
            if (!*c) break;
            // The buffer can refuse a chunk, and that refusal becomes the result of the whole
            // read; what was gathered so far is dropped.
            if (auto appended = all.append(**c); !appended) co_return std::unexpected(std::move(appended.error()));
        }
        co_return std::move(all).take();
    }

    std::string url_;
    Route route_;
    std::shared_ptr<std::vector<std::uint8_t>> body_;
    std::shared_ptr<TestNavigator::Timers> timers_;
    std::size_t index_ = 0;
    std::size_t pos_ = 0;
};

pennon::Future<FetchResult> ready(FetchResult r) { co_return std::move(r); }

}  // namespace

// The results and timers are shared pointers because the coroutines and responses that use them
// hold their own reference.
TestNavigator::TestNavigator(std::filesystem::path folder, std::string base)
    : folder_(std::move(folder)),
      base_(std::move(base)),
      results_(std::make_shared<std::vector<pennon_core::LoadResult>>()),
      timers_(std::make_shared<Timers>()) {}

TestNavigator::~TestNavigator() = default;

// Stored under the resolved URL, the same key fetch looks up, so "a.mp3" and its full address name
// one route. Setting a route again replaces the old one.
void TestNavigator::route(const std::string& url, Route route) {
    auto resolved = resolve_url(url);
    routes_[resolved ? resolved->href() : url] = std::move(route);
}

void TestNavigator::navigate_to_url(const std::string& url, const std::string& target,
                                    const std::optional<pennon_core::NavigationForm>& form) {
    navigations_.push_back(Navigation{url, target, form});
}

std::expected<pennon_url::Url, pennon_url::ParseError> TestNavigator::resolve_url(const std::string& url) {
    auto base = pennon_url::Url::parse(base_);
    if (!base) return base;
    return pennon_url::Url::parse(url, &*base);
}

pennon::Future<FetchResult> TestNavigator::fetch(pennon_core::Request request) {
    auto resolved = resolve_url(request.url);
    const std::string href = resolved ? resolved->href() : request.url;
    // Recorded before anything can fail, so a test also sees requests that were refused or whose
    // URL did not parse.
    requests_.push_back(Recorded{request, href});
    if (!resolved)
        return ready(std::unexpected(ErrorResponse{href, LoadError(LoadError::Kind::FetchError, "invalid URL")}));
    Route route;
    // The route is copied, so the same URL can be fetched again. Without a route the URL's path
    // names a file; its leading slash is cut off, because joining an absolute path would replace
    // folder_.
    if (auto it = routes_.find(href); it != routes_.end()) route = it->second;
    else route.file = pennon_url::percent_decode(resolved->path()).substr(1);
    if (route.refuse)
        return ready(
            std::unexpected(ErrorResponse{href, LoadError(LoadError::Kind::FetchError, "connection refused")}));
    auto body = std::make_shared<std::vector<std::uint8_t>>(route.bytes);
    // A file's contents take the place of the route's own bytes, and a file that cannot be opened
    // gives 404 whatever status the route had.
    if (route.file) {
        std::ifstream in(folder_ / *route.file, std::ios::binary);
        if (!in) {
            route.status = 404;
        } else {
            body->assign(std::istreambuf_iterator<char>(in), {});
        }
    }
    if (route.status < 200 || route.status >= 300)
        return ready(std::unexpected(
            ErrorResponse{href, LoadError::http_not_ok(href, route.status, route.redirected, body->size())}));
    // Taken before the route is moved into the response on the next line.
    const std::string end = route.ended_at.value_or(href);
    return ready(FetchResult(std::make_unique<ScriptedResponse>(end, std::move(route), std::move(body), timers_)));
}

namespace {
pennon::Future<void> recorded(pennon::Future<pennon_core::LoadResult> future,
                              std::shared_ptr<std::vector<pennon_core::LoadResult>> results) {
    // Stored when the load finishes, so the results stand in order of completion, which need not
    // be the order of spawning.
    pennon_core::LoadResult result = co_await future;
    results->push_back(std::move(result));
}
}  // namespace

void TestNavigator::spawn_future(pennon::Future<pennon_core::LoadResult> future) {
    executor_.spawn(recorded(std::move(future), results_));
}

void TestNavigator::run() { executor_.run_until_idle(); }

bool TestNavigator::run_until(const std::function<bool()>& done) { return executor_.run_until(done); }

// Move the clock first: a waker not yet due stays in the list. The run() afterwards lets the woken
// loads go on within the same call.
void TestNavigator::wake_due() {
    timers_->wake_due();
    run();
}

}  // namespace pennon_loading::testing

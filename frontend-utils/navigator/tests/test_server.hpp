#pragma once
// The tests' servers (server.py) as a child process, its request log read
// line by line, and the pieces every navigator test needs: an executor that
// runs the player's futures, a recording host interface, a backend.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "base/executor.hpp"
#include "desktop/host/navigator_interface.hpp"
#include "frontend-utils/navigator/backend.hpp"

namespace pennon_navigator::testing {

class TestServer {
public:
    // Serves `files` under /files/.
    explicit TestServer(std::filesystem::path files = {});
    ~TestServer();

    std::string http(std::string_view path) const;
    std::string https(std::string_view path) const;
    std::string wrong_name(std::string_view path) const;
    std::string proxy() const;
    const std::filesystem::path& ca_file() const { return ca_; }
    std::uint16_t http_port() const { return http_port_; }

    // Every log line so far.
    std::vector<std::string> lines() const;
    // Request lines whose path starts with `prefix`.
    std::vector<std::string> requests(std::string_view prefix) const;
    // Waits until `count` such lines are there (false if it never happens).
    bool wait_requests(std::string_view prefix, std::size_t count) const;

private:
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    std::uint16_t http_port_ = 0, https_port_ = 0, wrong_port_ = 0, proxy_port_ = 0;
    std::filesystem::path dir_, ca_;
    std::thread reader_;
    mutable std::mutex m_;
    std::vector<std::string> lines_;
};

// Runs spawned futures on a local executor the test drives.
class LocalSpawner final : public FutureSpawner {
public:
    explicit LocalSpawner(pennon::LocalExecutor& ex) : ex_(ex) {}
    void spawn(pennon::Future<pennon_core::LoadResult> future) override;

private:
    pennon::LocalExecutor& ex_;
};

// Records what the backend hands the host; files are allowed or refused.
class RecordingInterface final : public pennon_desktop::host::NavigatorInterface {
public:
    bool allow_files = true;
    std::vector<std::string> websites, scripts;
    int restarts = 0;
    std::vector<std::filesystem::path> asked;

    void navigate_to_website(const pennon_url::Url& url) override { websites.push_back(url.href()); }
    void request_page_script(std::string script) override { scripts.push_back(std::move(script)); }
    bool request_restart() override {
        ++restarts;
        return true;
    }
    pennon::Future<bool> ask_socket_access(std::string, std::uint16_t) override;
    pennon::Future<std::expected<pennon_desktop::host::LocalFile, std::error_code>> check_file_access(
        std::filesystem::path path) override;
};

struct Fixture {
    pennon::LocalExecutor ex;
    std::shared_ptr<RecordingInterface> ui = std::make_shared<RecordingInterface>();
    std::unique_ptr<ExternalNavigatorBackend> make(NavigatorSettings settings,
                                                   std::shared_ptr<pennon_frontend::PlayingContent> content = {});
    // Polls `future` on the executor until it ends.
    template <class T>
    T run(pennon::Future<T> future);
};

template <class T>
pennon::Future<void> store_into(pennon::Future<T> f, std::shared_ptr<std::optional<T>> out) {
    out->emplace(co_await f);
}

template <class T>
T Fixture::run(pennon::Future<T> future) {
    auto out = std::make_shared<std::optional<T>>();
    ex.spawn(store_into(std::move(future), out));
    if (!ex.run_until([&] { return out->has_value(); }, std::chrono::seconds(120)))
        throw std::runtime_error("the future never ended");
    return std::move(**out);
}

// The whole body of a fetch, or the load error's display text.
std::expected<pennon_core::Body, std::string> load(Fixture& f, pennon_core::NavigatorBackend& nav,
                                                   pennon_core::Request request);
std::string text(std::span<const std::uint8_t> bytes);
std::string sha256_hex(std::span<const std::uint8_t> bytes);
// n bytes of a fixed xorshift sequence: no run repeats, so a byte out of place shows.
std::vector<std::uint8_t> pattern(std::size_t n);

}  // namespace pennon_navigator::testing

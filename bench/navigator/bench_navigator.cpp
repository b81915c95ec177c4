// The navigator's throughput against curl on one local server: crowds of
// loads (20 x 10 MB at once, 10,000 x 1 KB one at a time and 50 at once,
// best of five in turns with one curl process given every URL), a 200 MB
// body with its peak memory, and a repeat load of a 10 MB movie from the disk
// cache against the server's own answer. Prints the figures and the goals;
// "crowds" as the argument runs only the crowds.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frontend-utils/navigator/backend.hpp"
#include "frontend-utils/navigator/cache/http_cache.hpp"
#include "frontend-utils/navigator/tests/test_server.hpp"

namespace {

using namespace pennon_navigator;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

long peak_rss_kib() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

long current_rss_kib() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Reads a whole body through the navigator and touches a byte of each of its
// pages (a body whose bytes were not really there yet would pay for them
// here); its size.
std::size_t load_size(testing::Fixture& f, ExternalNavigatorBackend& nav, const std::string& url) {
    auto r = testing::load(f, nav, pennon_core::Request::get(url));
    if (!r) {
        std::fprintf(stderr, "load failed: %s\n", r.error().c_str());
        std::exit(1);
    }
    unsigned sum = 0;
    for (std::size_t i = 0; i < r->size(); i += 4096) sum += (*r)[i];
    static volatile unsigned sink;
    sink = sum;
    return r->size();
}

// One lane of a crowd: loads the URLs from `next` on, `lanes` apart, each
// body whole, adding their sizes.
pennon::Future<void> lane(ExternalNavigatorBackend& nav, const std::vector<std::string>& urls, std::size_t next,
                          std::size_t lanes, std::size_t* bytes, std::size_t* left) {
    for (; next < urls.size(); next += lanes) {
        auto r = co_await nav.fetch(pennon_core::Request::get(urls[next]));
        if (!r) break;
        auto body = co_await std::move(*r)->body();
        if (!body) break;
        *bytes += body->size();
    }
    --*left;
}

// Loads every URL, `at_once` at a time; the seconds taken, or a negative
// number when a body went missing.
double crowd(testing::Fixture& f, ExternalNavigatorBackend& nav, const std::vector<std::string>& urls,
             std::size_t at_once, std::size_t total) {
    const auto t = Clock::now();
    std::size_t bytes = 0, left = at_once;
    for (std::size_t i = 0; i < at_once; ++i) f.ex.spawn(lane(nav, urls, i, at_once, &bytes, &left));
    f.ex.run_until([&] { return left == 0; }, std::chrono::seconds(600));
    return bytes == total ? seconds_since(t) : -1.0;
}

// curl with every URL in one config file (one process, connections kept),
// `at_once` in parallel.
double curl_crowd(const std::vector<std::string>& urls, std::size_t at_once) {
    const std::string config = "/tmp/navigator-bench-urls-" + std::to_string(::getpid());
    {
        std::ofstream out(config);
        for (const auto& u : urls) out << "url = \"" << u << "\"\noutput = /dev/null\n";
    }
    std::string cmd = "curl -s -K " + config + " 2>/dev/null";
    if (at_once > 1) cmd += " --parallel --parallel-max " + std::to_string(at_once);
    const auto t = Clock::now();
    const int rc = std::system(cmd.c_str());
    const double took = seconds_since(t);
    std::filesystem::remove(config);
    return rc == 0 ? took : -1.0;
}

// Best of five, taken in turns with curl.
void shape(testing::Fixture& f, ExternalNavigatorBackend& nav, const char* name, const std::vector<std::string>& urls,
           std::size_t at_once, std::size_t total) {
    double ours = 1e9, curls = 1e9;
    for (int round = 0; round < 5; ++round) {
        const double a = crowd(f, nav, urls, at_once, total);
        const double b = curl_crowd(urls, at_once);
        if (a < 0 || b < 0) {
            std::printf("%s: a load failed\n", name);
            std::exit(1);
        }
        ours = std::min(ours, a);
        curls = std::min(curls, b);
    }
    std::printf("%s: navigator %.1f ms, curl %.1f ms, ratio %.2f (goal >= 0.80)\n", name, ours * 1e3, curls * 1e3,
                curls / ours);
}

std::vector<std::string> urls_of(const testing::TestServer& server, std::size_t n, std::size_t size) {
    std::vector<std::string> urls;
    for (std::size_t i = 0; i < n; ++i)
        urls.push_back(server.http("/big?size=" + std::to_string(size) + "&n=" + std::to_string(i)));
    return urls;
}

}  // namespace

int main(int argc, char** argv) {
    testing::TestServer server;
    testing::Fixture f;
    NavigatorSettings plain;
    plain.base_url = *pennon_url::Url::parse(server.http("/"));
    auto nav = f.make(plain);

    // Only the crowds: "crowds" as the first argument.
    const bool crowds_only = argc > 1 && std::string(argv[1]) == "crowds";
    shape(f, *nav, "20 x 10 MB at once", urls_of(server, 20, 10'000'000), 20, 200'000'000);
    shape(f, *nav, "10,000 x 1 KB one at a time", urls_of(server, 10'000, 1000), 1, 10'000'000);
    shape(f, *nav, "10,000 x 1 KB, 50 at once", urls_of(server, 10'000, 1000), 50, 10'000'000);
    if (crowds_only) return 0;

    constexpr std::size_t big = 200'000'000;
    const std::string big_url = server.http("/big?size=" + std::to_string(big));
    const long rss_before = current_rss_kib();
    std::vector<double> ours, curls;
    for (int round = 0; round < 9; ++round) {
        auto t = Clock::now();
        if (load_size(f, *nav, big_url) != big) return 1;
        ours.push_back(seconds_since(t));
        t = Clock::now();
        const std::string cmd = "curl -s -o /dev/null '" + big_url + "'";
        if (std::system(cmd.c_str()) != 0) return 1;
        curls.push_back(seconds_since(t));
    }
    const double peak_ratio = double(peak_rss_kib() - rss_before) * 1024.0 / double(big);
    const double mb = double(big) / 1e6;
    std::printf("200 MB body: navigator %.0f MB/s, curl %.0f MB/s, ratio %.2f (goal >= 0.80)\n", mb / median(ours),
                mb / median(curls), median(curls) / median(ours));
    std::printf("200 MB body: peak memory growth %.2f x the body (goal <= 1.5)\n", peak_ratio);

    char templ[] = "/tmp/navigator-bench-XXXXXX";
    const std::filesystem::path dir = mkdtemp(templ);
    {
        NavigatorSettings cached = plain;
        cached.cache = cache::HttpCache::with_limits(dir, cache_budget, cache_daily_limit);
        cached.cache->drain();
        auto with_cache = f.make(cached);
        const std::string movie = server.http("/cache/movie.swf");
        testing::load(f, *nav,
                      pennon_core::Request::get(
                          server.http("/rule?name=movie.swf&type=swf&etag=%22m%22&cc=max-age%3D3600&size=10000000")));
        if (load_size(f, *with_cache, movie) != 10'000'000) return 1;
        cached.cache->drain();
        std::vector<double> network, disk;
        for (int round = 0; round < 9; ++round) {
            auto t = Clock::now();
            load_size(f, *nav, movie);
            network.push_back(seconds_since(t));
            t = Clock::now();
            load_size(f, *with_cache, movie);
            disk.push_back(seconds_since(t));
        }
        const auto asked = server.requests("/cache/movie.swf").size();
        std::printf(
            "10 MB movie: server %.2f ms, disk cache %.2f ms, %.1fx faster (goal >= 20x); %zu requests for 10 "
            "network loads\n",
            median(network) * 1e3, median(disk) * 1e3, median(network) / median(disk), asked);
    }
    std::filesystem::remove_all(dir);
    return 0;
}

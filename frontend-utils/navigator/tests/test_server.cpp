/*
 * Starts a child process running the server script and speaks to it over two pipes: its first
 * output line gives four ports, and later lines go from a reader thread into lines_, which m_
 * guards. The URL builders use those ports, and the request queries filter copies of the log. The
 * remaining helpers run a fetch to its end on the fixture's executor and make or digest test
 * bytes.
 */
#include "frontend-utils/navigator/tests/test_server.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "testlib/wait/eventually.hpp"

namespace pennon_navigator::testing {

namespace {
std::string python() { return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }
}  // namespace

// Blocks until the child has printed its ports line, so the ports are known once construction
// ends. A child that exits early closes its output, which ends the wait with an exception.
TestServer::TestServer(std::filesystem::path files) {
    char templ[] = "/tmp/navigator-test-XXXXXX";
    if (!mkdtemp(templ)) throw std::runtime_error("mkdtemp");
    dir_ = templ;
    ca_ = dir_ / "ca.pem";
    // With no folder given, the temporary one is served, the same folder that ca.pem is written
    // to.
    if (files.empty()) files = dir_;
    int to_child[2], from_child[2];
    // O_CLOEXEC drops the child's copies of all four pipe ends at exec; the dup2 copies on 0 and 1
    // don't inherit the flag. Without it the child would hold the write end of its own input and
    // never see end of file there.
    if (pipe2(to_child, O_CLOEXEC) != 0 || pipe2(from_child, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    // Built before fork, so that the child only has to call dup2, exec and _exit and allocates
    // nothing.
    const std::string py = python(), script = NAVIGATOR_TEST_SERVER, dir = files.string(), ca = ca_.string();
    pid_ = fork();
    if (pid_ == 0) {
        dup2(to_child[0], 0);
        dup2(from_child[1], 1);
        execlp(py.c_str(), py.c_str(), script.c_str(), "--dir", dir.c_str(), "--ca-out", ca.c_str(), nullptr);
        // Reached only when exec fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
    // The parent gives up the child's ends. If it kept from_child[1], reading out_ would never
    // reach end of file and the reader thread could not finish.
    close(to_child[0]);
    close(from_child[1]);
    in_ = to_child[1];
    out_ = from_child[0];
    FILE* f = fdopen(out_, "r");
    char buf[1 << 16];
    if (!fgets(buf, sizeof buf, f)) throw std::runtime_error("the test server did not start");
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (std::sscanf(buf, "ports %u %u %u %u", &a, &b, &c, &d) != 4) throw std::runtime_error(buf);
    http_port_ = static_cast<std::uint16_t>(a);
    https_port_ = static_cast<std::uint16_t>(b);
    wrong_port_ = static_cast<std::uint16_t>(c);
    proxy_port_ = static_cast<std::uint16_t>(d);
    // The thread takes over the same FILE, not the bare descriptor: the fgets above may already
    // have buffered log lines that followed the ports.
    reader_ = std::thread([this, f] {
        std::string line;
        char chunk[1 << 16];
        while (fgets(chunk, sizeof chunk, f)) {
            line += chunk;
            // A line longer than the chunk arrives in pieces, which are joined until the newline
            // comes. Only whole lines are stored.
            if (line.empty() || line.back() != '\n') continue;
            line.pop_back();
            std::lock_guard lock(m_);
            lines_.push_back(std::move(line));
            // A moved-from string has an unspecified value, so it is emptied before the next line
            // is appended.
            line.clear();
        }
        fclose(f);
    });
}

// The order matters: the child is ended and reaped first, because the reader leaves its loop only
// at end of file. After the join nothing uses lines_ or out_, which the reader has closed through
// its FILE.
TestServer::~TestServer() {
    close(in_);
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    if (reader_.joinable()) reader_.join();
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(dir_, ec);
}

std::string TestServer::http(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(http_port_) + std::string(path);
}
std::string TestServer::https(std::string_view path) const {
    return "https://localhost:" + std::to_string(https_port_) + std::string(path);
}
std::string TestServer::wrong_name(std::string_view path) const {
    return "https://localhost:" + std::to_string(wrong_port_) + std::string(path);
}
std::string TestServer::proxy() const { return "http://127.0.0.1:" + std::to_string(proxy_port_); }

std::vector<std::string> TestServer::lines() const {
    std::lock_guard lock(m_);
    return lines_;
}

// The prefix is compared with what follows the second space. For "REQ GET /files/a" the search
// from index 4 finds the space at 7, so the comparison starts at "/files/a". The whole line is
// returned, not just the path.
std::vector<std::string> TestServer::requests(std::string_view prefix) const {
    std::vector<std::string> out;
    std::lock_guard lock(m_);
    for (const auto& l : lines_) {
        if (!l.starts_with("REQ ")) continue;
        const auto sp = l.find(' ', 4);
        if (sp == std::string::npos) continue;
        if (std::string_view(l).substr(sp + 1).starts_with(prefix)) out.push_back(l);
    }
    return out;
}

bool TestServer::wait_requests(std::string_view prefix, std::size_t count) const {
    // Each check calls requests() anew and so releases m_ in between, letting the reader add
    // lines.
    return pennon_testlib::eventually([&] { return requests(prefix).size() >= count; });
}

void LocalSpawner::spawn(pennon::Future<pennon_core::LoadResult> future) {
    // The future is a parameter, not a capture: a coroutine keeps its parameters in its own frame,
    // while captures would die with this temporary lambda. The load's result is dropped.
    ex_.spawn(
        [](pennon::Future<pennon_core::LoadResult> f) -> pennon::Future<void> { (void)co_await f; }(std::move(future)));
}

pennon::Future<bool> RecordingInterface::ask_socket_access(std::string, std::uint16_t) { co_return false; }

pennon::Future<std::expected<pennon_desktop::host::LocalFile, std::error_code>> RecordingInterface::check_file_access(
    std::filesystem::path path) {
    // Recorded before the decision, so refused paths are in the list too.
    asked.push_back(path);
    if (!allow_files) co_return std::unexpected(std::make_error_code(std::errc::permission_denied));
    co_return pennon_desktop::host::open_regular_file(path);
}

std::unique_ptr<ExternalNavigatorBackend> Fixture::make(NavigatorSettings settings,
                                                        std::shared_ptr<pennon_frontend::PlayingContent> content) {
    return std::make_unique<ExternalNavigatorBackend>(std::make_shared<LocalSpawner>(ex), ui, std::move(settings),
                                                      std::move(content));
}

namespace {
// Joins the two places where a load can fail, the fetch and the reading of the body, into one
// display text. The response stays in r, in this coroutine's frame, while its body is awaited.
pennon::Future<std::expected<pennon_core::Body, std::string>> load_body(pennon::Future<pennon_core::FetchResult> f) {
    auto r = co_await f;
    if (!r) co_return std::unexpected(r.error().error.display());
    auto body = co_await (*r)->body();
    if (!body) co_return std::unexpected(body.error().display());
    co_return std::move(*body);
}
}  // namespace

std::expected<pennon_core::Body, std::string> load(Fixture& f, pennon_core::NavigatorBackend& nav,
                                                   pennon_core::Request request) {
    return f.run(load_body(nav.fetch(std::move(request))));
}

std::string text(std::span<const std::uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string sha256_hex(std::span<const std::uint8_t> bytes) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(bytes.data(), bytes.size(), md, &n, EVP_sha256(), nullptr);
    std::string out;
    static constexpr char hex[] = "0123456789abcdef";
    // Two digits for each byte, high half first: 0xaf gives "af", and the 32 bytes of a digest
    // give 64 characters.
    for (unsigned i = 0; i < n; ++i) {
        out += hex[md[i] >> 4];
        out += hex[md[i] & 15];
    }
    return out;
}

std::vector<std::uint8_t> pattern(std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    // The seed must not be zero, or each step would give zero again. As it is fixed, a shorter
    // pattern is the beginning of a longer one.
    std::uint32_t x = 2463534242u;
    for (auto& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<std::uint8_t>(x);
    }
    return bytes;
}

}  // namespace pennon_navigator::testing

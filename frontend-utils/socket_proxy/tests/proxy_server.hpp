/*
 * Runs a Python proxy as a child for the tests and builds URLs for its ports. The constructor
 * returns once the child has printed its port line, so the URLs can be used from then on. After
 * that a thread collects the child's further output, which lines_starting() searches under the
 * same mutex. The destructor ends the child first, which in turn ends the thread.
 */
#pragma once
// The test proxy (proxy_server.py) in a child process.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace pennon_socket_proxy::testing {

class ProxyServer {
public:
    ProxyServer() {
        // An array and not a pointer to a literal: mkdtemp writes the final name over the X
        // characters.
        char templ[] = "/tmp/socket-proxy-test-XXXXXX";
        if (!mkdtemp(templ)) throw std::runtime_error("mkdtemp");
        dir_ = templ;
        ca_ = (dir_ / "ca.pem").string();
        int to_child[2], from_child[2];
        // With O_CLOEXEC the child's original pipe ends vanish at exec, while the copies that dup2
        // puts on 0 and 1 stay open.
        if (pipe2(to_child, O_CLOEXEC) != 0 || pipe2(from_child, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        const std::string py = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
        const std::string script = SOCKET_PROXY_TEST_SERVER;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(to_child[0], 0);
            dup2(from_child[1], 1);
            execlp(py.c_str(), py.c_str(), script.c_str(), ca_.c_str(), nullptr);
            // Reached when exec fails. _exit skips the exit handlers and stdio buffers copied from
            // the parent, whose fgets then sees the end of the pipe and throws.
            _exit(127);
        }
        // The parent drops the child's ends. If it kept the write end, reading would never reach
        // an end of file after the child's death.
        close(to_child[0]);
        close(from_child[1]);
        in_ = to_child[1];
        FILE* f = fdopen(from_child[0], "r");
        char buf[4096];
        if (!fgets(buf, sizeof buf, f)) throw std::runtime_error("the proxy did not start");
        unsigned a = 0, b = 0, c = 0, d = 0;
        if (std::sscanf(buf, "ports %u %u %u %u", &a, &b, &c, &d) != 4) throw std::runtime_error(buf);
        tls_ = static_cast<std::uint16_t>(a);
        wrong_name_ = static_cast<std::uint16_t>(b);
        plain_ = static_cast<std::uint16_t>(c);
        hangup_ = static_cast<std::uint16_t>(d);
        // Takes over f and closes it at the end. Reading all the time also keeps the child from
        // blocking on a full pipe.
        reader_ = std::thread([this, f] {
            char line[1 << 16];
            while (fgets(line, sizeof line, f)) {
                std::string s(line);
                if (!s.empty() && s.back() == '\n') s.pop_back();
                std::lock_guard lock(mutex_);
                lines_.push_back(std::move(s));
            }
            fclose(f);
        });
    }
    ~ProxyServer() {
        close(in_);
        // The order matters: once the child is gone its end of the pipe closes, fgets returns null
        // and the join can finish.
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        reader_.join();
        // With an error code remove_all reports failure without throwing, which a destructor
        // mustn't do.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    ProxyServer(const ProxyServer&) = delete;
    ProxyServer& operator=(const ProxyServer&) = delete;

    const std::string& ca_file() const { return ca_; }
    std::string wss(const std::string& path) const { return "wss://localhost:" + std::to_string(tls_) + path; }
    std::string wrong_name(const std::string& path) const {
        return "wss://localhost:" + std::to_string(wrong_name_) + path;
    }
    std::string ws(const std::string& path) const { return "ws://127.0.0.1:" + std::to_string(plain_) + path; }
    std::string hangup() const { return "ws://127.0.0.1:" + std::to_string(hangup_) + "/hangup/"; }
    // Returns copies, because the reader thread may grow the vector as soon as the lock is
    // released.
    std::vector<std::string> lines_starting(const std::string& prefix) {
        std::lock_guard lock(mutex_);
        std::vector<std::string> out;
        for (auto& l : lines_)
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }

private:
    std::filesystem::path dir_;
    std::string ca_;
    pid_t pid_ = -1;
    int in_ = -1;
    std::uint16_t tls_ = 0, wrong_name_ = 0, plain_ = 0, hangup_ = 0;
    std::thread reader_;
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace pennon_socket_proxy::testing

/*
 * Moves the work of a SIGTERM out of the signal handler, where locking and logging are not
 * allowed, into an ordinary thread. The handler finds the pipe only through WRITE_END, so install
 * stores that and starts the reader before it sets the handler.
 */
#include "desktop/sigterm.hpp"

#include "base/log.hpp"
#include "platform/thread.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

namespace pennon_desktop::quit_on_sigterm {

namespace {

std::atomic<int> WRITE_END{-1};

}  // namespace

void on_sigterm(int) {
    // The signal may land between another call and the check of its errno, so the value is put
    // back after the write.
    int saved = errno;
    int fd = WRITE_END.load(std::memory_order_relaxed);
    // Non-blocking: a full pipe (a burst of signals) already holds the news.
    if (fd >= 0) (void)!::write(fd, "x", 1);
    errno = saved;
}

void install(EventLoopProxy proxy) {
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return;
    WRITE_END.store(fds[1]);
    try {
        std::thread watcher([read_end = fds[0], proxy = std::move(proxy)]() mutable {
            (void)pennon_platform::set_current_thread_name("sigterm");
            char byte;
            for (;;) {
                ssize_t n = ::read(read_end, &byte, 1);
                if (n >= 0) break;  // a byte, or the end of the pipe
                // The read end is non-blocking too: an empty pipe gives EAGAIN, and poll then
                // sleeps without a time limit. After EINTR the read is simply tried again.
                if (errno == EAGAIN || errno == EWOULDBLOCK) {
                    pollfd p{read_end, POLLIN, 0};
                    (void)::poll(&p, 1, -1);
                }
            }
            PENNON_INFO("pennon_desktop::sigterm", "Asked to quit (SIGTERM)");
            (void)proxy.send_event(PennonEvent::TerminateRequested);
        });
        watcher.detach();
    } catch (...) {
        WRITE_END.store(-1);
        ::close(fds[0]);
        ::close(fds[1]);
        return;
    }
    struct sigaction action {};
    action.sa_handler = on_sigterm;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
}

}  // namespace pennon_desktop::quit_on_sigterm

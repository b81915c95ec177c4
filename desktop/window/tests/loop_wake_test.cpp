// The loop's wait reads a watched socket itself: input on it ends the wait
// and is read on the waiting thread, and the wake that reading posts does
// not end the next wait. The waiting thread's own wakes write no eventfd.
#include <X11/Xlib.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "desktop/window/loop_wake.hpp"

namespace pennon_window::loop_wake_test {
namespace {

// What the watched socket's reader saw; the reader wakes the loop as a
// load's answer does.
struct Watch {
    int fd = -1;
    int reads = 0;
    std::thread::id reader;
    LoopWake* wake = nullptr;
};
Watch watch;

int watched_socket() { return watch.fd; }
void read_watched(int fd) {
    char c;
    while (::recv(fd, &c, 1, MSG_DONTWAIT) == 1) {}
    ++watch.reads;
    watch.reader = std::this_thread::get_id();
    watch.wake->signal();
}

class LoopWakeWatch : public ::testing::Test {
protected:
    void SetUp() override {
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr);
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair_), 0);
        event_fd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        wake_ = std::make_unique<LoopWake>(display_, event_fd_);
        watch = Watch{pair_[0], 0, {}, wake_.get()};
        wake_->watch({&watched_socket, &read_watched});
    }
    void TearDown() override {
        wake_.reset();
        ::close(pair_[0]);
        ::close(pair_[1]);
        if (display_) XCloseDisplay(display_);
    }
    void send() { ASSERT_EQ(::write(pair_[1], "x", 1), 1); }
    bool written() const {
        pollfd p{event_fd_, POLLIN, 0};
        return ::poll(&p, 1, 0) == 1;
    }

    _XDisplay* display_ = nullptr;
    int pair_[2] = {-1, -1};
    int event_fd_ = -1;  // the wake's own
    std::unique_ptr<LoopWake> wake_;
};

TEST_F(LoopWakeWatch, InputOnTheWatchedSocketIsReadByTheWaitingThread) {
    EXPECT_FALSE(wake_->wait(0));
    EXPECT_EQ(watch.reads, 0);
    // From another thread, after the wait began or before it: either way the
    // wait ends with the input read here.
    std::thread later([this] { send(); });
    EXPECT_TRUE(wake_->wait(-1));
    later.join();
    EXPECT_EQ(watch.reads, 1);
    EXPECT_EQ(watch.reader, std::this_thread::get_id());
    EXPECT_TRUE(wake_->took_answer());
    // The reader's own wake was taken with it.
    EXPECT_FALSE(wake_->wait(0));
    EXPECT_EQ(watch.reads, 1);
    EXPECT_FALSE(wake_->took_answer());
    // The next answer soon after: the wait that spins for it reads it too.
    std::thread again([this] { send(); });
    EXPECT_TRUE(wake_->wait(-1));
    again.join();
    EXPECT_EQ(watch.reads, 2);
    EXPECT_TRUE(wake_->took_answer());
}

TEST_F(LoopWakeWatch, ATurnThatDoesNotWaitReadsOnlyASocketWithInput) {
    struct Case {
        bool input;
        int reads;
    };
    for (const Case c : {Case{false, 0}, Case{true, 1}, Case{false, 1}}) {
        SCOPED_TRACE(c.input);
        if (c.input) send();
        wake_->take_watched();
        EXPECT_EQ(watch.reads, c.reads);
        EXPECT_FALSE(wake_->wait(0));
    }
}

TEST_F(LoopWakeWatch, NoSocketToWatchLeavesTheWaitToItsWakes) {
    watch.fd = -1;
    send();
    EXPECT_FALSE(wake_->wait(0));
    wake_->take_watched();
    EXPECT_EQ(watch.reads, 0);
    std::thread other([this] { wake_->signal(); });
    EXPECT_TRUE(wake_->wait(-1));
    other.join();
    EXPECT_EQ(watch.reads, 0);
    EXPECT_FALSE(wake_->took_answer());
}

TEST_F(LoopWakeWatch, TheWaitingThreadsOwnWakeWritesNothingAndStillEndsTheNextWait) {
    EXPECT_FALSE(wake_->wait(0));  // this thread is the one that waits
    const struct {
        const char* name;
        bool own;
    } cases[] = {{"own", true}, {"another thread's", false}, {"own again", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.own) {
            wake_->signal();
        } else {
            std::thread other([this] { wake_->signal(); });
            other.join();
        }
        EXPECT_EQ(written(), !c.own);
        EXPECT_TRUE(wake_->wait(0));
        EXPECT_FALSE(written());
        EXPECT_FALSE(wake_->wait(0));
    }
}

}  // namespace
}  // namespace pennon_window::loop_wake_test

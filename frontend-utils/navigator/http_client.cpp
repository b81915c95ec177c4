#include "frontend-utils/navigator/http_client.hpp"

#include <fmt/format.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "base/panic.hpp"
#include "base/text.hpp"
#include "frontend-utils/curl/curl_library.hpp"
#include "frontend-utils/navigator/fetch/prefault.hpp"
#include "frontend-utils/navigator/fetch/receive_ring.hpp"
#include "frontend-utils/navigator/fetch/room_copy.hpp"
#include "frontend-utils/navigator/maker.hpp"
#include "frontend-utils/navigator/runtime.hpp"
#include "frontend-utils/navigator/socket_ends.hpp"
#include "platform/clock.hpp"
#include "platform/cpu.hpp"
#include "platform/spin_gate.hpp"
#include "platform/thread.hpp"

namespace pennon_navigator {

// Past this many buffered body bytes the transfer pauses until the reader
// takes some.
constexpr std::size_t pause_at = std::size_t{4} << 20;
// Until the reader first looks at the body it pauses far sooner: bytes
// queued before the read go through fresh pieces (their pages faulted in by
// the driver's thread) and are copied again into the body's room, while the
// socket holds them for nothing. Many answers at once, read late on a busy
// machine, queued megabytes each; at 256 KiB, twenty answers at once still
// gave the driver's thread a third of its page faults through such pieces.
constexpr std::size_t pause_before_read = std::size_t{64} << 10;
// libcurl hands the body over in 16 KiB writes: they are gathered into
// pieces of up to this size, so a reader that falls behind takes many at once.
constexpr std::size_t piece_bytes = std::size_t{1} << 20;
constexpr int max_redirects = 20;
// libcurl's reads: a body it decodes (chunks) comes at the speed of its
// reads, and reads of one write's size (16 KiB) cost a chunked body half its
// speed. A read is handed over in writes of at most 16 KiB.
constexpr std::size_t receive_buffer = std::size_t{128} << 10;
// A collected body with at least this much still to come is read from the
// socket here, past libcurl, through the driver's receive ring.
constexpr std::uint64_t direct_rest = std::uint64_t{256} << 10;
// At most this much is read in one write: the reader may wait for the lock.
constexpr std::size_t direct_burst = std::size_t{8} << 20;
// A lone answer is read on the thread that sent its request (answer_watch)
// up to this many body bytes; the driver's thread reads a longer one.
constexpr std::uint64_t watched_answer_bytes = std::uint64_t{64} << 10;
// Easy handles kept for the next transfers, enough for the loads a movie
// runs at once.
constexpr std::size_t kept_easy_handles = 64;
// Transfers are spread over this many drivers at most, each a thread with
// its own multi handle: one thread both receiving and copying every body
// of a crowd of large ones was busy all along, while the others' cores
// idled. A third one made a crowd of small answers slower (more threads to
// wake for them) and a crowd of large ones hardly faster.
constexpr unsigned most_drivers = 2;

namespace {
// Every call below runs once libcurl was found: a transfer starts, and the
// cookie share is made, only then.
const pennon_curl::CurlLibrary& navigator_curl() { return pennon_curl::loaded_curl(); }
}  // namespace

// Wakes that libcurl's callbacks give while the driver is inside one of its
// calls wait for the call's end: an answer and its body often come in one
// read, and the reader then finds both with one wake instead of waking at
// the headers and again at the end.
class WakeBatch {
public:
    WakeBatch() : outer_(std::exchange(current_, this)) {}
    ~WakeBatch() {
        current_ = outer_;
        for (const pennon::Waker& w : wakes_) w.wake();
    }
    WakeBatch(const WakeBatch&) = delete;
    WakeBatch& operator=(const WakeBatch&) = delete;
    // False when no batch is open on this thread: the caller wakes at once.
    static bool add(pennon::Waker waker) {
        if (!current_) return false;
        for (const pennon::Waker& w : current_->wakes_)
            if (w.will_wake(waker)) return true;
        current_->wakes_.push_back(std::move(waker));
        return true;
    }

private:
    static thread_local WakeBatch* current_;
    WakeBatch* outer_;
    std::vector<pennon::Waker> wakes_;
};
thread_local WakeBatch* WakeBatch::current_ = nullptr;

struct TransferState {
    // The number of the driver that runs the transfer, set before it starts.
    unsigned driver = 0;
    // Shared with the reader, under `m`.
    std::mutex m;
    bool answered = false;
    bool finished = false;
    bool dropped = false;
    bool paused = false;
    std::optional<HttpError> error;
    std::uint16_t status = 0;
    std::string version;
    HeaderList headers;
    pennon_url::Url url;
    std::optional<std::uint64_t> length;
    std::deque<std::vector<std::uint8_t>> pieces;
    std::size_t buffered = 0;
    std::uint64_t received = 0;
    std::size_t pause_limit = pause_before_read;
    // Pieces the reader is done with, filled again instead of new ones.
    std::vector<std::vector<std::uint8_t>> spare;
    // Collecting into the reader's storage (while it is lent to the
    // transfer): bytes still to drop, bytes stored since the reader looked,
    // whether a write found no room, and the storage's size at which the
    // reader wants to hear of the bytes before the end. The writes ask for
    // the storage's pages ahead of them themselves.
    bool collecting = false;
    std::optional<Room> storage;
    std::uint64_t collect_skip = 0;
    std::uint64_t collect_added = 0;
    bool collect_full = false;
    std::uint64_t collect_wake_at = UINT64_MAX;
    // The storage's bytes the transfer may fill (a room reserved whole, of
    // which only the first part is admitted yet).
    std::uint64_t collect_limit = UINT64_MAX;
    // The limit the transfer moves to itself once the storage is full (0: none).
    std::uint64_t collect_next_limit = 0;
    fetch::RoomPrefault prefault;
    // The driver's receive ring holds bytes of libcurl's writes and of the
    // reads past it on their way into the storage: they are all in once it
    // is drained (`settle`).
    fetch::ReceiveRing* posted = nullptr;
    // The body's rest is read from the socket past libcurl (`direct_fd`,
    // found once, -1 for none): libcurl, short of bytes, is stopped by a
    // refused write once it is whole.
    bool direct_checked = false;
    int direct_fd = -1;
    bool taken = false;
    std::uint64_t taken_bytes = 0;
    // A body without a length read past libcurl to the connection's end
    // (with the receive's errno when it failed there).
    bool direct_ended = false;
    int direct_error = 0;
    // The reader found nothing and waits: the next body bytes wake it (and
    // only those, not every write after them).
    bool reader_waiting = false;
    // The body last moved: the answer, a byte, or the reader making room for
    // a paused transfer. A stall is timed from here, not from the reader's
    // wakes, which come a mebibyte apart while collecting.
    pennon_platform::Instant moved{};
    pennon::Waker waker;

    // The driver's alone (its strand).
    HttpRequest request;
    ClientSettings settings;
    std::shared_ptr<CookieJar> jar;
    CURL* easy = nullptr;
    curl_slist* list = nullptr;
    std::string href;
    std::string status_line;
    HeaderList block;
    bool redirecting = false;
    std::string location;
    int redirects = 0;
    bool drop_device_id = false;
    // A redirect left the first answer's origin: the movie's Cookie and
    // Authorization headers stay behind (as curl does).
    bool drop_credentials = false;
    char errbuf[CURL_ERROR_SIZE] = {};

    ~TransferState() {
        if (list) navigator_curl().curl_slist_free_all(list);
    }
    // Under `m`, with a storage: the bytes of it the transfer may fill.
    std::uint64_t usable() const { return std::min<std::uint64_t>(storage->capacity(), collect_limit); }
    // Under `m`: the reader made room; the transfer's silence starts again.
    void un_pause() {
        paused = false;
        moved = pennon_platform::now();
    }
    // Under `m`: every byte counted in the storage is in it. Before the
    // reader hears of them or touches the storage, and before the transfer
    // lets go of the state.
    void settle() {
        if (posted) std::exchange(posted, nullptr)->drain();
    }
    void wake_locked(std::unique_lock<std::mutex>& lock) {
        settle();
        pennon::Waker w = waker;
        lock.unlock();
        if (!WakeBatch::add(w)) w.wake();
    }
};

namespace {

std::optional<std::string> find_header(const HeaderList& headers, std::string_view name) {
    for (const auto& [n, v] : headers)
        if (pennon::equals_ignoring_ascii_case(n, name)) return v;
    return std::nullopt;
}

bool is_connect_code(CURLcode c) {
    switch (c) {
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_PROXY: return true;
        default: return false;
    }
}

std::string curl_cause(CURLcode code, const char* errbuf) {
    if (errbuf[0] != '\0') return errbuf;
    return navigator_curl().curl_easy_strerror(code);
}

// "HTTP/1.1 200 OK" -> (200, "HTTP/1.1"); "HTTP/2 200" -> (200, "HTTP/2.0").
std::pair<std::uint16_t, std::string> parse_status_line(std::string_view line) {
    std::string_view v = line.substr(0, line.find(' '));
    std::string version(v);
    if (version == "HTTP/2") version = "HTTP/2.0";
    else if (version == "HTTP/3") version = "HTTP/3.0";
    std::uint16_t status = 0;
    if (v.size() < line.size()) {
        std::string_view rest = pennon::trim_ascii_space(line.substr(v.size()));
        std::from_chars(rest.data(), rest.data() + std::min<std::size_t>(rest.size(), 3), status);
    }
    return {status, version};
}

std::optional<std::uint64_t> exact_length(const HeaderList& headers) {
    if (auto te = find_header(headers, "Transfer-Encoding"); te && !te->empty()) return std::nullopt;
    auto cl = find_header(headers, "Content-Length");
    if (!cl) return std::nullopt;
    std::string_view s = pennon::trim_ascii_space(*cl);
    std::uint64_t n = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (ec != std::errc() || p != s.data() + s.size() || s.empty()) return std::nullopt;
    return n;
}

struct Sock {
    explicit Sock(boost::asio::io_context& io, int fd) : desc(io), fd(fd) { desc.assign(fd); }
    boost::asio::posix::stream_descriptor desc;
    int fd;
    int want = 0;
    bool reading = false, writing = false, closed = false;
    // Left to the thread that sent its request (answer_watch): out of the
    // driver's reactor, so that its input wakes that thread alone.
    bool watched = false;
};

// Whether requests sent from this thread leave their answer's socket to it.
thread_local bool takes_answers = false;
class Driver;
// The driver whose thread this is.
thread_local Driver* this_driver = nullptr;

// Whether `fd` is the socket of the connection `easy` uses now, by its
// local and remote addresses (libcurl 7.88 names no socket of a transfer
// under way).
bool is_connection_of(CURL* easy, int fd) {
    long local_port = 0, remote_port = 0;
    char* local_ip = nullptr;
    char* remote_ip = nullptr;
    const auto& c = navigator_curl();
    if (c.curl_easy_getinfo(easy, CURLINFO_LOCAL_PORT, &local_port) != CURLE_OK ||
        c.curl_easy_getinfo(easy, CURLINFO_PRIMARY_PORT, &remote_port) != CURLE_OK ||
        c.curl_easy_getinfo(easy, CURLINFO_LOCAL_IP, &local_ip) != CURLE_OK ||
        c.curl_easy_getinfo(easy, CURLINFO_PRIMARY_IP, &remote_ip) != CURLE_OK || local_port <= 0 || remote_port <= 0 ||
        !local_ip || !remote_ip)
        return false;
    const auto ends = socket_ends(fd);
    return ends && ends->local_port == local_port && ends->remote_port == remote_port && ends->local_ip == local_ip &&
           ends->remote_ip == remote_ip;
}
// The socket left to that thread, -1 for none; read there before each wait.
std::atomic<int> watched_socket{-1};

class Driver {
public:
    // Transfers given to this driver and not yet ended (some may wait for
    // the driver's thread to begin them).
    std::size_t load() const { return load_.load(std::memory_order_acquire); }
    unsigned index() const { return index_; }

    void start(std::shared_ptr<TransferState> s) {
        const bool alone = load_.fetch_add(1, std::memory_order_acq_rel) == 0;
        // With no other transfer under way (a string of loads, each sent
        // from the last one's answer) the caller sends the request itself:
        // the driver's thread, asleep on a busy machine, would take longer
        // to wake than the sending takes. Nothing here wakes that thread
        // either (a post to its loop would, for nothing): libcurl's "due
        // now" is run here, and its later deadlines arm timers without
        // cancelling one. Only the answer wakes it.
        if (alone && std::this_thread::get_id() != thread_.get_id()) {
            WakeBatch batch;
            std::unique_lock lock(multi_m_, std::try_to_lock);
            if (lock.owns_lock()) {
                caller_sends_ = true;
                caller_watches_ = watches_answers();
                const std::shared_ptr<TransferState> sent = s;
                begin(std::move(s));
                // Its beginning asks for libcurl's timer at once, which sends it.
                run_due_now();
                if (takes_answers) take_over_answer(*sent);
                return;
            }
        }
        boost::asio::post(strand_, [this, s = std::move(s)]() mutable {
            WakeBatch batch;
            std::lock_guard lock(multi_m_);
            begin(std::move(s));
        });
    }
    void abort(std::shared_ptr<TransferState> s) {
        boost::asio::post(strand_, [this, s = std::move(s)] {
            std::lock_guard lock(multi_m_);
            if (s->easy) end_handle(*s);
        });
    }
    // As libcurl leaves a kept connection whose wish to read it kept past a
    // transfer's end: each idle socket armed for input on the driver's thread.
    // A wish libcurl has not taken up since (no callback for its socket) is
    // dropped first, and all of them when `keep` is false: libcurl would
    // never read such a socket, whose end of file would wake the driver for
    // ever.
    void keep_idle_wishes(bool keep) {
        std::lock_guard lock(multi_m_);
        for (const int fd : std::exchange(kept_for_test_, {})) {
            const auto it = socks_.find(fd);
            if (it == socks_.end() || it->second->watched) continue;
            it->second->want = 0;
            boost::system::error_code ec;
            if (it->second->desc.is_open()) it->second->desc.cancel(ec);
        }
        if (!keep) return;
        for (const auto& [fd, sock] : socks_) {
            if (sock->closed || sock->watched || sock->want != 0) continue;
            sock->want = CURL_POLL_IN;
            kept_for_test_.push_back(fd);
            arm(sock, true);
        }
    }
    // On the thread the socket was left to, once it showed input: libcurl
    // reads it here. A transfer still running after that read (a larger
    // body) goes back to the driver's thread.
    void ready(int fd) {
        WakeBatch batch;
        std::lock_guard lock(multi_m_);
        const auto it = socks_.find(fd);
        if (it == socks_.end() || !it->second->watched) return;
        const std::shared_ptr<Sock> sock = it->second;
        caller_sends_ = true;
        caller_watches_ = watches_answers();
        int running = 0;
        navigator_curl().curl_multi_socket_action(multi_, fd, CURL_CSELECT_IN, &running);
        check_done();
        run_due_now();
        if (sock->watched && !sock->closed && !small_answer_so_far()) take_back_watched();
    }

    // The lone transfer has read no more than a small answer's bytes: the
    // rest of it (a body written after its headers) is read here as well. A
    // larger body goes on on the driver's thread, which need not wait for
    // another thread's turns.
    bool small_answer_so_far() const {
        if (live_.size() != 1) return false;
        TransferState& s = *live_.begin()->second;
        std::lock_guard lock(s.m);
        return s.received <= watched_answer_bytes;
    }

    // Another driver began a transfer: a socket left to the sending thread
    // comes back here, as for one begun beside it on this driver.
    void take_back_watched_soon() {
        boost::asio::post(strand_, [this] {
            std::lock_guard lock(multi_m_);
            take_back_watched();
        });
    }

    void resume(std::shared_ptr<TransferState> s) {
        boost::asio::post(strand_, [this, s = std::move(s)] {
            WakeBatch batch;
            std::lock_guard lock(multi_m_);
            // The bytes libcurl kept are written here: a refused write (a
            // body read whole past libcurl) ends the transfer, which libcurl
            // would leave waiting.
            const CURLcode code = s->easy ? navigator_curl().curl_easy_pause(s->easy, CURLPAUSE_CONT) : CURLE_OK;
            if (code != CURLE_OK && s->easy && live_.contains(s->easy)) done(*s, code);
            check_done();
        });
    }

    // libcurl's sockets and timer on an event loop of their own, on one
    // thread: a socket's wake runs its handler there, not after a hop to
    // whichever of the runtime's threads holds the strand.
    explicit Driver(unsigned index) : index_(index), strand_(boost::asio::make_strand(io_)) {
        for (auto& t : timers_) t = std::make_unique<Timer>(io_);
        multi_ = navigator_curl().curl_multi_init();
        navigator_curl().curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &Driver::on_socket);
        navigator_curl().curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
        navigator_curl().curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &Driver::on_timer);
        navigator_curl().curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
        thread_ = std::thread([this] {
            (void)pennon_platform::set_current_thread_name(index_ == 0 ? std::string("pennon-http")
                                                                       : fmt::format("pennon-http-{}", index_ + 1));
            this_driver = this;
            // Before any body comes: they would start on this core then.
            ring_.start();
            fetch::start_prefault_threads();
            run_loop();
        });
    }

private:
    // Only the first driver leaves answers to the thread that sent their
    // request (one socket at a time is watched there): a lone transfer is
    // always given to it.
    bool watches_answers() const { return takes_answers && index_ == 0; }
    // A transfer given to this driver has ended, or was dropped before it began.
    void ended() { load_.fetch_sub(1, std::memory_order_acq_rel); }

    // Handlers that come close on one another (a string of loads: a
    // request, its answer, the next request) are awaited spinning for a
    // moment: a sleeping thread takes longer to wake than such a load's
    // turn. A wait that was long ends it; handlers far apart never spin. On
    // a busy machine the spin only takes time from the threads that would
    // send the handlers (the server, the player), which may wait for this
    // very CPU: the gate then has the thread sleep for a while.
    void run_loop() {
        using Clock = std::chrono::steady_clock;
        constexpr auto spin = std::chrono::microseconds(1000);
        constexpr auto none = Clock::time_point::min();
        auto spin_until = none;
        pennon_platform::SpinGate gate;
        // The spin under way: when it began and the thread's CPU time then.
        std::optional<std::pair<Clock::time_point, std::chrono::nanoseconds>> began;
        const auto spin_ended = [&](Clock::time_point now, bool woken) {
            if (!began) return;
            gate.spun(now - began->first, pennon_platform::thread_cpu_time() - began->second, now, woken);
            began.reset();
        };
        while (!io_.stopped()) {
            if (io_.poll() > 0) {
                const auto now = Clock::now();
                spin_ended(now, true);
                spin_until = gate.open(now) ? now + spin : none;
                continue;
            }
            const auto now = Clock::now();
            if (now < spin_until) {
                if (!began) began.emplace(now, pennon_platform::thread_cpu_time());
#if defined(__x86_64__) || defined(__i386__)
                __builtin_ia32_pause();
#endif
                continue;
            }
            spin_ended(now, false);
            if (io_.run_one() == 0) continue;
            const auto woke = Clock::now();
            spin_until = woke - now < 2 * spin && gate.open(woke) ? woke + spin : none;
        }
    }

    // ---- transfers ----

    void begin(std::shared_ptr<TransferState> s) {
        {
            std::lock_guard lock(s->m);
            if (s->dropped) return ended();
        }
        bool configured = false;
        s->easy = take_easy(s->settings, configured);
        if (!s->easy) {
            ended();
            fail_before_answer(*s, HttpError{HttpError::Kind::Request, request_text(*s), {"out of memory"}});
            return;
        }
        s->href = s->request.url.href();
        if (!configured) configure_client(s->easy, s->settings);
        configure_transfer(*s);
        live_.emplace(s->easy, s);
        // A watched answer waits for its thread's next wait, which may come
        // late for the transfers beside it (one connection may carry several).
        if (live_.size() > 1) take_back_watched();
        navigator_curl().curl_multi_add_handle(multi_, s->easy);
    }

    void take_back_watched() {
        const int fd = watched_socket.load(std::memory_order_acquire);
        const auto it = fd < 0 ? socks_.end() : socks_.find(fd);
        if (it == socks_.end() || !it->second->watched) return;
        const std::shared_ptr<Sock> sock = it->second;
        unwatch(*sock);
        arm(sock, true);
        arm(sock, false);
    }

    // After a call on the caller's thread: libcurl's "due now" runs here too
    // (a post would wake the driver's thread for it).
    void run_due_now() {
        for (int i = 0; i < 4 && std::exchange(due_now_, false); ++i) timeout_action();
        caller_sends_ = false;
        caller_watches_ = false;
        if (std::exchange(due_now_, false)) post_timeout_action();
    }

    // A request sent on a kept connection whose socket libcurl never let go
    // of (no REMOVE at the last transfer's end): its wish to read is the same,
    // so no callback hands the socket over and it stays armed on the driver's
    // thread. The socket is found by the connection's addresses and taken
    // from the reactor here; the driver's cancelled wait arms it again if it
    // is no longer watched by then.
    void take_over_answer(TransferState& s) {
        if (!s.easy || live_.size() != 1) return;
        const auto sock = connection_socket(s.easy);
        if (!sock || sock->watched || sock->closed || sock->want != CURL_POLL_IN) return;
        if (sock->desc.is_open()) {
            // Before the release, which would drop the waits without a call.
            boost::system::error_code ec;
            sock->desc.cancel(ec);
        }
        watch(*sock);
    }

    // The socket of the connection an easy handle uses now, found among the
    // driver's by its local and remote addresses (libcurl 7.88 names no
    // socket of a transfer under way).
    std::shared_ptr<Sock> connection_socket(CURL* easy) const {
        for (const auto& [fd, sock] : socks_) {
            if (sock->watched || sock->closed || sock->want != CURL_POLL_IN) continue;
            if (is_connection_of(easy, fd)) return sock;
        }
        return nullptr;
    }

    // A request the caller sent while it was the only transfer, now waiting
    // for its answer: the caller watches the socket in its own wait.
    bool may_watch(const Sock& sock) const {
        return caller_sends_ && caller_watches_ && sock.want == CURL_POLL_IN && live_.size() == 1 && !sock.reading &&
               !sock.writing && !sock.closed;
    }
    void watch(Sock& sock) {
        sock.watched = true;
        // Out of the reactor: its input would wake the driver's thread too.
        if (sock.desc.is_open()) sock.desc.release();
        watched_socket.store(sock.fd, std::memory_order_release);
    }
    void unwatch(Sock& sock) {
        sock.watched = false;
        int fd = sock.fd;
        watched_socket.compare_exchange_strong(fd, -1, std::memory_order_acq_rel);
    }

    static std::string request_text(const TransferState& s) {
        return fmt::format("error sending request for url ({})", s.request.url.href());
    }

    // What a client's settings make of an easy handle, the same for each of
    // its transfers: a kept handle configured for the same settings keeps it.
    void configure_client(CURL* e, const ClientSettings& c) {
        navigator_curl().curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        navigator_curl().curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Driver::on_write);
        // Large reads: each one costs a turn of the runtime's event loop.
        navigator_curl().curl_easy_setopt(e, CURLOPT_BUFFERSIZE, long{receive_buffer});
        navigator_curl().curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Driver::on_header);
        navigator_curl().curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, &Driver::on_open_socket);
        navigator_curl().curl_easy_setopt(e, CURLOPT_OPENSOCKETDATA, this);
        navigator_curl().curl_easy_setopt(e, CURLOPT_CLOSESOCKETFUNCTION, &Driver::on_close_socket);
        navigator_curl().curl_easy_setopt(e, CURLOPT_CLOSESOCKETDATA, this);
        // Redirects are followed here, not by libcurl (the device id must not
        // leave the maker's domains); libcurl may not speak anything but HTTP.
        navigator_curl().curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        navigator_curl().curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(max_redirects));
        navigator_curl().curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        navigator_curl().curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        navigator_curl().curl_easy_setopt(e, CURLOPT_USERAGENT, c.user_agent.c_str());
        navigator_curl().curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, 20000L);
        navigator_curl().curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
        navigator_curl().curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, 60L);
        navigator_curl().curl_easy_setopt(e, CURLOPT_MAXAGE_CONN, 30L);
        navigator_curl().curl_easy_setopt(e, CURLOPT_TCP_KEEPALIVE, 1L);
        navigator_curl().curl_easy_setopt(e, CURLOPT_TCP_KEEPIDLE, 15L);
        navigator_curl().curl_easy_setopt(e, CURLOPT_TCP_KEEPINTVL, 15L);
        navigator_curl().curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        navigator_curl().curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        navigator_curl().curl_easy_setopt(e, CURLOPT_PROXY_SSL_VERIFYPEER, 1L);
        navigator_curl().curl_easy_setopt(e, CURLOPT_PROXY_SSL_VERIFYHOST, 2L);
        if (c.extra_ca_file) {
            navigator_curl().curl_easy_setopt(e, CURLOPT_CAINFO, c.extra_ca_file->c_str());
            navigator_curl().curl_easy_setopt(e, CURLOPT_PROXY_CAINFO, c.extra_ca_file->c_str());
        }
        if (c.proxy) navigator_curl().curl_easy_setopt(e, CURLOPT_PROXY, c.proxy->c_str());
        navigator_curl().curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        if (c.fresh_connections) {
            navigator_curl().curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
            navigator_curl().curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
        }
    }

    // What each transfer sets: its own state, URL, cookie jar, method and headers.
    void configure_transfer(TransferState& s) {
        CURL* e = s.easy;
        navigator_curl().curl_easy_setopt(e, CURLOPT_PRIVATE, &s);
        navigator_curl().curl_easy_setopt(e, CURLOPT_URL, s.href.c_str());
        navigator_curl().curl_easy_setopt(e, CURLOPT_ERRORBUFFER, s.errbuf);
        navigator_curl().curl_easy_setopt(e, CURLOPT_WRITEDATA, &s);
        navigator_curl().curl_easy_setopt(e, CURLOPT_HEADERDATA, &s);
        if (s.jar) {
            navigator_curl().curl_easy_setopt(e, CURLOPT_SHARE, static_cast<CURLSH*>(s.jar->share()));
            navigator_curl().curl_easy_setopt(e, CURLOPT_COOKIEFILE, "");
        }
        set_method_and_headers(s);
    }

    void set_method_and_headers(TransferState& s) {
        CURL* e = s.easy;
        if (s.request.post) {
            navigator_curl().curl_easy_setopt(e, CURLOPT_POST, 1L);
            navigator_curl().curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                                              static_cast<curl_off_t>(s.request.body.size()));
            navigator_curl().curl_easy_setopt(
                e, CURLOPT_POSTFIELDS,
                s.request.body.empty() ? "" : reinterpret_cast<const char*>(s.request.body.data()));
        } else {
            navigator_curl().curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        }
        if (s.list) navigator_curl().curl_slist_free_all(std::exchange(s.list, nullptr));
        auto add = [&](std::string_view name, std::string_view value) {
            // "Name;" sends an empty value ("Name:" would remove the header).
            std::string line = value.empty() ? fmt::format("{};", name) : fmt::format("{}: {}", name, value);
            s.list = navigator_curl().curl_slist_append(s.list, line.c_str());
        };
        if (s.settings.referer) add("Referer", *s.settings.referer);
        for (const auto& [name, value] : s.request.headers) {
            if (s.drop_device_id && pennon::equals_ignoring_ascii_case(name, "X-Device-ID")) continue;
            if (s.drop_credentials && (pennon::equals_ignoring_ascii_case(name, "Cookie") ||
                                       pennon::equals_ignoring_ascii_case(name, "Authorization")))
                continue;
            add(name, value);
        }
        s.list = navigator_curl().curl_slist_append(s.list, "Expect:");
        navigator_curl().curl_easy_setopt(e, CURLOPT_HTTPHEADER, s.list);
    }

    void end_handle(TransferState& s) {
        {
            std::lock_guard lock(s.m);
            s.settle();
        }
        navigator_curl().curl_multi_remove_handle(multi_, s.easy);
        CURL* e = std::exchange(s.easy, nullptr);
        auto keep = live_.extract(e);  // the state lives until this call returns
        ended();
        give_back_easy(e, s.settings);
    }

    // Easy handles are kept for later transfers: a new one costs its
    // allocations (the receive buffer among them) and libcurl's defaults set
    // up again, once per load of a string of small ones. One last configured
    // for the same client settings keeps them (`configured`); another starts
    // from libcurl's defaults (curl_easy_reset) before it is configured.
    CURL* take_easy(const ClientSettings& settings, bool& configured) {
        configured = false;
        if (spare_easy_.empty()) return navigator_curl().curl_easy_init();
        auto kept = std::find_if(spare_easy_.rbegin(), spare_easy_.rend(),
                                 [&](const KeptEasy& k) { return same_client(k.settings, settings); });
        configured = kept != spare_easy_.rend();
        if (!configured) kept = spare_easy_.rbegin();
        CURL* e = kept->easy;
        spare_easy_.erase(std::next(kept).base());
        if (!configured) navigator_curl().curl_easy_reset(e);
        return e;
    }
    void give_back_easy(CURL* e, const ClientSettings& settings) {
        // A handle's share's lock callbacks point into its cookie jar, which
        // may be gone by the handle's next transfer: the handle leaves it
        // while the jar lives (curl_easy_reset would keep it).
        navigator_curl().curl_easy_setopt(e, CURLOPT_SHARE, static_cast<CURLSH*>(nullptr));
        // curl_easy_reset drops the cookie file list CURLOPT_COOKIEFILE made
        // without freeing it (libcurl 7.88): a kept handle frees it first.
        navigator_curl().curl_easy_setopt(e, CURLOPT_COOKIEFILE, static_cast<const char*>(nullptr));
        // Nothing of the ended transfer stays pointed at: its state and its
        // header list go with it.
        navigator_curl().curl_easy_setopt(e, CURLOPT_ERRORBUFFER, static_cast<char*>(nullptr));
        navigator_curl().curl_easy_setopt(e, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
        navigator_curl().curl_easy_setopt(e, CURLOPT_PRIVATE, static_cast<void*>(nullptr));
        navigator_curl().curl_easy_setopt(e, CURLOPT_WRITEDATA, static_cast<void*>(nullptr));
        navigator_curl().curl_easy_setopt(e, CURLOPT_HEADERDATA, static_cast<void*>(nullptr));
        if (spare_easy_.size() < kept_easy_handles) {
            spare_easy_.push_back(KeptEasy{e, settings});
            return;
        }
        navigator_curl().curl_easy_cleanup(e);
    }
    static bool same_client(const ClientSettings& a, const ClientSettings& b) {
        return a.user_agent == b.user_agent && a.referer == b.referer && a.proxy == b.proxy &&
               a.extra_ca_file == b.extra_ca_file && a.fresh_connections == b.fresh_connections;
    }

    void fail_before_answer(TransferState& s, HttpError error) {
        std::unique_lock lock(s.m);
        s.error = std::move(error);
        s.finished = true;
        s.wake_locked(lock);
    }

    void done(TransferState& s, CURLcode code) {
        if (s.redirecting && (code == CURLE_OK || code == CURLE_WRITE_ERROR)) {
            follow_redirect(s);
            return;
        }
        std::optional<HttpError> error;
        bool answered;
        {
            std::lock_guard lock(s.m);
            answered = s.answered;
            // The refused write that ended a body read past libcurl.
            if (code == CURLE_WRITE_ERROR && s.taken && (s.length ? s.received == *s.length : s.direct_ended)) {
                code = CURLE_OK;
                if (s.direct_error != 0) {
                    code = CURLE_RECV_ERROR;
                    std::snprintf(s.errbuf, sizeof s.errbuf, "Recv failure: %s", std::strerror(s.direct_error));
                }
            }
        }
        if (code != CURLE_OK || !answered) {
            const std::string cause = curl_cause(code, s.errbuf);
            if (!answered) {
                HttpError::Kind kind = HttpError::Kind::Request;
                if (is_connect_code(code)) kind = HttpError::Kind::Connect;
                else if (code == CURLE_OPERATION_TIMEDOUT) kind = HttpError::Kind::Timeout;
                error = HttpError{kind, request_text(s), {cause}};
            } else {
                error = HttpError{
                    HttpError::Kind::Body, fmt::format("request or response body error for url ({})", s.href), {cause}};
            }
        }
        end_handle_keep(s);
        std::unique_lock lock(s.m);
        s.error = std::move(error);
        s.finished = true;
        s.prefault.end();
        s.wake_locked(lock);
    }

    void end_handle_keep(TransferState& s) {
        auto keep = live_.find(s.easy) != live_.end() ? live_.at(s.easy) : nullptr;
        end_handle(s);
    }

    void follow_redirect(TransferState& s) {
        auto fail = [&](std::string cause) {
            HttpError err{HttpError::Kind::Redirect,
                          fmt::format("error following redirect for url ({})", s.href),
                          {std::move(cause)}};
            end_handle_keep(s);
            std::unique_lock lock(s.m);
            s.error = std::move(err);
            s.finished = true;
            s.wake_locked(lock);
        };
        auto next = pennon_url::Url::parse(s.location, &s.request.url);
        if (!next) return fail("invalid redirect location");
        if (next->scheme() != "http" && next->scheme() != "https")
            return fail("redirect to a URL that is not http or https");
        if (++s.redirects > max_redirects) return fail("too many redirects");
        const std::uint16_t status = parse_status_line(s.status_line).first;
        if (status == 303 || ((status == 301 || status == 302) && s.request.post)) {
            s.request.post = false;
            s.request.body.clear();
        }
        if (!next->host() || !is_maker_host(*next->host())) s.drop_device_id = true;
        if (next->scheme() != s.request.url.scheme() || next->host() != s.request.url.host() ||
            next->port() != s.request.url.port())
            s.drop_credentials = true;
        s.request.url = std::move(*next);
        s.href = s.request.url.href();
        s.redirecting = false;
        s.direct_checked = false;
        s.direct_fd = -1;
        s.taken_bytes = 0;
        s.direct_ended = false;
        s.direct_error = 0;
        s.location.clear();
        s.block.clear();
        s.status_line.clear();
        s.errbuf[0] = '\0';
        navigator_curl().curl_multi_remove_handle(multi_, s.easy);
        navigator_curl().curl_easy_setopt(s.easy, CURLOPT_URL, s.href.c_str());
        set_method_and_headers(s);
        navigator_curl().curl_multi_add_handle(multi_, s.easy);
    }

    void check_done() {
        int left = 0;
        while (CURLMsg* msg = navigator_curl().curl_multi_info_read(multi_, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            auto it = live_.find(msg->easy_handle);
            if (it == live_.end()) continue;
            std::shared_ptr<TransferState> s = it->second;
            done(*s, msg->data.result);
        }
    }

    // ---- callbacks (all inside libcurl calls on the strand) ----

    static std::size_t on_write(char* data, std::size_t size, std::size_t n, void* user) {
        auto& s = *static_cast<TransferState*>(user);
        const std::size_t len = size * n;
        if (s.redirecting) return len;
        std::unique_lock lock(s.m);
        if (s.dropped) return 0;
        if (s.collecting) return collect(s, lock, reinterpret_cast<const std::uint8_t*>(data), len);
        if (s.buffered >= s.pause_limit) {
            s.paused = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        auto* p = reinterpret_cast<const std::uint8_t*>(data);
        if (!s.pieces.empty() && s.pieces.back().size() + len <= s.pieces.back().capacity()) {
            auto& back = s.pieces.back();
            back.insert(back.end(), p, p + len);
        } else {
            // A piece sized for what is still to come, within piece_bytes.
            std::size_t room = piece_bytes;
            if (s.length && *s.length > s.received) room = std::min<std::uint64_t>(room, *s.length - s.received);
            std::vector<std::uint8_t> piece;
            if (!s.spare.empty() && s.spare.back().capacity() >= std::max(len, room)) {
                piece = std::move(s.spare.back());
                s.spare.pop_back();
                piece.clear();
            } else {
                piece.reserve(std::max(len, room));
            }
            piece.assign(p, p + len);
            s.pieces.push_back(std::move(piece));
        }
        s.buffered += len;
        s.received += len;
        s.moved = pennon_platform::now();
        if (!std::exchange(s.reader_waiting, false)) return len;
        s.wake_locked(lock);
        return len;
    }

    // A write while collecting: stored whole, or refused until there is room
    // (libcurl hands the same bytes over again after the pause).
    static std::size_t collect(TransferState& s, std::unique_lock<std::mutex>& lock, const std::uint8_t* p,
                               std::size_t len) {
        const std::size_t drop = static_cast<std::size_t>(std::min<std::uint64_t>(s.collect_skip, len));
        const std::size_t keep = len - drop;
        if (s.storage && s.pieces.empty() && s.usable() - s.storage->size() < keep &&
            s.collect_next_limit > s.collect_limit) {
            s.collect_limit = std::exchange(s.collect_next_limit, 0);
            s.prefault.widen(s.usable());
        }
        // Pieces left over that didn't fit go first: the storage counts as full.
        if (!s.storage || !s.pieces.empty() || s.usable() - s.storage->size() < keep) {
            s.paused = true;
            if (s.storage) s.collect_full = true;
            if (std::exchange(s.reader_waiting, false)) s.wake_locked(lock);
            return CURL_WRITEFUNC_PAUSE;
        }
        s.collect_skip -= drop;
        store(s, p + drop, keep);
        s.prefault.filled(s.storage->size());
        s.collect_added += keep;
        s.received += len;
        take_rest(s);
        s.moved = pennon_platform::now();
        // The reader waits for the end (or a full room): it is woken before
        // only where it asked to be, to grow the room while bytes still come.
        if (s.storage->size() >= s.collect_wake_at && std::exchange(s.reader_waiting, false)) {
            s.collect_wake_at = UINT64_MAX;
            s.wake_locked(lock);
        }
        // libcurl would wait for the bytes read here: the refusal ends it.
        if (s.taken && (s.length ? s.received == *s.length : s.direct_ended)) return 0;
        return len;
    }

    // Under `s.m`: a write's bytes into the storage. Into a large one on the
    // driver's thread they go through its receive ring, whose copier streams
    // them into the room while libcurl reads the next ones: copied on this
    // thread, every write waited for the slow copy into fresh memory.
    static void store(TransferState& s, const std::uint8_t* p, std::size_t n) {
        Driver* d = this_driver;
        if (!d || n == 0 || s.storage->capacity() < fetch::streamed_room) {
            fetch::append_to_room(*s.storage, {p, n});
            return;
        }
        if (n > s.storage->capacity() - s.storage->size()) s.storage->extend_written(n);  // panics
        d->ring_.post(s.storage->data() + s.storage->size(), p, n);
        s.storage->extend_written(n);
        s.posted = &d->ring_;
    }

    // Under `s.m`, collecting, after a write of libcurl's: on the driver's
    // thread, a plain HTTP/1 body of announced length with more than
    // `direct_rest` to come, or one that ends with its connection, is read
    // on from its socket into the room, as far as the room's usable part,
    // the size the reader waits for, or what the socket has now.
    static void take_rest(TransferState& s) {
        Driver* d = this_driver;
        if (!d || s.collect_skip != 0 || s.direct_ended) return;
        if (!s.direct_checked) {
            if (s.length && *s.length - s.received < direct_rest) return;
            s.direct_checked = true;
            if (!s.href.starts_with("http:") || !s.version.starts_with("HTTP/1.")) return;
            // Chunks are libcurl's to undo.
            if (!s.length && find_header(s.headers, "Transfer-Encoding")) return;
            // The transfer's connection stays the same until its end.
            for (const auto& [fd, sock] : d->socks_)
                if (!sock->closed && is_connection_of(s.easy, fd)) s.direct_fd = fd;
        }
        if (s.direct_fd < 0) return;
        // Only after the last write of one of its reads does libcurl hold
        // none of the body: its count of the bytes it read is then ours.
        curl_off_t read = 0;
        if (navigator_curl().curl_easy_getinfo(s.easy, CURLINFO_SIZE_DOWNLOAD_T, &read) != CURLE_OK ||
            static_cast<std::uint64_t>(read) + s.taken_bytes != s.received)
            return;
        const std::uint64_t at = s.storage->size();
        std::uint64_t end = s.usable();
        if (s.length) end = std::min<std::uint64_t>(end, at + (*s.length - s.received));
        if (s.collect_wake_at > at) end = std::min(end, s.collect_wake_at);
        end = std::min<std::uint64_t>(end, at + direct_burst);
        if (end <= at) return;
        s.taken = true;
        const auto got = d->ring_.receive(s.direct_fd, s.storage->data() + at, static_cast<std::size_t>(end - at),
                                          [&](std::size_t n) { s.prefault.filled(at + n); });
        // Without a length the end is the body's: libcurl's write is refused
        // then. Else an end or an error is left for libcurl's next read to find.
        if (!s.length && (got.ended || got.error != 0)) {
            s.direct_ended = true;
            s.direct_error = got.error;
        }
        if (got.bytes == 0) return;
        // Still on their way into the room, as libcurl's posted writes.
        s.posted = &d->ring_;
        s.storage->extend_written(got.bytes);
        s.collect_added += got.bytes;
        s.received += got.bytes;
        s.taken_bytes += got.bytes;
    }

    static std::size_t on_header(char* data, std::size_t size, std::size_t n, void* user) {
        auto& s = *static_cast<TransferState*>(user);
        const std::size_t len = size * n;
        std::string_view line(data, len);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
        if (line.empty()) {
            const auto [status, version] = parse_status_line(s.status_line);
            if (status >= 100 && status < 200) {
                s.block.clear();
                s.status_line.clear();
                return len;
            }
            if (status == 301 || status == 302 || status == 303 || status == 307 || status == 308) {
                if (auto loc = find_header(s.block, "Location")) {
                    s.redirecting = true;
                    s.location = *loc;
                    return len;
                }
            }
            std::unique_lock lock(s.m);
            s.status = status;
            s.version = version;
            s.headers = std::move(s.block);
            s.block.clear();
            s.url = s.request.url;
            s.length = exact_length(s.headers);
            s.moved = pennon_platform::now();
            s.answered = true;
            s.wake_locked(lock);
            return len;
        }
        if (line.starts_with("HTTP/")) {
            s.status_line = std::string(line);
            s.block.clear();
        } else if ((line.front() == ' ' || line.front() == '\t') && !s.block.empty()) {
            s.block.back().second += " ";
            s.block.back().second += pennon::trim_ascii_space(line);
        } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
            s.block.emplace_back(std::string(pennon::trim_ascii_space(line.substr(0, colon))),
                                 std::string(pennon::trim_ascii_space(line.substr(colon + 1))));
        }
        return len;
    }

    static curl_socket_t on_open_socket(void* user, curlsocktype, curl_sockaddr* address) {
        auto& d = *static_cast<Driver*>(user);
        int fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
        if (fd < 0) return CURL_SOCKET_BAD;
        try {
            d.socks_[fd] = std::make_shared<Sock>(d.io_, fd);
        } catch (...) {
            ::close(fd);
            return CURL_SOCKET_BAD;
        }
        return fd;
    }

    static int on_close_socket(void* user, curl_socket_t fd) {
        auto& d = *static_cast<Driver*>(user);
        if (auto it = d.socks_.find(fd); it != d.socks_.end()) {
            auto sock = it->second;
            sock->closed = true;
            if (sock->watched) d.unwatch(*sock);
            if (sock->desc.is_open()) {
                boost::system::error_code ec;
                sock->desc.cancel(ec);
                sock->desc.release();
            }
            d.socks_.erase(it);
        }
        return ::close(fd);
    }

    static int on_socket(CURL*, curl_socket_t fd, int what, void* user, void*) {
        auto& d = *static_cast<Driver*>(user);
        auto it = d.socks_.find(fd);
        if (it == d.socks_.end()) return 0;
        auto sock = it->second;
        std::erase(d.kept_for_test_, fd);
        sock->want = what == CURL_POLL_REMOVE ? 0 : what;
        if (d.may_watch(*sock)) {
            d.watch(*sock);
            return 0;
        }
        if (sock->watched) d.unwatch(*sock);
        if (sock->want == 0) {
            boost::system::error_code ec;
            if (sock->desc.is_open()) sock->desc.cancel(ec);
            return 0;
        }
        d.arm(sock, true);
        d.arm(sock, false);
        return 0;
    }

    void arm(const std::shared_ptr<Sock>& sock, bool read) {
        bool& busy = read ? sock->reading : sock->writing;
        const int bit = read ? CURL_POLL_IN : CURL_POLL_OUT;
        if (busy || sock->closed || sock->watched || !(sock->want & bit)) return;
        if (!sock->desc.is_open()) {
            // Back from the thread it was left to.
            boost::system::error_code ec;
            sock->desc.assign(sock->fd, ec);
            if (ec) return;
        }
        busy = true;
        sock->desc.async_wait(
            read ? boost::asio::posix::descriptor_base::wait_read : boost::asio::posix::descriptor_base::wait_write,
            boost::asio::bind_executor(strand_, [this, sock, read](const boost::system::error_code& ec) {
                WakeBatch batch;
                std::lock_guard lock(multi_m_);
                (read ? sock->reading : sock->writing) = false;
                if (sock->closed) return;
                // Cancelled for a takeover: the socket may have come back
                // since, while this wait still stood in the way of a new one.
                if (ec == boost::asio::error::operation_aborted) return arm(sock, read);
                // Its thread reads it now (its input stays until then).
                if (ec || sock->watched) return;
                int running = 0;
                navigator_curl().curl_multi_socket_action(multi_, sock->fd, read ? CURL_CSELECT_IN : CURL_CSELECT_OUT,
                                                          &running);
                check_done();
                arm(sock, read);
            }));
    }

    static int on_timer(CURLM*, long ms, void* user) {
        static_cast<Driver*>(user)->due_in(ms);
        return 0;
    }

    // libcurl's one timer, under multi_m_: `due_` is when it wants to be
    // called, and an armed timer at or before it calls it then. A later
    // deadline keeps the armed timer (whose handler arms again for it); an
    // earlier one arms a free timer. A cancel would post the cancelled
    // handler, waking the driver's thread from whichever thread libcurl
    // ran on.
    void due_in(long ms) {
        if (ms < 0) {
            due_.reset();
            return;
        }
        const auto at = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        due_ = at;
        if (ms > 0) return arm_timer_for(at);
        // Due now (each new transfer asks for this): right after the caller's
        // call, or a turn of the strand, not a round through the timer queue.
        if (caller_sends_) due_now_ = true;
        else post_timeout_action();
    }

    void arm_timer_for(std::chrono::steady_clock::time_point at) {
        Timer* free = nullptr;
        for (auto& t : timers_) {
            if (t->armed && t->at <= at) return;
            if (!t->armed && !free) free = t.get();
        }
        if (!free) {
            // All armed for later: the latest moves (its old wait ends aborted).
            free = std::max_element(timers_.begin(), timers_.end(), [](const auto& x, const auto& y) {
                       return x->at < y->at;
                   })->get();
        }
        free->armed = true;
        free->at = at;
        const unsigned arming = ++free->arming;
        free->timer.expires_at(at);
        free->timer.async_wait(
            boost::asio::bind_executor(strand_, [this, free, arming](const boost::system::error_code&) {
                WakeBatch batch;
                std::lock_guard lock(multi_m_);
                if (free->arming != arming) return;
                free->armed = false;
                if (!due_) return;
                if (std::chrono::steady_clock::now() < *due_) return arm_timer_for(*due_);
                due_.reset();
                timeout_action();
            }));
    }

    void post_timeout_action() {
        boost::asio::post(strand_, [this] {
            WakeBatch batch;
            std::lock_guard lock(multi_m_);
            if (!due_ || std::chrono::steady_clock::now() < *due_) return;
            due_.reset();
            timeout_action();
        });
    }

    void timeout_action() {
        int running = 0;
        navigator_curl().curl_multi_socket_action(multi_, CURL_SOCKET_TIMEOUT, 0, &running);
        check_done();
    }

    struct Timer {
        explicit Timer(boost::asio::io_context& io) : timer(io) {}
        boost::asio::steady_timer timer;
        bool armed = false;
        std::chrono::steady_clock::time_point at{};
        unsigned arming = 0;
    };

    const unsigned index_;
    // Large bodies' rest, read on this driver's thread.
    fetch::ReceiveRing ring_;
    boost::asio::io_context io_;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_{io_.get_executor()};
    std::thread thread_;
    boost::asio::strand<boost::asio::io_context::executor_type> strand_;
    // libcurl's calls and the driver's state: the strand's handlers on the
    // driver's thread, or a caller sending while nothing else is under way.
    std::mutex multi_m_;
    bool caller_sends_ = false;
    // The caller takes its answers (answer_watch) and sent this request.
    bool caller_watches_ = false;
    bool due_now_ = false;
    std::optional<std::chrono::steady_clock::time_point> due_;
    std::array<std::unique_ptr<Timer>, 4> timers_;
    CURLM* multi_ = nullptr;
    std::unordered_map<curl_socket_t, std::shared_ptr<Sock>> socks_;
    std::unordered_map<CURL*, std::shared_ptr<TransferState>> live_;
    std::atomic<std::size_t> load_{0};
    struct KeptEasy {
        CURL* easy;
        ClientSettings settings;  // what it was configured for
    };
    std::vector<KeptEasy> spare_easy_;
    // Sockets given a wish by keep_idle_wishes that libcurl has not touched since.
    std::vector<int> kept_for_test_;
};

// The drivers, started as transfers come: a new one only while every one
// running has transfers. Never destroyed: transfers may still be running at
// exit.
class Drivers {
public:
    static Drivers& get() {
        static Drivers* d = new Drivers();
        return *d;
    }
    Driver& first() { return made(0); }
    // The driver of a transfer that started.
    Driver& of(const TransferState& s) { return *drivers_[s.driver].load(std::memory_order_acquire); }
    // The least loaded, the first of equals: a lone transfer (a string of
    // loads, each sent from the last one's answer) always goes to the first
    // one and finds its kept connections there.
    Driver& pick() {
        Driver* best = &first();
        std::size_t least = best->load();
        for (unsigned i = 1; i < count_ && least > 0; ++i) {
            Driver* d = drivers_[i].load(std::memory_order_acquire);
            if (!d) return made(i);
            if (const std::size_t l = d->load(); l < least) {
                best = d;
                least = l;
            }
        }
        return *best;
    }
    template <class F>
    void each(F&& f) {
        for (auto& d : drivers_)
            if (Driver* made = d.load(std::memory_order_acquire)) f(*made);
    }

private:
    Drivers() : count_(std::clamp(pennon_platform::available_cpu_count(), 1u, most_drivers)) {}
    Driver& made(unsigned i) {
        if (Driver* d = drivers_[i].load(std::memory_order_acquire)) return *d;
        std::lock_guard lock(m_);
        if (Driver* d = drivers_[i].load(std::memory_order_relaxed)) return *d;
        auto* d = new Driver(i);
        drivers_[i].store(d, std::memory_order_release);
        return *d;
    }
    const unsigned count_;
    std::array<std::atomic<Driver*>, most_drivers> drivers_{};
    std::mutex m_;
};

// Ready once the answer's headers are in, or the transfer failed before.
// Awaited as a named value: GCC 12 may destroy an awaited temporary twice.
struct AnswerWait {
    TransferState* s;
    pennon::Poll<bool> poll(const pennon::Waker& waker) {
        std::lock_guard lock(s->m);
        if (s->answered) return true;
        if (s->finished) return false;
        if (!s->waker.will_wake(waker)) s->waker = waker;
        return pennon::pending;
    }
};

// Aborts the transfer when the waiting future is dropped first.
struct AbortUnlessAnswered {
    std::shared_ptr<TransferState> s;
    ~AbortUnlessAnswered() {
        if (!s) return;
        {
            std::lock_guard lock(s->m);
            s->dropped = true;
        }
        Drivers::get().of(*s).abort(s);
    }
};

pennon::Future<Answer> await_answer(std::shared_ptr<TransferState> state) {
    AbortUnlessAnswered guard{state};
    AnswerWait wait{state.get()};
    const bool answered = co_await wait;
    if (!answered) {
        guard.s.reset();
        std::lock_guard lock(state->m);
        co_return std::unexpected(state->error.value_or(HttpError{}));
    }
    guard.s.reset();
    co_return HttpResponse(std::move(state));
}

pennon::Future<Answer> refuse_without_curl(HttpError error) { co_return std::unexpected(std::move(error)); }

}  // namespace

namespace answer_watch {
void take_on_this_thread() { takes_answers = true; }
int socket() { return watched_socket.load(std::memory_order_acquire); }
void ready(int fd) {
    // A socket was left to a thread only by the driver, which exists then.
    if (fd >= 0) Drivers::get().first().ready(fd);
}
void keep_idle_wishes_for_test(bool keep) {
    Drivers::get().each([keep](Driver& d) { d.keep_idle_wishes(keep); });
}
}  // namespace answer_watch

std::vector<std::size_t> transfer_loads_for_test() {
    std::vector<std::size_t> loads;
    Drivers::get().each([&](Driver& d) { loads.push_back(d.load()); });
    return loads;
}

// ---- HttpResponse ----

HttpResponse::HttpResponse(std::shared_ptr<TransferState> state) : state_(std::move(state)) {}
HttpResponse::HttpResponse(HttpResponse&&) noexcept = default;
HttpResponse& HttpResponse::operator=(HttpResponse&& o) noexcept {
    if (this != &o) {
        HttpResponse old(std::move(*this));
        state_ = std::move(o.state_);
    }
    return *this;
}
HttpResponse::~HttpResponse() {
    if (!state_) return;
    bool running;
    {
        std::lock_guard lock(state_->m);
        state_->dropped = true;
        running = !state_->finished;
    }
    if (running) Drivers::get().of(*state_).abort(state_);
}

std::uint16_t HttpResponse::status() const { return state_->status; }
const std::string& HttpResponse::version() const { return state_->version; }
const HeaderList& HttpResponse::headers() const { return state_->headers; }
std::optional<std::string> HttpResponse::header(std::string_view name) const {
    return find_header(state_->headers, name);
}
const pennon_url::Url& HttpResponse::url() const { return state_->url; }
std::optional<std::uint64_t> HttpResponse::content_length() const { return state_->length; }
pennon_platform::Instant HttpResponse::moved() const {
    std::lock_guard lock(state_->m);
    return state_->moved;
}

pennon::Poll<HttpResponse::Piece> HttpResponse::poll_chunk(const pennon::Waker& waker) {
    TransferState& s = *state_;
    std::unique_lock lock(s.m);
    // The reader is here: the transfer may run ahead of it again.
    s.pause_limit = std::max(s.pause_limit, pause_at);
    if (!s.pieces.empty()) {
        std::vector<std::uint8_t> piece = std::move(s.pieces.front());
        s.pieces.pop_front();
        s.buffered -= piece.size();
        const bool resume = s.paused && s.buffered < s.pause_limit / 2;
        if (resume) s.un_pause();
        lock.unlock();
        if (resume) Drivers::get().of(*state_).resume(state_);
        return Piece(std::move(piece));
    }
    if (s.finished) {
        if (s.error) {
            HttpError e = std::move(*s.error);
            s.error.reset();
            return Piece(std::unexpected(std::move(e)));
        }
        return Piece(std::optional<std::vector<std::uint8_t>>());
    }
    if (!s.waker.will_wake(waker)) s.waker = waker;
    s.reader_waiting = true;
    return pennon::pending;
}

void HttpResponse::recycle(std::vector<std::uint8_t> piece) {
    constexpr std::size_t spares = 2;
    if (piece.capacity() == 0) return;
    std::lock_guard lock(state_->m);
    if (state_->spare.size() < spares) state_->spare.push_back(std::move(piece));
}

void HttpResponse::collect_into(Room storage, std::uint64_t skip, std::uint64_t limit) {
    TransferState& s = *state_;
    std::unique_lock lock(s.m);
    const std::uint64_t usable = std::min<std::uint64_t>(storage.capacity(), limit);
    s.collect_limit = limit;
    s.collect_next_limit = 0;
    // The queued pieces' pages first: the prefault threads ready them while
    // they are copied in below.
    s.prefault.room(storage.data(), usable, storage.size() + s.buffered, storage.size(), !s.length);
    // Pieces queued before the read (megabytes when many answers came at
    // once) are copied outside the lock: the driver's thread, which writes
    // every transfer's bytes, would wait for the copy at this transfer's
    // next write. Pieces written meanwhile queue behind them and are taken
    // in the next pass.
    bool full = false;
    while (!s.pieces.empty() && !full) {
        std::deque<std::vector<std::uint8_t>> taken;
        taken.swap(s.pieces);
        lock.unlock();
        std::uint64_t stored = 0, dropped = 0;
        while (!taken.empty()) {
            auto& piece = taken.front();
            const std::size_t drop = static_cast<std::size_t>(std::min<std::uint64_t>(skip, piece.size()));
            skip -= drop;
            const std::size_t fits =
                static_cast<std::size_t>(std::min<std::uint64_t>(piece.size() - drop, usable - storage.size()));
            fetch::append_to_room(storage, {piece.data() + drop, fits});
            stored += fits;
            dropped += drop;
            if (drop + fits < piece.size()) {
                // The rest waits for more room.
                piece.erase(piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(drop + fits));
                full = true;
                break;
            }
            taken.pop_front();
        }
        lock.lock();
        s.collect_added += stored;
        s.buffered -= static_cast<std::size_t>(stored + dropped);
        // What didn't fit goes back before the pieces written meanwhile.
        for (auto& later : s.pieces) taken.push_back(std::move(later));
        s.pieces.swap(taken);
    }
    s.collecting = true;
    s.collect_full = full;
    s.spare.clear();
    if (s.pieces.empty()) s.buffered = 0;
    s.storage = std::move(storage);
    s.collect_skip = skip;
    const bool resume = !s.collect_full && s.paused;
    if (resume) s.un_pause();
    lock.unlock();
    if (resume) Drivers::get().of(*state_).resume(state_);
}

pennon::Poll<HttpResponse::Progress> HttpResponse::poll_collected(const pennon::Waker& waker) {
    TransferState& s = *state_;
    std::lock_guard lock(s.m);
    s.settle();
    if (s.collect_added != 0) return Progress(Collected{Collected::Kind::Added, std::exchange(s.collect_added, 0)});
    if (s.collect_full) {
        s.collect_full = false;
        return Progress(Collected{Collected::Kind::Full, 0});
    }
    if (s.finished) {
        if (s.error) {
            HttpError e = std::move(*s.error);
            s.error.reset();
            return Progress(std::unexpected(std::move(e)));
        }
        return Progress(Collected{Collected::Kind::End, 0});
    }
    if (!s.waker.will_wake(waker)) s.waker = waker;
    s.reader_waiting = true;
    return pennon::pending;
}

std::pair<Room, std::uint64_t> HttpResponse::take_collected() {
    TransferState& s = *state_;
    std::lock_guard lock(s.m);
    s.settle();
    s.collect_full = false;
    Room bytes = s.storage ? std::move(*s.storage) : Room();
    s.storage.reset();
    return {std::move(bytes), s.collect_skip};
}

void HttpResponse::move_collected(Room bigger) {
    TransferState& s = *state_;
    const std::uint8_t* old = nullptr;
    std::size_t copied = 0;
    {
        std::lock_guard lock(s.m);
        if (!s.storage) return;
        s.settle();
        old = s.storage->data();
        copied = s.storage->size();
        // The bigger room's pages are asked for from here on, the bytes to
        // be copied over first.
        s.prefault.room(bigger.data(), bigger.capacity(), copied);
    }
    // Stored bytes are never written again, and the storage is never
    // reallocated while lent (a full one pauses the transfer instead). The
    // bigger room holds more than the old one.
    fetch::append_to_room(bigger, {old, copied});
    std::unique_lock lock(s.m);
    s.settle();
    const std::size_t later = s.storage->size() - copied;
    fetch::append_to_room(bigger, {s.storage->data() + copied, later});
    s.storage = std::move(bigger);
    const bool resume = s.pieces.empty() && s.paused;
    if (resume) s.un_pause();
    s.collect_full = !s.pieces.empty();
    lock.unlock();
    if (resume) Drivers::get().of(*state_).resume(state_);
}

void HttpResponse::fill_whole_storage() { fill_storage_to(UINT64_MAX); }

void HttpResponse::fill_storage_to(std::uint64_t limit) {
    TransferState& s = *state_;
    std::unique_lock lock(s.m);
    // The transfer may have moved on to a part admitted ahead.
    s.collect_limit = std::max(s.collect_limit, limit);
    if (s.collect_next_limit <= s.collect_limit) s.collect_next_limit = 0;
    if (!s.storage) return;
    s.settle();
    if (!s.pieces.empty()) {
        // Pieces that queued past the limit before the storage was lent go in
        // now, in the same room (a Full would make the reader copy the room).
        // Writes meanwhile find no storage and wait, as before a first lend.
        Room storage = std::move(*s.storage);
        s.storage.reset();
        s.collect_full = false;
        const std::uint64_t skip = s.collect_skip;
        lock.unlock();
        collect_into(std::move(storage), skip, limit);
        return;
    }
    s.prefault.widen(s.usable());
    const bool resume = s.paused;
    if (resume) s.un_pause();
    s.collect_full = false;
    lock.unlock();
    if (resume) Drivers::get().of(*state_).resume(state_);
}

void HttpResponse::fill_next_to(std::uint64_t limit) {
    {
        std::lock_guard lock(state_->m);
        if (limit <= state_->collect_limit) return;
        if (!state_->collect_full) {
            state_->collect_next_limit = limit;
            return;
        }
    }
    // Full already (pieces queued before the lend filled it): on at once.
    fill_storage_to(limit);
}

std::uint64_t HttpResponse::collect_limit() const {
    std::lock_guard lock(state_->m);
    return state_->collect_limit;
}

void HttpResponse::wake_when_stored(std::uint64_t bytes) {
    std::lock_guard lock(state_->m);
    state_->collect_wake_at = bytes;
}

std::uint64_t HttpResponse::collect_skip_left() const {
    std::lock_guard lock(state_->m);
    return state_->collect_skip;
}

void HttpResponse::allow_buffered(std::uint64_t bytes) {
    TransferState& s = *state_;
    std::unique_lock lock(s.m);
    s.pause_limit = static_cast<std::size_t>(std::clamp<std::uint64_t>(bytes, pause_at, SIZE_MAX));
    const bool resume = s.paused && s.buffered < s.pause_limit / 2;
    if (resume) s.un_pause();
    lock.unlock();
    if (resume) Drivers::get().of(*state_).resume(state_);
}

// ---- HttpClient ----

std::expected<std::shared_ptr<HttpClient>, ProxyError> HttpClient::build(ClientSettings settings,
                                                                         std::shared_ptr<CookieJar> jar) {
    if (settings.proxy) {
        auto url = pennon_url::Url::parse(*settings.proxy);
        if (!url) return std::unexpected(ProxyError{ProxyError::Kind::BadUrl, url.error(), {}});
        static constexpr std::array<std::string_view, 6> schemes = {"http",    "https",  "socks4",
                                                                    "socks4a", "socks5", "socks5h"};
        if (std::find(schemes.begin(), schemes.end(), url->scheme()) == schemes.end())
            return std::unexpected(ProxyError{ProxyError::Kind::UnknownScheme, {}, std::string(url->scheme())});
        if (!url->host() || url->host()->empty()) return std::unexpected(ProxyError{ProxyError::Kind::NoHost, {}, {}});
    }
    return std::shared_ptr<HttpClient>(new HttpClient(std::move(settings), std::move(jar)));
}

namespace {
std::mutex preparing_m;
std::shared_future<void> preparing;
}  // namespace

void HttpClient::prepare() {
    std::lock_guard lock(preparing_m);
    if (preparing.valid()) return;
    auto done = std::make_shared<std::promise<void>>();
    preparing = done->get_future().share();
    run_blocking([done] {
        if (pennon_curl::curl_library()) Drivers::get().first();
        done->set_value();
    });
}

void HttpClient::finish_preparing() {
    std::shared_future<void> f;
    {
        std::lock_guard lock(preparing_m);
        f = preparing;
    }
    if (f.valid()) f.wait();
}

pennon::Future<Answer> HttpClient::execute(HttpRequest request) const {
    if (const auto& lib = pennon_curl::curl_library(); !lib)
        return refuse_without_curl(HttpError{HttpError::Kind::Request,
                                             fmt::format("error sending request for url ({})", request.url.href()),
                                             {fmt::format("libcurl couldn't be loaded: {}", lib.error())}});
    auto state = std::make_shared<TransferState>();
    state->request = std::move(request);
    state->settings = settings_;
    state->jar = jar_;
    Driver& driver = Drivers::get().pick();
    state->driver = driver.index();
    driver.start(state);
    if (driver.index() != 0 && answer_watch::socket() >= 0) Drivers::get().first().take_back_watched_soon();
    return await_answer(std::move(state));
}

// ---- CookieJar ----

struct CookieJar::Locks {
    std::array<std::mutex, CURL_LOCK_DATA_LAST + 1> m;
};

namespace {
void cookie_lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<std::array<std::mutex, CURL_LOCK_DATA_LAST + 1>*>(user)->at(data).lock();
}
void cookie_unlock(CURL*, curl_lock_data data, void* user) {
    static_cast<std::array<std::mutex, CURL_LOCK_DATA_LAST + 1>*>(user)->at(data).unlock();
}
}  // namespace

CookieJar::CookieJar() : locks_(std::make_unique<Locks>()) {}

CookieJar::~CookieJar() {
    if (share_ != nullptr) navigator_curl().curl_share_cleanup(static_cast<CURLSH*>(share_));
}

void* CookieJar::share() const {
    // Made by the first use, so that a navigator that never goes online
    // never opens libcurl.
    std::call_once(made_, [this] {
        if (!pennon_curl::curl_library()) return;
        CURLSH* sh = navigator_curl().curl_share_init();
        if (!sh) pennon::panic("Couldn't create the cookie jar");
        navigator_curl().curl_share_setopt(sh, CURLSHOPT_LOCKFUNC, &cookie_lock);
        navigator_curl().curl_share_setopt(sh, CURLSHOPT_UNLOCKFUNC, &cookie_unlock);
        navigator_curl().curl_share_setopt(sh, CURLSHOPT_USERDATA, &locks_->m);
        navigator_curl().curl_share_setopt(sh, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        share_ = sh;
    });
    return share_;
}

bool CookieJar::add_set_cookie(std::string_view value, const pennon_url::Url& from) {
    if (!from.host() || from.host()->empty()) return false;
    const std::string host = pennon::ascii_lowercase(*from.host());
    std::string_view rest = value;
    std::string_view pair = rest.substr(0, rest.find(';'));
    rest = pair.size() < rest.size() ? rest.substr(pair.size() + 1) : std::string_view();
    const auto eq = pair.find('=');
    if (eq == std::string_view::npos) return false;
    const std::string name(pennon::trim_ascii_space(pair.substr(0, eq)));
    const std::string val(pennon::trim_ascii_space(pair.substr(eq + 1)));
    if (name.empty() || name.find_first_of("\t\n\r ") != std::string::npos) return false;
    std::string domain = host;
    bool tail = false, secure = false, http_only = false;
    std::string path;
    long long expires = 0;
    while (!rest.empty()) {
        std::string_view attr = rest.substr(0, rest.find(';'));
        rest = attr.size() < rest.size() ? rest.substr(attr.size() + 1) : std::string_view();
        attr = pennon::trim_ascii_space(attr);
        const auto e2 = attr.find('=');
        const std::string key = pennon::ascii_lowercase(pennon::trim_ascii_space(attr.substr(0, e2)));
        const std::string_view v =
            e2 == std::string_view::npos ? std::string_view() : pennon::trim_ascii_space(attr.substr(e2 + 1));
        if (key == "domain" && !v.empty()) {
            std::string d = pennon::ascii_lowercase(v.front() == '.' ? v.substr(1) : v);
            if (host != d && !(host.size() > d.size() && host.ends_with(d) && host[host.size() - d.size() - 1] == '.'))
                return false;
            domain = "." + d;
            tail = true;
        } else if (key == "path" && !v.empty() && v.front() == '/') {
            path = std::string(v);
        } else if (key == "secure") {
            secure = true;
        } else if (key == "httponly") {
            http_only = true;
        } else if (key == "max-age") {
            long long age = 0;
            auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), age);
            if (ec == std::errc() && p == v.data() + v.size()) {
                if (age <= 0) return false;
                expires = static_cast<long long>(std::time(nullptr)) + age;
            }
        }
    }
    if (path.empty()) {
        const std::string p = from.path();
        const auto slash = p.rfind('/');
        path = (slash == std::string::npos || slash == 0) ? "/" : p.substr(0, slash);
    }
    const std::string line = fmt::format("{}{}\t{}\t{}\t{}\t{}\t{}\t{}", http_only ? "#HttpOnly_" : "", domain,
                                         tail ? "TRUE" : "FALSE", path, secure ? "TRUE" : "FALSE", expires, name, val);
    auto* sh = static_cast<CURLSH*>(share());
    if (!sh) return false;
    CURL* e = navigator_curl().curl_easy_init();
    if (!e) return false;
    navigator_curl().curl_easy_setopt(e, CURLOPT_SHARE, sh);
    const bool ok = navigator_curl().curl_easy_setopt(e, CURLOPT_COOKIELIST, line.c_str()) == CURLE_OK;
    navigator_curl().curl_easy_cleanup(e);
    return ok;
}

std::vector<std::string> CookieJar::lines() {
    std::vector<std::string> out;
    auto* sh = static_cast<CURLSH*>(share());
    if (!sh) return out;
    CURL* e = navigator_curl().curl_easy_init();
    if (!e) return out;
    navigator_curl().curl_easy_setopt(e, CURLOPT_SHARE, sh);
    curl_slist* list = nullptr;
    if (navigator_curl().curl_easy_getinfo(e, CURLINFO_COOKIELIST, &list) == CURLE_OK)
        for (curl_slist* l = list; l; l = l->next) out.emplace_back(l->data);
    navigator_curl().curl_slist_free_all(list);
    navigator_curl().curl_easy_cleanup(e);
    return out;
}

}  // namespace pennon_navigator

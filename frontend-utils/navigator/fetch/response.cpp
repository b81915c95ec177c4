#include "frontend-utils/navigator/fetch/response.hpp"

#include "frontend-utils/navigator/fetch/error_message.hpp"
#include "frontend-utils/navigator/fetch/huge_pages.hpp"
#include "memory/alloc_admission.hpp"

namespace pennon_navigator::fetch {
namespace {

using pennon_core::BodyResult;
using pennon_core::ChunkResult;
using pennon_core::LoadError;

constexpr std::uint64_t body_capacity_cap = std::uint64_t{16} << 20;
constexpr std::uint64_t run_ahead_cap = std::uint64_t{32} << 20;

// Ready once no other read holds the download (reads run on one thread, so
// this only waits for the other read's next poll).
struct SlotFree {
    DownloadSlot& slot;
    pennon::Poll<void> poll(const pennon::Waker& w) {
        if (!slot.busy) return pennon::Poll<void>::ready();
        w.wake();
        return pennon::pending;
    }
};

// Marks the slot busy for as long as a read's frame lives (polled or not).
class Holding {
public:
    explicit Holding(std::shared_ptr<DownloadSlot> slot) : slot_(std::move(slot)) { slot_->busy = true; }
    Holding(Holding&& o) noexcept : slot_(std::move(o.slot_)) {}
    Holding(const Holding&) = delete;
    ~Holding() {
        if (slot_) slot_->busy = false;
    }
    DownloadSlot& slot() { return *slot_; }

private:
    std::shared_ptr<DownloadSlot> slot_;
};

pennon::Future<BodyResult> whole(std::vector<std::uint8_t> bytes) { co_return std::move(bytes); }
pennon::Future<ChunkResult> piece(std::optional<std::vector<std::uint8_t>> bytes) { co_return std::move(bytes); }
pennon::Future<ChunkResult> refused(std::string text) {
    co_return std::unexpected(LoadError(LoadError::Kind::FetchError, std::move(text)));
}

pennon::Future<BodyResult> read_body(std::shared_ptr<DownloadSlot> slot, BodyAdmission admits,
                                     std::shared_ptr<DownloadTee> tee) {
    co_await SlotFree{*slot};
    if (!slot->download) co_return std::unexpected(LoadError(LoadError::Kind::FetchError, "The body was taken"));
    Download d = std::move(*slot->download);
    slot->download.reset();
    const std::string shown(logged(d.response.url().href()));
    const std::uint64_t announced = d.response.content_length().value_or(0);
    const std::uint64_t target = std::min(announced, body_capacity_cap);
    std::vector<std::uint8_t> body;
    bool first = true;
    auto no_memory = [&](std::uint64_t bytes) {
        return std::unexpected(
            LoadError(LoadError::Kind::FetchError, fmt::format("{}: no memory for a body of {} bytes", shown, bytes)));
    };
    for (;;) {
        // Bytes that will fit the body's admitted room need not wait for this
        // thread: the transfer runs on without pausing for them (up to
        // run_ahead_cap, so a late reader holds little beside the body).
        d.response.allow_buffered(std::min<std::uint64_t>(body.capacity() - body.size(), run_ahead_cap));
        ChunkResult r = co_await chunk(d, tee.get());
        if (!r) co_return std::unexpected(std::move(r.error()));
        if (!*r) break;
        auto& bytes = **r;
        std::uint64_t want = 0;
        if (first) {
            // The first piece's buffer becomes the body, grown once to the announced length.
            body = std::move(bytes);
            first = false;
            if (target > body.capacity()) want = target;
        } else if (const std::uint64_t needed = std::uint64_t{body.size()} + bytes.size(); needed > body.capacity()) {
            // Past the first reservation, bytes that really came justify the
            // announced length at once; without one the body doubles.
            want =
                announced >= needed ? announced : std::max<std::uint64_t>(needed, std::uint64_t{body.capacity()} * 2);
        }
        if (want != 0) {
            if (!admits(want)) co_return no_memory(want);
            try {
                // The room is made first and the bytes copied into it, so
                // that they land on the large buffer's huge pages.
                std::vector<std::uint8_t> grown = reserved_bytes(static_cast<std::size_t>(want));
                grown.insert(grown.end(), body.begin(), body.end());
                body = std::move(grown);
            } catch (const std::bad_alloc&) {
                co_return no_memory(want);
            }
        }
        if (bytes.empty()) continue;  // the first piece, now the body
        body.insert(body.end(), bytes.begin(), bytes.end());
        d.response.recycle(std::move(bytes));
    }
    if (tee) {
        tee->piece(body);
        tee->end();
    }
    co_return std::move(body);
}

pennon::Future<ChunkResult> read_next(Holding hold, std::shared_ptr<DownloadTee> tee) {
    ChunkResult r = co_await chunk(*hold.slot().download, tee.get());
    if (tee) {
        if (!r) tee->failed();
        else if (*r) tee->piece(**r);
        else tee->end();
    }
    co_return r;
}

}  // namespace

bool admits_body(std::uint64_t bytes) {
    return bytes < (std::uint64_t{1} << 20) ||
           pennon_memory::alloc_admission::admits_weighed(bytes, pennon_memory::alloc_admission::Kind::Needed,
                                                          "a network body");
}

Response::Response(std::string url, std::vector<std::uint8_t> body, std::uint16_t status)
    : url_(std::move(url)), full_(std::move(body)), status_(status) {}

Response::Response(std::string url, Download download, std::optional<std::string> text_encoding, std::uint16_t status,
                   bool redirected, BodyAdmission admits, std::shared_ptr<DownloadTee> tee)
    : url_(std::move(url)),
      slot_(std::make_shared<DownloadSlot>()),
      text_encoding_(std::move(text_encoding)),
      status_(status),
      redirected_(redirected),
      admits_(admits),
      tee_(std::move(tee)) {
    slot_->download.emplace(std::move(download));
}

std::unique_ptr<Response> Response::kept(std::string url, std::vector<std::uint8_t> body,
                                         std::optional<std::string> text_encoding, bool redirected) {
    auto r = std::make_unique<Response>(std::move(url), std::move(body), 200);
    r->text_encoding_ = std::move(text_encoding);
    r->redirected_ = redirected;
    return r;
}

pennon::Future<BodyResult> Response::body() {
    if (full_) return whole(std::exchange(*full_, {}));
    return read_body(slot_, admits_, std::move(tee_));
}

pennon::Future<ChunkResult> Response::next_chunk() {
    if (full_) {
        std::vector<std::uint8_t> bytes = std::exchange(*full_, {});
        if (bytes.empty()) return piece(std::nullopt);
        return piece(std::move(bytes));
    }
    if (slot_->busy || !slot_->download)
        return refused("Concurrent read operations on the same stream are not supported.");
    return read_next(Holding(slot_), tee_);
}

std::expected<std::optional<std::uint64_t>, LoadError> Response::expected_length() {
    if (full_) return std::optional<std::uint64_t>(full_->size());
    if (!slot_->download) return std::optional<std::uint64_t>();
    return slot_->download->response.content_length();
}

}  // namespace pennon_navigator::fetch

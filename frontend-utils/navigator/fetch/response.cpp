#include "frontend-utils/navigator/fetch/response.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <span>

#include "base/try.hpp"
#include "frontend-utils/navigator/fetch/error_message.hpp"
#include "frontend-utils/navigator/fetch/prefault.hpp"
#include "frontend-utils/navigator/fetch/room_copy.hpp"
#include "memory/alloc_admission.hpp"

namespace pennon_navigator::fetch {
namespace {

using pennon_core::BodyResult;
using pennon_core::ChunkResult;
using pennon_core::LoadError;

constexpr std::uint64_t body_capacity_cap = std::uint64_t{16} << 20;
constexpr std::uint64_t run_ahead_cap = std::uint64_t{32} << 20;
// A body without a length is collected into a room of this much address
// space, of which the first part is filled before the bytes justify more.
constexpr std::uint64_t open_reservation = std::uint64_t{4} << 30;
constexpr std::uint64_t open_first_part = std::uint64_t{256} << 10;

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

pennon::Future<BodyResult> whole(pennon_core::Body bytes) { co_return std::move(bytes); }
pennon::Future<ChunkResult> piece(std::optional<std::vector<std::uint8_t>> bytes) { co_return std::move(bytes); }
pennon::Future<ChunkResult> refused(std::string text) {
    co_return std::unexpected(LoadError(LoadError::Kind::FetchError, std::move(text)));
}

LoadError no_memory_for(const std::string& shown, std::uint64_t bytes) {
    return LoadError(LoadError::Kind::FetchError, fmt::format("{}: no memory for a body of {} bytes", shown, bytes));
}

// Room for `want` bytes holding the bytes of `from` (copied over), when the
// admission agrees; with `ready_pages`, the pages of those bytes are asked
// for before the copy, so that the prefault threads ready them while it runs.
std::optional<Room> grown_body(std::span<const std::uint8_t> from, std::uint64_t want, BodyAdmission admits,
                               bool ready_pages = false) {
    if (want > SIZE_MAX || !admits(want)) return std::nullopt;
    // No huge pages: fresh ones cost more than small ones where the system
    // has to gather them (often fetched from a virtual machine's host, as
    // its free memory is handed back in such blocks), and the prefault
    // threads take the small pages' faults off the transfer's thread.
    auto grown = pennon_memory::alloc_admission::alloc_bytes(static_cast<std::size_t>(want));
    if (!grown || grown->capacity() < from.size()) return std::nullopt;
    RoomPrefault prefault;
    if (ready_pages) prefault.room(grown->data(), grown->capacity(), from.size());
    append_to_room(*grown, from);
    return grown;
}

// The finished body as the player gets it: the room itself, cut to its
// length when it is much larger (a body without a length outgrew a doubling).
pennon_core::Body finished_body(Room room) {
    // An empty body keeps no reservation.
    if (room.size() == 0) return pennon_core::Body::of_block(Room());
    if (room.capacity() - room.size() > room.size() / 8) room.shrink_to_fit();
    return pennon_core::Body::of_block(std::move(room));
}

// Whether a room of `bytes` is taken whole at once: address space only, its
// pages come as the bytes do. Up to half the machine's memory, so that a
// length no machine could hold never fails an allocation (which would let
// the allocator's reserve go), and to an eighth of the address space where
// the process has a limit on it (rooms filling at once share it).
bool reserved_whole(std::uint64_t bytes) {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page <= 0) return false;
    if (rlimit space{};
        getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY && bytes > space.rlim_cur / 8)
        return false;
    return bytes <= static_cast<std::uint64_t>(pages) / 2 * static_cast<std::uint64_t>(page);
}

// A body of announced length read whole: the transfer writes into the body's
// own room, so its bytes are copied once on their way in, and readies the
// room's pages ahead of them. Beyond the cap, only the cap's worth is
// admitted at first: the room for the announced length is taken at once but
// filled only that far until bytes that really came justify the rest (once
// half the cap is filled this thread hears of them and asks), so the bytes
// never move. Where such a room can't be taken, the first room is the cap's
// size and grows to the announced length then. Otherwise this thread hears
// of the bytes at the end. The rest is admitted ahead as well, and the
// transfer that filled the cap moves on by itself (this thread, the
// player's, often came late, and the transfer waited for it).
pennon::Future<BodyResult> collect_body(Download d, std::uint64_t announced, BodyAdmission admits,
                                        std::shared_ptr<DownloadTee> tee, std::string shown) {
    const std::uint64_t target = std::min(announced, body_capacity_cap);
    std::optional<Room> room;
    bool limited = false;
    if (announced > target && announced <= SIZE_MAX && reserved_whole(announced)) {
        if (!admits(target)) co_return std::unexpected(no_memory_for(shown, target));
        room = pennon_memory::alloc_admission::alloc_bytes(static_cast<std::size_t>(announced));
        limited = room.has_value();
    }
    if (!room) room = grown_body({}, target, admits);
    if (!room) co_return std::unexpected(no_memory_for(shown, target));
    const std::uint64_t room_size = limited ? target : room->capacity();
    bool grown_early = false;
    d.response.collect_into(std::move(*room), 0, limited ? target : UINT64_MAX);
    if (announced > room_size) d.response.wake_when_stored(room_size / 2);
    if (limited && admits(announced)) d.response.fill_next_to(UINT64_MAX);
    for (;;) {
        GatherResult r = co_await gather(d, tee.get());
        PENNON_CO_TRY_VOID(r);
        using Kind = HttpResponse::Collected::Kind;
        // Half the first room filled (or all of it, when this thread came
        // late): bytes that really came justify the announced length.
        const bool justified = d.received >= room_size / 2 || r->kind == Kind::Full;
        if (limited && !grown_early && justified && r->kind != Kind::End) {
            grown_early = true;
            if (!admits(announced)) co_return std::unexpected(no_memory_for(shown, announced));
            d.response.fill_whole_storage();
            continue;
        }
        if (r->kind == Kind::Added) {
            // The room grows while the transfer goes on writing into the old
            // one (so it need not wait for the copy).
            if (!limited && !grown_early && announced > room_size && d.received >= room_size / 2) {
                grown_early = true;
                auto grown = grown_body({}, announced, admits);
                if (!grown) co_return std::unexpected(no_memory_for(shown, announced));
                d.response.move_collected(std::move(*grown));
            }
            continue;
        }
        auto [body, skip] = d.response.take_collected();
        if (r->kind == Kind::End) {
            if (tee) {
                tee->piece(body.span());
                tee->end();
            }
            co_return finished_body(std::move(body));
        }
        // Full: the announced length once bytes outgrew the first room; past
        // it (a server sending more than it said) the body doubles.
        const std::uint64_t needed = std::uint64_t{body.size()} + 1;
        const std::uint64_t want =
            announced >= needed ? announced : std::max<std::uint64_t>(needed, std::uint64_t{body.capacity()} * 2);
        auto grown = grown_body(body.span(), want, admits, true);
        if (!grown) co_return std::unexpected(no_memory_for(shown, want));
        d.response.collect_into(std::move(*grown), skip);
    }
}

// A body without a length: read in pieces copied into the body's room here,
// which doubles when it is full. For when no room can be reserved for it.
pennon::Future<BodyResult> read_pieces(Download d, BodyAdmission admits, std::shared_ptr<DownloadTee> tee,
                                       std::string shown) {
    Room body;
    for (;;) {
        // Bytes that will fit the body's admitted room need not wait for this
        // thread: the transfer runs on without pausing for them (up to
        // run_ahead_cap, so a late reader holds little beside the body).
        d.response.allow_buffered(std::min<std::uint64_t>(body.capacity() - body.size(), run_ahead_cap));
        ChunkResult r = co_await chunk(d, tee.get());
        PENNON_CO_TRY_VOID(r);
        if (!*r) break;
        auto& bytes = **r;
        if (const std::uint64_t needed = std::uint64_t{body.size()} + bytes.size(); needed > body.capacity()) {
            const std::uint64_t want = std::max<std::uint64_t>(needed, std::uint64_t{body.capacity()} * 2);
            auto grown = grown_body(body.span(), want, admits);
            if (!grown) co_return std::unexpected(no_memory_for(shown, want));
            body = std::move(*grown);
        }
        append_to_room(body, bytes);
        d.response.recycle(std::move(bytes));
    }
    if (tee) {
        tee->piece(body.span());
        tee->end();
    }
    co_return finished_body(std::move(body));
}

// The room a body without a length is collected into: address space only,
// up to what reserved_whole allows.
std::optional<Room> open_room() {
    std::uint64_t bytes = open_reservation;
    while (bytes > body_capacity_cap && !reserved_whole(bytes)) bytes /= 2;
    if (bytes > SIZE_MAX) return std::nullopt;
    return pennon_memory::alloc_admission::alloc_bytes(static_cast<std::size_t>(bytes));
}

// A body without a length read whole: the transfer writes into a room
// reserved large (so the bytes never move) of which only a part is admitted
// at a time. The first part is small (its pages are the transfer's own); once
// bytes fill half the admitted part this thread hears of them and admits
// twice as much, as a buffer doubling would. Where the admission refuses the
// double, the transfer fills what it may and then a step of an eighth more is
// asked for. Past the reservation the room doubles by a copy. The next part
// is admitted ahead, and the transfer moves on to it by itself: this thread
// (the player's, between frames) often came to the bytes only after the
// transfer had filled the part and waited for it.
pennon::Future<BodyResult> collect_open_body(Download d, Room room, BodyAdmission admits,
                                             std::shared_ptr<DownloadTee> tee, std::string shown) {
    std::uint64_t capacity = room.capacity();
    std::uint64_t limit = std::min(capacity, open_first_part);
    auto next_of = [&](std::uint64_t part) { return std::min(capacity, std::max(part * 2, body_capacity_cap)); };
    auto admit_ahead = [&] {
        if (limit < capacity && admits(next_of(limit))) d.response.fill_next_to(next_of(limit));
    };
    d.response.collect_into(std::move(room), 0, limit);
    d.response.wake_when_stored(limit / 2);
    admit_ahead();
    // The double was refused: the step is asked for once the part is full.
    bool refused = false;
    for (;;) {
        GatherResult r = co_await gather(d, tee.get());
        PENNON_CO_TRY_VOID(r);
        using Kind = HttpResponse::Collected::Kind;
        if (r->kind == Kind::End) {
            auto body = d.response.take_collected().first;
            if (tee) {
                tee->piece(body.span());
                tee->end();
            }
            co_return finished_body(std::move(body));
        }
        if (limit < capacity) {
            // The transfer moved on to the part admitted ahead: the next is.
            if (const std::uint64_t moved = std::min(capacity, d.response.collect_limit()); moved > limit) {
                limit = moved;
                if (limit < capacity) d.response.wake_when_stored(limit / 2);
                admit_ahead();
            }
            if (r->kind == Kind::Added && (refused || d.received < limit / 2)) continue;
            std::uint64_t want = next_of(limit);
            if (refused || !admits(want)) {
                refused = true;
                if (r->kind == Kind::Added) continue;
                want = std::min(capacity, limit + limit / 8);
                if (!admits(want)) co_return std::unexpected(no_memory_for(shown, want));
            }
            refused = false;
            limit = want;
            d.response.fill_storage_to(limit);
            if (limit < capacity) d.response.wake_when_stored(limit / 2);
            admit_ahead();
            continue;
        }
        if (r->kind == Kind::Added) continue;
        // The reservation is full: the body doubles by a copy from here on.
        auto [body, skip] = d.response.take_collected();
        const std::uint64_t want = std::uint64_t{body.capacity()} * 2;
        auto grown = grown_body(body.span(), want, admits, true);
        if (!grown) co_return std::unexpected(no_memory_for(shown, want));
        capacity = limit = grown->capacity();
        d.response.collect_into(std::move(*grown), skip);
    }
}

pennon::Future<BodyResult> read_body(std::shared_ptr<DownloadSlot> slot, BodyAdmission admits,
                                     std::shared_ptr<DownloadTee> tee) {
    co_await SlotFree{*slot};
    if (!slot->download) co_return std::unexpected(LoadError(LoadError::Kind::FetchError, "The body was taken"));
    Download d = std::move(*slot->download);
    slot->download.reset();
    const std::string shown(logged(d.response.url().href()));
    if (auto length = d.response.content_length()) {
        auto collecting = collect_body(std::move(d), *length, admits, std::move(tee), shown);
        co_return co_await collecting;
    }
    if (auto room = open_room()) {
        auto collecting = collect_open_body(std::move(d), std::move(*room), admits, std::move(tee), shown);
        co_return co_await collecting;
    }
    auto reading = read_pieces(std::move(d), admits, std::move(tee), shown);
    co_return co_await reading;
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

Response::Response(std::string url, pennon_core::Body body, std::uint16_t status)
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

std::unique_ptr<Response> Response::kept(std::string url, pennon_core::Body body,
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
        // A kept file's view is copied here: pieces are vectors of their own.
        std::vector<std::uint8_t> bytes = full_->take();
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

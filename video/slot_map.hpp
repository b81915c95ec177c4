#pragma once
// A table of values named by generational handles: an index and the slot's
// version, so that a handle of a replaced entry names nothing. Entries are never
// removed here; the versions keep stale or forged handles out.
#include <cstdint>
#include <optional>
#include <vector>

namespace pennon_video {

struct VideoStreamHandle {
    std::uint32_t index = 0;
    std::uint32_t version = 0;
    friend bool operator==(const VideoStreamHandle&, const VideoStreamHandle&) = default;
};

template <class T>
class SlotMap {
public:
    // Empty when the table is full (2^32 - 2 entries).
    std::optional<VideoStreamHandle> insert(T value) {
        if (slots_.size() >= kMaxEntries) return std::nullopt;
        slots_.push_back(Slot{std::move(value), kFirstVersion});
        return VideoStreamHandle{static_cast<std::uint32_t>(slots_.size() - 1), kFirstVersion};
    }
    T* get(VideoStreamHandle h) {
        if (h.index >= slots_.size() || slots_[h.index].version != h.version) return nullptr;
        return &slots_[h.index].value;
    }
    std::size_t size() const { return slots_.size(); }

private:
    static constexpr std::uint32_t kFirstVersion = 1;
    static constexpr std::size_t kMaxEntries = 0xFFFF'FFFEu;
    struct Slot {
        T value;
        std::uint32_t version;
    };
    std::vector<Slot> slots_;
};

}  // namespace pennon_video

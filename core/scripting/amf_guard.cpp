/*
 * Walks AMF data with an explicit stack of frames to measure how deeply its values nest. value()
 * starts with a run of one value and loops on the top frame; amf0_value() and amf3_value() step
 * over a marker's own bytes and push a frame when it opens a container. Two results stay apart: a
 * push beyond the budget returns false up the chain, while data that ends early or can't be
 * followed sets ended_ and counts as accepted. lso_within_depth() runs one Scan over a
 * shared-object file, value after value.
 */
#include "core/scripting/amf_guard.hpp"

#include <atomic>

#include "base/log.hpp"
#include "core/scripting/stack_guard.hpp"

namespace pennon_core::amf_guard {
namespace {

// What a Frame's flag and count mean depends on its kind. kRun: the format (1 for AMF3, as in
// Mode) and the values left. kAmf3Array: count is the dense values that follow the keyed ones.
// kAmf3Object: whether dynamic members follow, and the sealed values left. kAmf0Object uses
// neither.
constexpr std::uint8_t kRun = 0, kAmf3Array = 1, kAmf3Object = 2, kAmf0Object = 3;

std::atomic<bool> g_refusal_logged{false};

}  // namespace

Scan::Scan(std::span<const std::uint8_t> data) : Scan(data, stack_guard::amf_depth_limit(stack_guard::position())) {}

Scan::Scan(std::span<const std::uint8_t> data, std::uint32_t budget) : data_(data), budget_(budget) {
    frames_.reserve(16);
}

bool Scan::skip(std::uint64_t n) {
    // Compared with what is left instead of added to pos_, so a huge length can't overflow.
    if (n > remaining()) {
        pos_ = data_.size();
        ended_ = true;
        return false;
    }
    pos_ += static_cast<std::size_t>(n);
    return true;
}

bool Scan::read_u8(std::uint8_t& out) {
    if (remaining() < 1) {
        ended_ = true;
        return false;
    }
    out = data_[pos_++];
    return true;
}

bool Scan::read_be(int bytes, std::uint64_t& out) {
    if (remaining() < static_cast<std::size_t>(bytes)) {
        pos_ = data_.size();
        ended_ = true;
        return false;
    }
    out = 0;
    for (int i = 0; i < bytes; ++i) out = (out << 8) | data_[pos_++];
    return true;
}

bool Scan::read_u29(std::uint32_t& out) {
    out = 0;
    // The first three bytes carry 7 bits each and a high bit that says more follow; a fourth gives
    // all 8, for 29 in all. 0x81 0x00 reads as 1 × 128 + 0 = 128.
    for (int i = 0; i < 4; ++i) {
        std::uint8_t b;
        if (!read_u8(b)) return false;
        if (i == 3) {
            out = (out << 8) | b;
            return true;
        }
        out = (out << 7) | (b & 0x7F);
        if (!(b & 0x80)) return true;
    }
    return true;
}

int Scan::amf3_bytes() {
    std::uint32_t u;
    if (!read_u29(u)) return 2;
    if (!(u & 1)) return 0;  // a reference
    // The inline empty string, a lone 0x01, ends a list of keys, so callers must tell it from
    // other strings.
    if (u >> 1 == 0) return 1;
    return skip(u >> 1) ? 0 : 2;
}

bool Scan::push(Frame frame) {
    // The root run is a frame too, so budget_ is the number of containers that may be open at
    // once: with 1, an array passes and an array inside it is refused; with 0 even a flat one is.
    if (frames_.size() > budget_) return false;
    frames_.push_back(frame);
    return true;
}

bool Scan::amf0_value() {
    std::uint8_t marker;
    std::uint64_t n;
    if (!read_u8(marker)) return true;
    switch (marker) {
        case 0x00: skip(8); return true;
        case 0x01: skip(1); return true;
        case 0x02:
            if (read_be(2, n)) skip(n);
            return true;
        case 0x03: return push({kAmf0Object, 0, 0});
        case 0x05:
        case 0x06:
        case 0x0D: return true;
        case 0x07: skip(2); return true;
        case 0x08:
            if (!skip(4)) return true;
            return push({kAmf0Object, 0, 0});
        case 0x0A:
            if (!read_be(4, n)) return true;
            return push({kRun, 0, n});
        case 0x0B: skip(10); return true;
        case 0x0C:
        case 0x0F:
            if (read_be(4, n)) skip(n);
            return true;
        case 0x10:
            if (!read_be(2, n) || !skip(n)) return true;
            return push({kAmf0Object, 0, 0});
        case 0x11: return push({kRun, 1, 1});
        case 0x04:
        case 0x09:
        case 0x0E: ended_ = true; return true;
        default: return true;  // above 0x11: nothing follows
    }
}

bool Scan::amf3_value() {
    std::uint8_t marker;
    std::uint32_t u;
    if (!read_u8(marker)) return true;
    switch (marker) {
        case 0x00:
        case 0x01:
        case 0x02:
        case 0x03: return true;
        case 0x04: read_u29(u); return true;
        case 0x05: skip(8); return true;
        case 0x06:
        case 0x07:
        case 0x0B:
        case 0x0C:
            if (read_u29(u) && (u & 1)) skip(u >> 1);
            return true;
        case 0x08:
            if (read_u29(u) && (u & 1)) skip(8);
            return true;
        case 0x09:
            if (!read_u29(u) || !(u & 1)) return true;
            return push({kAmf3Array, 0, u >> 1});
        case 0x0A: {
            if (!read_u29(u) || !(u & 1)) return true;
            Traits traits;
            // The low bits say what follows: 2 for traits given here, 4 for externalizable, 8 for
            // dynamic, with the number of sealed names above them. 0x1B is a dynamic object with
            // one sealed member.
            if (u & 2) {
                if (amf3_bytes() == 2) return true;
                std::uint64_t members = u >> 4;
                for (std::uint64_t i = 0; i < members && !ended_; ++i)
                    if (amf3_bytes() == 2) return true;
                traits = Traits{members, (u & 8) != 0, (u & 4) != 0};
                traits_.push_back(traits);
            } else {
                std::size_t index = u >> 2;
                if (index >= traits_.size()) {
                    ended_ = true;
                    return true;
                }
                traits = traits_[index];
            }
            if (traits.externalizable) {  // its body is its class's own format
                ended_ = true;
                return true;
            }
            return push({kAmf3Object, static_cast<std::uint8_t>(traits.dynamic), traits.sealed});
        }
        case 0x0D:
        case 0x0E:
            if (read_u29(u) && (u & 1)) skip(1 + 4 * std::uint64_t{u >> 1});
            return true;
        case 0x0F:
            if (read_u29(u) && (u & 1)) skip(1 + 8 * std::uint64_t{u >> 1});
            return true;
        case 0x10:
            if (!read_u29(u) || !(u & 1) || !skip(1) || amf3_bytes() == 2) return true;
            return push({kRun, 1, u >> 1});
        case 0x11:
            if (!read_u29(u) || !(u & 1) || !skip(1)) return true;
            // Each entry is a key and a value, both full values that may nest.
            return push({kRun, 1, 2 * std::uint64_t{u >> 1}});
        default: ended_ = true; return true;
    }
}

bool Scan::value(Mode mode) {
    // traits_ is kept from earlier calls, so an object can refer to traits given in a previous
    // value of the same data.
    frames_.clear();
    frames_.push_back({kRun, static_cast<std::uint8_t>(mode), 1});
    while (!frames_.empty() && !ended_) {
        Frame& top = frames_.back();
        bool ok = true;
        switch (top.kind) {
            case kRun:
                if (top.count == 0) {
                    frames_.pop_back();
                    continue;
                }
                // Counted down before the value is read, because a push may move frames_ and leave
                // `top` dangling.
                --top.count;
                ok = top.flag ? amf3_value() : amf0_value();
                break;
            case kAmf3Array: {
                int key = amf3_bytes();
                if (key == 2) break;
                if (key == 1) {
                    // The keyed part is over; the same frame turns into the run of dense values,
                    // so the array stays one level.
                    top = Frame{kRun, 1, top.count};
                    continue;
                }
                ok = amf3_value();
                break;
            }
            case kAmf3Object:
                // Sealed values come without keys, their names being in the traits; keyed dynamic
                // members follow until the empty key.
                if (top.count > 0) {
                    --top.count;
                    ok = amf3_value();
                    break;
                }
                if (!top.flag) {
                    frames_.pop_back();
                    continue;
                }
                {
                    int key = amf3_bytes();
                    if (key == 2) break;
                    if (key == 1) {
                        frames_.pop_back();
                        continue;
                    }
                    ok = amf3_value();
                }
                break;
            case kAmf0Object: {
                std::uint64_t n;
                if (!read_be(2, n) || !skip(n)) break;
                // The bytes 00 00 09 close an object: an empty key, then the mark where a value's
                // marker would stand.
                if (remaining() >= 1 && data_[pos_] == 0x09) {
                    ++pos_;
                    frames_.pop_back();
                    continue;
                }
                ok = amf0_value();
                break;
            }
        }
        if (!ok) return false;
    }
    return true;
}

bool lso_within_depth(std::span<const std::uint8_t> file) {
    return lso_within_depth(file, stack_guard::amf_depth_limit(stack_guard::position()));
}

bool lso_within_depth(std::span<const std::uint8_t> file, std::uint32_t budget) {
    if (file.size() < 18) return true;
    std::size_t name_len = (std::size_t{file[16]} << 8) | file[17];
    // The version byte stands three bytes after the name, which starts at 18: a name of 4 bytes
    // fills 18 to 21 and puts it at 25.
    std::size_t version_at = 21 + name_len;
    if (file.size() <= version_at) return true;
    std::uint8_t version = file[version_at];
    if (version != 0 && version != 3) return true;
    Scan scan(file, budget);
    if (!scan.skip(version_at + 1)) return true;
    // Two bytes must be left, as the AMF0 branch reads the key length straight from `file`.
    while (scan.remaining() >= 2) {
        if (version == 0) {
            std::uint64_t key_len = (std::uint64_t{file[scan.position()]} << 8) | file[scan.position() + 1];
            if (!scan.skip(2) || !scan.skip(key_len)) return true;
            if (!scan.value(Mode::Amf0)) return false;
        } else {
            if (scan.amf3_bytes() == 2) return true;
            if (!scan.value(Mode::Amf3)) return false;
        }
        if (scan.ended() || scan.remaining() == 0) return true;
        scan.skip(1);
    }
    return true;
}

void log_refused(std::string_view what, std::string_view why) {
    // exchange() gives the old value, so one thread alone sees false, even when several refuse at
    // once.
    if (!g_refusal_logged.exchange(true))
        PENNON_ERROR("pennon_core::amf_guard", "AMF: {} refused: {} (further refusals logged at debug level)", what,
                     why);
    else PENNON_DEBUG("pennon_core::amf_guard", "AMF: {} refused: {}", what, why);
}

}  // namespace pennon_core::amf_guard

#pragma once
// A script socket's read buffer: bytes received and not yet read, growing
// only as far as the memory admission allows, and the zero-byte framing of
// XML-socket messages over it.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pennon_core {

// May a read buffer grow to this many bytes?
using SocketBufferAdmission = bool (*)(std::uint64_t bytes);
// Under 1 MiB always; larger buffers ask the memory admission.
bool admits_socket_buffer(std::uint64_t bytes);

class SocketReadBuffer {
public:
    // An XML-socket message may be at most this long without its zero byte.
    static constexpr std::size_t kMaxXmlMessage = std::size_t{16} << 20;

    // Appends a chunk; false when the buffer may not grow (it is unchanged).
    bool append(std::span<const std::uint8_t> chunk, SocketBufferAdmission admits);
    // Up to `n` bytes from the front.
    std::vector<std::uint8_t> read(std::size_t n);
    // Removes up to `n` bytes from the front (what `bytes()` showed was read).
    void drop(std::size_t n);
    // The next whole XML message (the bytes before the first zero byte, the
    // zero dropped); none while no zero byte is buffered.
    std::optional<std::vector<std::uint8_t>> next_message();
    // Once every whole message is taken: the unfinished one runs past
    // kMaxXmlMessage.
    bool xml_message_too_long() const;

    std::size_t size() const { return bytes_.size() - start_; }
    std::span<const std::uint8_t> bytes() const { return std::span(bytes_).subspan(start_); }
    std::size_t capacity() const { return bytes_.capacity(); }
    void clear();

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t start_ = 0;
    // Where the search for a zero byte goes on from (nothing before it has one).
    std::size_t scanned_ = 0;
};

}  // namespace pennon_core

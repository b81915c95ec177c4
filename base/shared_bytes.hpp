#pragma once
// Read-only bytes shared by their holders: held in memory, or a file mapped
// read-only whose mapping goes when the last holder lets go. Font files are
// mapped so that faces nobody draws with cost no reading or copying.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace pennon {

class SharedBytes {
public:
    SharedBytes() = default;
    explicit SharedBytes(std::vector<std::uint8_t> owned) : owned_(std::move(owned)), bytes_(owned_) {}
    // `release` is called once, when these bytes go.
    SharedBytes(std::span<const std::uint8_t> mapped, std::function<void()> release)
        : bytes_(mapped), release_(std::move(release)) {}
    ~SharedBytes() {
        if (release_) release_();
    }
    SharedBytes(const SharedBytes&) = delete;
    SharedBytes& operator=(const SharedBytes&) = delete;

    const std::uint8_t* data() const noexcept { return bytes_.data(); }
    std::size_t size() const noexcept { return bytes_.size(); }
    bool empty() const noexcept { return bytes_.empty(); }
    const std::uint8_t* begin() const noexcept { return bytes_.data(); }
    const std::uint8_t* end() const noexcept { return bytes_.data() + bytes_.size(); }
    std::span<const std::uint8_t> bytes() const noexcept { return bytes_; }
    operator std::span<const std::uint8_t>() const noexcept { return bytes_; }

private:
    std::vector<std::uint8_t> owned_;
    std::span<const std::uint8_t> bytes_;
    std::function<void()> release_;
};

inline std::shared_ptr<const SharedBytes> shared_bytes(std::vector<std::uint8_t> owned) {
    return std::make_shared<const SharedBytes>(std::move(owned));
}

}  // namespace pennon

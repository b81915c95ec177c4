#pragma once
// The navigator's answer to the player: a body already whole (local files),
// or a network body read whole with body() or piece by piece.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/backend/navigator.hpp"
#include "frontend-utils/navigator/fetch/download.hpp"
#include "frontend-utils/navigator/fetch/tee.hpp"

namespace pennon_navigator::fetch {

// May a body grow to this many bytes? (The memory admission in the player.)
using BodyAdmission = bool (*)(std::uint64_t bytes);
bool admits_body(std::uint64_t bytes);

// The download, shared by the response and its reads; `busy` while a read
// holds it.
struct DownloadSlot {
    std::optional<Download> download;
    bool busy = false;
};

class Response final : public pennon_core::SuccessResponse {
public:
    // A whole body.
    Response(std::string url, pennon_core::Body body, std::uint16_t status = 0);
    // A body still arriving.
    Response(std::string url, Download download, std::optional<std::string> text_encoding, std::uint16_t status,
             bool redirected, BodyAdmission admits = &admits_body, std::shared_ptr<DownloadTee> tee = {});
    // A kept copy from the disk cache: status 200.
    static std::unique_ptr<Response> kept(std::string url, pennon_core::Body body,
                                          std::optional<std::string> text_encoding, bool redirected);

    std::string url() const override { return url_; }
    void set_url(std::string url) override { url_ = std::move(url); }
    pennon::Future<pennon_core::BodyResult> body() override;
    std::optional<std::string> text_encoding() const override { return text_encoding_; }
    std::uint16_t status() const override { return status_; }
    bool redirected() const override { return redirected_; }
    pennon::Future<pennon_core::ChunkResult> next_chunk() override;
    std::expected<std::optional<std::uint64_t>, pennon_core::LoadError> expected_length() override;

private:
    std::string url_;
    std::optional<pennon_core::Body> full_;
    std::shared_ptr<DownloadSlot> slot_;
    std::optional<std::string> text_encoding_;
    std::uint16_t status_ = 0;
    bool redirected_ = false;
    BodyAdmission admits_ = &admits_body;
    std::shared_ptr<DownloadTee> tee_;
};

}  // namespace pennon_navigator::fetch

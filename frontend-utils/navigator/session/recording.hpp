#pragma once
// A session folder read for replay: the recorded answers under both keys,
// each game socket's steps by address, and its blobs read by name.
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

namespace pennon_navigator::session {

// The folder's notice, written once when a recording starts.
extern const char* const readme_text;

struct FetchRec {
    std::string final_url;
    std::optional<std::string> encoding;
    std::optional<std::string> error;
    std::optional<std::string> blob;
    std::chrono::milliseconds took{0};
    std::uint16_t status = 0;
    bool redirected = false;
    bool operator==(const FetchRec&) const = default;
};

struct SocketStep {
    struct State {
        std::string name;
        bool operator==(const State&) const = default;
    };
    struct Data {
        std::string blob;
        bool operator==(const Data&) const = default;
    };
    struct Close {
        bool operator==(const Close&) const = default;
    };
    std::chrono::milliseconds offset{0};
    std::variant<State, Data, Close> what;
    bool operator==(const SocketStep&) const = default;
};

struct SocketRec {
    std::vector<SocketStep> steps;
};

struct Recording {
    std::filesystem::path folder;
    std::map<std::string, std::vector<FetchRec>> strict;
    std::map<std::string, std::vector<FetchRec>> loose;
    std::map<std::string, std::vector<SocketRec>> sockets;

    // Reads "events.jsonl"; a line that is no event costs a warning.
    static std::expected<Recording, std::error_code> parse(const std::filesystem::path& folder);
    // The same from the log's text (the folder is only kept for the blobs).
    static Recording from_text(std::filesystem::path folder, const std::string& text);
    std::size_t fetch_count() const;
    std::size_t socket_count() const;
    // A blob's bytes; a name that is not hexadecimal fails without touching a file.
    std::expected<std::string, std::error_code> blob(const std::string& name) const;
};

// The error of a name that is not hexadecimal ("bad blob name").
const std::error_category& blob_category();

}  // namespace pennon_navigator::session

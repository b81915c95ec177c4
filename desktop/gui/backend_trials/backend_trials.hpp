#pragma once
// What happened to each graphics API across runs: marks files in the cache
// folder's "graphics" folder (one file per kind), trial files that catch a run
// ending while an API was tried, and the ageing of marks from start to start.
#include "desktop/gui/backend_trials/mark.hpp"
#include "desktop/gui/backend_trials/trial.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pennon_gui {

// Whole seconds since the Unix epoch (0 before it); tests give their own.
using TrialsClock = std::function<std::uint64_t()>;
std::uint64_t wall_seconds();

class BackendTrials {
public:
    // The folder "graphics" under `parent`, made with its parents; when it can
    // be made, trial files left by ended processes become "crashed" marks and
    // every mark ages by one start.
    static BackendTrials for_build(const std::filesystem::path& parent, std::string_view version,
                                   TrialsClock clock = wall_seconds);

    const std::filesystem::path& folder() const { return folder_; }
    const std::string& build() const { return build_; }

    std::optional<Trial> start_trial(std::string_view api) const;

    std::vector<Mark> all_marks_at(std::string_view kind, std::uint64_t now) const;
    // All marks of the kind; of this build only, unless the kind is "worked".
    std::vector<Mark> marks(std::string_view kind, std::uint64_t now) const;
    std::vector<Mark> marks(std::string_view kind) const { return marks(kind, clock_()); }
    std::uint32_t add(std::string_view kind, std::string_view api) const;
    void remove(std::string_view kind, std::string_view api) const;
    void write(std::string_view kind, const std::vector<Mark>& marks) const;
    void finish_as(std::optional<Trial> trial, std::string_view api, bool drew, bool remember) const;
    bool lost_often(std::string_view api) const;
    std::vector<std::string> driver_held() const;

    void note_crashes() const;
    void count_session() const;

    std::uint64_t now() const { return clock_(); }

private:
    BackendTrials(std::filesystem::path folder, std::string build, TrialsClock clock)
        : folder_(std::move(folder)), build_(std::move(build)), clock_(std::move(clock)) {}

    std::filesystem::path folder_;
    std::string build_;
    TrialsClock clock_;
};

// The build identity of a version text: its words joined with "_".
std::string build_of_version(std::string_view version);

}  // namespace pennon_gui

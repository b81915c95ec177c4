// The session switches a player is built with: replay wins over recording,
// empty values count as unset, and one recording serves the whole process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/backend/null_navigator.hpp"
#include "desktop/player/session_choice.hpp"
#include "frontend-utils/navigator/session/recorder.hpp"
#include "frontend-utils/navigator/session/recording_navigator.hpp"
#include "frontend-utils/navigator/session/replay_navigator.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_player::session_choice_test {
namespace {

using pennon_navigator::session::RecordingNavigator;
using pennon_navigator::session::ReplayNavigator;

enum class Chosen { Plain, Replay, Record };

// Tells which navigator was chosen by its dynamic type. Plain means that no session wrapper was
// put around the null navigator passed in.
Chosen choose() {
    auto nav = with_session_navigator(std::make_unique<pennon_core::NullNavigatorBackend>());
    if (dynamic_cast<ReplayNavigator*>(nav.get())) return Chosen::Replay;
    if (dynamic_cast<RecordingNavigator*>(nav.get())) return Chosen::Record;
    EXPECT_TRUE(dynamic_cast<pennon_core::NullNavigatorBackend*>(nav.get()));
    return Chosen::Plain;
}

// No value removes the variable, while an empty string sets it to empty. The cases need both,
// since both have to count as unset.
void set(const char* name, const std::optional<std::string>& value) {
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
}

TEST(SessionChoice, ReplayWinsAndOneRecordingServesTheProcess) {
    const auto root = std::filesystem::temp_directory_path() / ("session-choice-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    const auto recorded = root / "recorded";
    std::filesystem::create_directories(recorded / "blobs");
    // A blobs folder and a log holding one blank line are enough to be accepted as a recording.
    std::ofstream(recorded / "events.jsonl") << "\n";
    // This folder is never created, so choosing it for replay must fail to load.
    const std::string none_here = (root / "no-log").string();
    const std::string first_base = (root / "first").string(), second_base = (root / "second").string();
    pennon::testing::LogLines logs("pennon_desktop::player");

    struct Case {
        std::optional<std::string> replay, record;
        Chosen chosen;
    };
    // In this order: the recorder starts with the first case that records.
    const Case cases[] = {
        {std::nullopt, std::nullopt, Chosen::Plain},     {"", "", Chosen::Plain},
        {none_here, first_base, Chosen::Plain},  // an unreadable replay does not record either
        {recorded.string(), first_base, Chosen::Replay}, {"", first_base, Chosen::Record},
        {std::nullopt, second_base, Chosen::Record},  // the same recorder, in the first folder
    };
    for (const auto& c : cases) {
        set("PENNON_REPLAY", c.replay);
        set("PENNON_RECORD", c.record);
        EXPECT_EQ(choose(), c.chosen) << c.replay.value_or("(unset)") << " / " << c.record.value_or("(unset)");
    }
    ::unsetenv("PENNON_REPLAY");
    ::unsetenv("PENNON_RECORD");
    // Exactly one warning over all cases: the unreadable folder is named once, and the empty
    // values cause none.
    EXPECT_EQ(logs.starting("Couldn't load the recording "),
              std::vector<std::string>{"Couldn't load the recording " + none_here + ": No such file or directory"});
    // With a recorder already running, start() hands back that one and ignores the new folder. Its
    // parent is therefore still the base of the first recording case, and the second base was
    // never created.
    const auto recorder = pennon_navigator::session::Recorder::start(root / "unused");
    ASSERT_TRUE(recorder);
    EXPECT_EQ(recorder->folder().parent_path(), root / "first");
    EXPECT_FALSE(std::filesystem::exists(root / "second"));
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace pennon_player::session_choice_test

#pragma once
// How a player's host providers reach the main thread: plain requests are a
// PennonEvent; requests with data (a dialog, a page script) wait in the
// host's mailbox and a PennonEvent announces each. When the loop has ended
// the request is dropped, and a question in it counts as refused.
#include "desktop/event_loop.hpp"
#include "desktop/host/path_allow_list.hpp"

#include "base/oneshot.hpp"
#include "frontend-utils/player_options.hpp"
#include "url/url.hpp"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace pennon_desktop::host {

// A dialog's title or text: a message id of the translations, or a text as it is.
struct DialogText {
    bool message_id = false;
    std::string text;
    static DialogText id(std::string id) { return {true, std::move(id)}; }
    static DialogText literal(std::string text) { return {false, std::move(text)}; }
};

// A question's answer; a dropped answer slot reads as Refuse.
enum class Answer : std::uint8_t { Refuse, Allow };

struct MessageRequest {
    DialogText title;
    DialogText text;
};
// Ask the user before a movie opens a web page.
struct OpenUrlRequest {
    pennon_url::Url url;
};
struct NetworkAccessRequest {
    pennon::Sender<Answer> answer;
    std::string host;
    std::uint16_t port = 0;
};
struct FilesystemAccessRequest {
    pennon::Sender<Answer> answer;
    std::filesystem::path path;  // canonical
    PathAllowList allow_list;    // a folder the user allows for good goes here
};
// Choose one file under a folder (the root movie of a plain folder); the
// answer is the chosen path, or none when the dialog closed without one.
struct SelectPathRequest {
    pennon::Sender<std::optional<std::filesystem::path>> reply;
    std::filesystem::path root;
    DialogText title;
    DialogText select;
    DialogText message;
    std::string extension;  // without "."
};
// Export the movie with its options as a bundle; `dir` is the folder a movie
// opened from a folder came with.
struct ExportBundle {
    pennon_frontend::PlayerOptions options;
    pennon_url::Url url;
    std::optional<std::filesystem::path> dir;
};
// Open the problem report with an empty form.
struct ReportProblem {};
using DialogDescriptor = std::variant<OpenUrlRequest, ReportProblem, MessageRequest, NetworkAccessRequest,
                                      FilesystemAccessRequest, ExportBundle, SelectPathRequest>;

// One line about the dialog, for the log.
std::string describe(const DialogDescriptor& dialog);

class HostMailbox {
public:
    // The oldest waiting request of each kind, taken by the main thread when
    // it handles the event that announced it.
    std::optional<DialogDescriptor> take_dialog();
    std::optional<std::string> take_page_script();

private:
    friend class HostPoster;
    std::mutex mutex_;
    std::uint64_t next_ = 0;
    std::deque<std::pair<std::uint64_t, DialogDescriptor>> dialogs_;
    std::deque<std::pair<std::uint64_t, std::string>> scripts_;
};

// What the providers hold: the loop's proxy and the mailbox. Copies share both.
class HostPoster {
public:
    HostPoster(EventLoopProxy proxy, std::shared_ptr<HostMailbox> mailbox)
        : proxy_(std::move(proxy)), mailbox_(std::move(mailbox)) {}

    // False when the loop has ended.
    bool post(PennonEvent e) const { return proxy_.send_event(e); }
    bool post_dialog(DialogDescriptor dialog) const;
    bool post_page_script(std::string script) const;

private:
    EventLoopProxy proxy_;
    std::shared_ptr<HostMailbox> mailbox_;
};

// The mailbox of the process's players.
std::shared_ptr<HostMailbox> process_mailbox();

// The main thread's answer to the dialogs waiting where none can be shown:
// each is logged as "Dialog not available in this build: {}" and dropped,
// which refuses a question.
void refuse_unshown_dialogs(HostMailbox& mailbox);

}  // namespace pennon_desktop::host

/*
 * Hands requests that carry data over to the main loop in two steps: the request is queued under
 * the mailbox's mutex, then an event is sent to say so. Both queues share that mutex and one id
 * counter. When the event can't be sent, the poster finds its own request by id and takes it back
 * out, which drops any answer slot in it.
 */
#include "desktop/host/host_events.hpp"

#include "base/log.hpp"

#include <fmt/format.h>

namespace pennon_desktop::host {

namespace {

template <class T>
std::optional<T> take_front(std::mutex& mutex, std::deque<std::pair<std::uint64_t, T>>& queue) {
    // An empty queue is an ordinary case: refuse_unshown_dialogs takes every waiting dialog in one
    // go, so an event sent for one of them may find nothing left.
    std::lock_guard lock(mutex);
    if (queue.empty()) return std::nullopt;
    T v = std::move(queue.front().second);
    queue.pop_front();
    return v;
}

// Puts the request in, announces it, and takes it back out when the loop is gone.
template <class T>
bool post_with(const EventLoopProxy& proxy, PennonEvent e, std::mutex& mutex,
               std::deque<std::pair<std::uint64_t, T>>& queue, std::uint64_t& next, T value) {
    std::uint64_t id = 0;
    {
        std::lock_guard lock(mutex);
        id = next++;
        queue.emplace_back(id, std::move(value));
    }
    // Sent after the request is queued, so the handler can't come too early, and with the lock
    // released, so it can take the request at once.
    if (proxy.send_event(e)) return true;
    std::optional<T> dropped;
    {
        std::lock_guard lock(mutex);
        // Searched by id because the queue may have changed since: with 7 and 8 waiting, a failed
        // post of 7 must not remove 8. If the request was already taken, nothing is removed.
        for (auto it = queue.begin(); it != queue.end(); ++it)
            if (it->first == id) {
                dropped = std::move(it->second);
                queue.erase(it);
                break;
            }
    }
    return false;  // `dropped` goes outside the lock: dropping an answer slot wakes its waiter
}

}  // namespace

std::string describe(const DialogDescriptor& dialog) {
    struct V {
        // A title or text given as a message id is logged as the id, not its translation.
        std::string operator()(const MessageRequest& m) const {
            return fmt::format("message \"{}\": \"{}\"", m.title.text, m.text.text);
        }
        std::string operator()(const OpenUrlRequest& r) const { return fmt::format("open {}?", r.url.href()); }
        std::string operator()(const NetworkAccessRequest& r) const {
            return fmt::format("connect to {}:{}?", r.host, r.port);
        }
        std::string operator()(const FilesystemAccessRequest& r) const {
            return fmt::format("read {}?", r.path.string());
        }
        std::string operator()(const ExportBundle& r) const { return fmt::format("export {}", r.url.href()); }
        std::string operator()(const ReportProblem&) const { return "report a problem"; }
        std::string operator()(const SelectPathRequest& r) const {
            return fmt::format("select a .{} file under {}", r.extension, r.root.string());
        }
    };
    return std::visit(V{}, dialog);
}

std::optional<DialogDescriptor> HostMailbox::take_dialog() { return take_front(mutex_, dialogs_); }
std::optional<std::string> HostMailbox::take_page_script() { return take_front(mutex_, scripts_); }

bool HostPoster::post_dialog(DialogDescriptor dialog) const {
    return post_with(proxy_, PennonEvent::OpenDialog, mailbox_->mutex_, mailbox_->dialogs_, mailbox_->next_,
                     std::move(dialog));
}

bool HostPoster::post_page_script(std::string script) const {
    return post_with(proxy_, PennonEvent::RunPageScript, mailbox_->mutex_, mailbox_->scripts_, mailbox_->next_,
                     std::move(script));
}

std::shared_ptr<HostMailbox> process_mailbox() {
    // Shared, so a poster still holding the mailbox at exit keeps it alive after this static is
    // destroyed.
    static const std::shared_ptr<HostMailbox> mailbox = std::make_shared<HostMailbox>();
    return mailbox;
}

void refuse_unshown_dialogs(HostMailbox& mailbox) {
    // Each dialog is dropped at the end of its round, outside the mailbox's lock.
    while (auto d = mailbox.take_dialog())
        PENNON_WARN("pennon_desktop::host", "Dialog not available in this build: {}", describe(*d));
}

}  // namespace pennon_desktop::host

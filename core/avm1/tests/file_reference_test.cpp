// FileReference and FileReferenceList through a test UI whose dialogs pick
// fixed files, with the upload and the download read back from the
// recording navigator; the filter rules and the answers before a choice.
#include <gtest/gtest.h>

#include "core/avm1/tests/net_player.hpp"
#include "core/backend/file_dialog.hpp"
#include "core/backend/ui.hpp"

namespace file_reference_test {

namespace {

using avm1_net_test::NetPlayer;

// Shared by the test, the UI backend and the picked files through one shared_ptr, so the test can
// still read what the dialogs saw after the player has taken its backend.
struct Dialogs {
    // One entry per open dialog, single or multiple, in call order. A browse() that answers false
    // must leave no entry, so the size also counts the accepted calls.
    std::vector<std::vector<pennon_core::FileFilter>> opened;
    std::vector<std::pair<std::string, std::string>> saved;  // default name, title
    // Holds the last write alone, since each write_and_refresh replaces it.
    std::vector<std::uint8_t> written;
};

class PickedFile final : public pennon_core::FileDialogSelection {
public:
    PickedFile(std::string name, std::string text, std::shared_ptr<Dialogs> d)
        : name_(std::move(name)), bytes_(text.begin(), text.end()), d_(std::move(d)) {}
    std::optional<std::chrono::system_clock::time_point> creation_time() const override {
        return std::chrono::system_clock::time_point(std::chrono::milliseconds(1000));
    }
    std::optional<std::chrono::system_clock::time_point> modification_time() const override {
        return std::chrono::system_clock::time_point(std::chrono::milliseconds(86400000));
    }
    std::string file_name() const override { return name_; }
    std::optional<std::uint64_t> size() const override { return bytes_.size(); }
    std::optional<std::string> file_type() const override { return ".txt"; }
    std::vector<std::uint8_t> contents() const override { return bytes_; }
    // Stores the bytes twice: in the shared record, which outlives this file, and in the file
    // itself, so that size() and contents() agree with the write. saved.txt starts at 0 bytes and
    // has 6 once "report" is written.
    std::expected<void, pennon_core::FileWriteError> write_and_refresh(std::span<const std::uint8_t> bytes) override {
        d_->written.assign(bytes.begin(), bytes.end());
        bytes_.assign(bytes.begin(), bytes.end());
        return {};
    }

private:
    std::string name_;
    std::vector<std::uint8_t> bytes_;
    std::shared_ptr<Dialogs> d_;
};

// A coroutine that finishes without waiting. The selection is taken by value, so the coroutine's
// own frame owns it until it moves into the result; a reference could dangle by then.
pennon_core::FileDialogFuture picked(std::unique_ptr<pennon_core::FileDialogSelection> s) {
    co_return pennon_core::FileDialogResult(std::move(s));
}
pennon_core::MultiFileDialogFuture picked_many(std::vector<std::unique_ptr<pennon_core::FileDialogSelection>> s) {
    co_return pennon_core::MultiFileDialogResult(std::move(s));
}

class DialogUi final : public pennon_core::NullUiBackend {
public:
    explicit DialogUi(std::shared_ptr<Dialogs> d) : d_(std::move(d)) {}
    std::optional<pennon_core::FileDialogFuture> display_file_open_dialog(
        std::vector<pennon_core::FileFilter> filters) override {
        d_->opened.push_back(std::move(filters));
        return picked(std::make_unique<PickedFile>("notes.txt", "hello file", d_));
    }
    std::optional<pennon_core::MultiFileDialogFuture> display_file_open_dialog_multiple(
        std::vector<pennon_core::FileFilter> filters) override {
        // Goes to the same list as the single dialog, which is why the test finds the
        // FileReferenceList call as opened[1].
        d_->opened.push_back(std::move(filters));
        std::vector<std::unique_ptr<pennon_core::FileDialogSelection>> files;
        files.push_back(std::make_unique<PickedFile>("a.txt", "aa", d_));
        files.push_back(std::make_unique<PickedFile>("b.txt", "bbb", d_));
        return picked_many(std::move(files));
    }
    std::optional<pennon_core::FileDialogFuture> display_file_save_dialog(std::string name,
                                                                          std::string title) override {
        // The suggested name is recorded but the file handed back is named saved.txt, so "down
        // select saved.txt" shows that the script sees the chosen name and not the one from the
        // URL.
        d_->saved.emplace_back(std::move(name), std::move(title));
        return picked(std::make_unique<PickedFile>("saved.txt", "", d_));
    }

private:
    std::shared_ptr<Dialogs> d_;
};

TEST(Avm1FileReference, BrowseUploadDownloadAndTheList) {
    auto dialogs = std::make_shared<Dialogs>();
    // The listeners are pushed straight into `_listeners`. upload() is tried once before a choice,
    // where it answers false, and again inside onSelect, where the file is known and it answers
    // true.
    NetPlayer p(
        "var fr = new flash.net.FileReference(); var l = {};"
        "l.onSelect = function (f) { trace('select ' + f.name + ' ' + f.size + ' ' + f.type + ' ' + "
        "f.modificationDate.getTime() + ' ' + f.creationDate.getTime()); trace(f.upload('http://pennon.test/up')); };"
        "l.onOpen = function (f) { trace('open ' + f.name); };"
        "l.onProgress = function (f, a, b) { trace('progress ' + a + ' ' + b); };"
        "l.onComplete = function (f) { trace('complete ' + f.name); };"
        "l.onUploadCompleteData = function (f, d) { trace('answer ' + d); };"
        "l.onHTTPError = function (f, c) { trace('http ' + c); }; l.onIOError = function (f) { trace('io'); };"
        "fr._listeners.push(l);"
        "trace(fr.name + ' ' + fr.upload('http://pennon.test/up') + ' ' + fr.postData + '|');"
        "trace(fr.browse(null) + ' ' + fr.browse([]) + ' ' + fr.browse([5]) + ' ' + fr.browse([{description: 'd', "
        "extension: ''}]));"
        "var base = {description: 'd', extension: '*.x'}; var inh = {}; inh.__proto__ = base; trace(fr.browse([inh]));"
        "trace(fr.browse([{description: 'Images', extension: '*.jpg;*.png'}, {description: 'Text', extension: "
        "'*.txt', macType: 'TEXT'}]));"
        "var list = new flash.net.FileReferenceList(); list._listeners.push({onSelect: function (x) {"
        "trace('list ' + x.fileList.length + ' ' + x.fileList[0].name + ' ' + x.fileList[1].size); }});"
        "trace(list.browse());"
        "var down = new flash.net.FileReference(); down._listeners.push({onSelect: function (f) { trace('down select ' "
        "+ "
        "f.name); }, onComplete: function (f) { trace('down complete ' + f.size); }});"
        // Any absolute URL goes to the dialog; its fetch fails later.
        "trace(down.download('ftp://pennon.test/files/') + ' ' + down.download());"
        "trace(down.download('http://pennon.test/files/report.txt'));",
        [dialogs](pennon_loading::testing::HeadlessOptions& o) {
            o.ui = [dialogs] { return std::make_unique<DialogUi>(dialogs); };
        });
    ASSERT_TRUE(p.ok());
    p.navigator().route("http://pennon.test/up", pennon_loading::testing::Route{.bytes = {'o', 'k'}});
    p.navigator().route("http://pennon.test/files/report.txt",
                        pennon_loading::testing::Route{.bytes = {'r', 'e', 'p', 'o', 'r', 't'}});
    p.step(4);
    const std::string out = p.out();
    // One search for the seven lines together: the script's own traces must follow each other with
    // no event line between them. The four false answers are for null, an empty list, a number as
    // filter and an empty extension; the single false below them is for a filter whose fields are
    // inherited.
    EXPECT_NE(out.find("undefined false |\nfalse false false false\nfalse\ntrue\ntrue\ntrue false\ntrue\n"),
              std::string::npos)
        << out;
    // Each is searched alone, so their order among themselves is not checked. The numbers follow
    // from the picked files: "hello file" is 10 bytes, and b.txt with "bbb" gives the 3.
    for (const char* line :
         {"select notes.txt 10 .txt 86400000 1000\ntrue\n", "open notes.txt\n", "progress 10 10\n",
          "complete notes.txt\n", "answer ok\n", "list 2 a.txt 3\n", "down select saved.txt\n", "down complete 6\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << " in\n" << out;
    // Of the seven browse() calls two reach a dialog: the one with the Images and Text filters,
    // and the list's, which passes no filters.
    ASSERT_EQ(dialogs->opened.size(), 2u);
    ASSERT_EQ(dialogs->opened[0].size(), 2u);
    EXPECT_EQ(dialogs->opened[0][1].mac_type, std::optional<std::string>("TEXT"));
    EXPECT_TRUE(dialogs->opened[1].empty());
    ASSERT_EQ(dialogs->saved.size(), 2u);
    // The path ends in a slash, so there is no last segment to suggest and the name is empty.
    EXPECT_EQ(dialogs->saved[0],
              (std::pair<std::string, std::string>{"", "Select location for download from pennon.test"}));
    EXPECT_EQ(dialogs->saved[1].first, "report.txt");
    EXPECT_EQ(std::string(dialogs->written.begin(), dialogs->written.end()), "report");
    bool uploaded = false;
    for (const auto& r : p.navigator().requests()) {
        // Other fetches, and requests without a body, are passed over; the body must be a
        // multipart form that carries the file's name and its bytes in the field Filedata.
        if (r.url != "http://pennon.test/up" || !r.request.body) continue;
        const std::string body(r.request.body->first.begin(), r.request.body->first.end());
        uploaded = body.find("name=\"Filedata\"") != std::string::npos &&
                   body.find("filename=\"notes.txt\"") != std::string::npos &&
                   body.find("hello file") != std::string::npos;
    }
    EXPECT_TRUE(uploaded);
}

}  // namespace

}  // namespace file_reference_test

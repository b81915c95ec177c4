// FileReference work through scripted dialogs and the scripted navigator:
// what each dialog outcome delivers to ActionScript 1/2 listeners and
// ActionScript 3 objects, downloads written into the chosen file, uploads
// posted as their form, and writes that fail reported as failures.
#include <gtest/gtest.h>

#include "core/loading/file_reference.hpp"
#include "core/loading/tests/load_player.hpp"
#include "core/loading/upload_form.hpp"
#include "testlib/logs/log_lines.hpp"

namespace file_reference_test {

namespace {

using namespace pennon_loading::testing;
using pennon_core::FileDialogResult;
using pennon_core::LoadError;
using pennon_core::MultiFileDialogResult;
using Single = std::expected<FileDialogResult, LoadError>;
using Multi = std::expected<MultiFileDialogResult, LoadError>;

// A dialog whose answer is ready from the start. The outcome is a parameter by value, so it is
// kept in the coroutine's frame until the load awaits it.
pennon_core::FileDialogFuture answer(Single o) { co_return std::move(o); }
pennon_core::MultiFileDialogFuture answer_many(Multi o) { co_return std::move(o); }

// Without contents the file does not exist yet, and its size is reported as undefined until
// something is written. With writable false, writes to it fail with "No space left on device".
Single chosen(std::string name, std::optional<Bytes> contents, bool writable = true) {
    return FileDialogResult(std::make_unique<MemoryFile>(std::move(name), std::move(contents), writable));
}
// Cancelling is a successful answer with no file in it, unlike the error below, and the loaders
// treat the two differently.
Single cancelled() { return FileDialogResult{}; }
Single dialog_failed() { return std::unexpected(LoadError(LoadError::Kind::IoError, "no portal")); }

const Heard close{"close_dialog", {}};

TEST(FileDialogs, Avm1BrowseDeliversEachOutcome) {
    struct Case {
        const char* name;
        // A function rather than a value, because the answer owns its file through a unique_ptr
        // and is moved into the dialog, which a const table could not allow.
        std::function<Single()> outcome;
        std::vector<std::string> throwing;
        Log expected;
        bool result_ok;
        bool warning;
    };
    // A failed dialog tells the listener nothing beyond the closing: it leaves a warning in the
    // log and the load still counts as successful. A listener that throws does the reverse, with
    // no warning but a failed load.
    const Case cases[] = {
        {"chosen",
         [] {
             return chosen("a.txt", Bytes{'a', 'b', 'c'});
         },
         {},
         {close, {"init", {"a.txt", "3"}}, {"onSelect", {"obj"}}},
         true,
         false},
        {"cancelled", cancelled, {}, {close, {"onCancel", {"obj"}}}, true, false},
        {"failed", dialog_failed, {}, {close}, true, true},
        {"listener throws",
         [] { return chosen("a.txt", Bytes{'a'}); },
         {"onSelect"},
         {close, {"init", {"a.txt", "1"}}, {"onSelect", {"obj"}}},
         false,
         false},
    };
    for (const auto& c : cases) {
        pennon::testing::LogLines lines("pennon_core::loader");
        LoadPlayer p;
        // Set before the load is spawned, so that the listener already throws when onSelect is
        // delivered.
        p.avm1->throwing_events = c.throwing;
        const auto target = p.object();
        p.spawn([&](UpdateContext& ctx) {
            return pennon_loading::select_file_dialog_avm1(ctx, target, answer(c.outcome()));
        });
        p.navigator->run();
        EXPECT_EQ(*p.log, c.expected) << c.name;
        ASSERT_EQ(p.navigator->results().size(), 1u);
        EXPECT_EQ(p.navigator->results()[0].has_value(), c.result_ok) << c.name;
        if (!c.result_ok) {
            EXPECT_EQ(p.navigator->results()[0].error().kind(), LoadError::Kind::Avm1Error);
            EXPECT_EQ(p.navigator->results()[0].error().payload(), "listener threw");
        }
        // Checks both ways: one warning where it is expected and none in the other cases.
        EXPECT_EQ(lines.starting("Error on file dialog: ").size(), c.warning ? 1u : 0u) << c.name;
    }
}

TEST(FileDialogs, Avm1ListBuildsFileListOfTheReferencesMade) {
    auto three = [] {
        std::vector<std::unique_ptr<pennon_core::FileDialogSelection>> v;
        for (const char* n : {"a", "b", "c"}) v.push_back(std::make_unique<MemoryFile>(n, Bytes{'x'}));
        return v;
    };
    struct Case {
        const char* name;
        std::function<Multi()> outcome;
        // How many constructions fail, counted from the first one.
        int failing;
        std::optional<std::string> length;  // none: no fileList
        std::vector<std::string> names;
        Heard event;
    };
    // With a, b and c chosen and the first construction failing, a is left out and b and c move up
    // to indexes 0 and 1, giving a length of 2. If all three fail, or the list is empty, onSelect
    // is still sent with a fileList of length 0. Cancelling sets no fileList.
    const Case cases[] = {
        {"three, the first construction fails",
         [&] { return MultiFileDialogResult(three()); },
         1,
         "2",
         {"b", "c"},
         {"onSelect", {"obj"}}},
        {"every construction fails", [&] { return MultiFileDialogResult(three()); }, 3, "0", {}, {"onSelect", {"obj"}}},
        {"an empty list",
         [] { return MultiFileDialogResult(std::vector<std::unique_ptr<pennon_core::FileDialogSelection>>{}); },
         0,
         "0",
         {},
         {"onSelect", {"obj"}}},
        {"cancelled", [] { return MultiFileDialogResult{}; }, 0, std::nullopt, {}, {"onCancel", {"obj"}}},
    };
    for (const auto& c : cases) {
        LoadPlayer p;
        p.avm1->failing_constructions = c.failing;
        const auto target = p.object();
        p.spawn([&](UpdateContext& ctx) {
            return pennon_loading::select_multi_file_dialog_avm1(ctx, target, answer_many(c.outcome()));
        });
        p.navigator->run();
        // Just the last entry is compared, since the log also holds what was recorded while the
        // list was being built.
        EXPECT_EQ(p.log->back(), c.event) << c.name;
        std::optional<ScriptValue> list;
        p.update([&](UpdateContext& ctx) { list = ctx.avm1.get_property(ctx, target, "fileList"); });
        if (!c.length) {
            EXPECT_FALSE(list) << c.name;
            continue;
        }
        ASSERT_TRUE(list && std::holds_alternative<pennon_gc::GcErased>(*list)) << c.name;
        const auto a = std::get<pennon_gc::GcErased>(*list);
        std::optional<ScriptValue> length;
        std::vector<std::string> names;
        p.update([&](UpdateContext& ctx) {
            length = ctx.avm1.get_property(ctx, a, "length");
            // Reads from index 0 until one is missing, so a gap left by a failed construction
            // would cut the names short and fail the comparison.
            for (int i = 0;; ++i) {
                auto e = ctx.avm1.get_property(ctx, a, std::to_string(i));
                if (!e) break;
                names.push_back(text(*ctx.avm1.get_property(ctx, std::get<pennon_gc::GcErased>(*e), "name")));
            }
        });
        EXPECT_EQ(text(*length), *c.length) << c.name;
        EXPECT_EQ(names, c.names) << c.name;
        // Setting the property's flags is recorded as an entry in the same log. It is looked for
        // anywhere in it, so its place among the events is not fixed.
        EXPECT_NE(std::find(p.log->begin(), p.log->end(), Heard{"flags", {"fileList", "7"}}), p.log->end()) << c.name;
    }
}

TEST(FileDialogs, As3BrowseAndSave) {
    struct Case {
        const char* name;
        std::function<Single()> outcome;
        // Being optional, this tells a browse from a save of no bytes: Bytes{} is a real save,
        // which must report 0 of 0 and complete.
        std::optional<Bytes> save;  // none: a browse
        Log expected;
        const char* line = nullptr;
    };
    const Heard select{"select", {}};
    // A save that cannot be written still sends select, then ioError in place of open, progress
    // and complete. A dialog that fails sends no event in either mode and shows only in the log.
    const Case cases[] = {
        {"browse chosen",
         [] { return chosen("a.txt", Bytes{'a'}); },
         std::nullopt,
         {close, {"file", {"a.txt", "1"}}, select}},
        {"browse cancelled", cancelled, std::nullopt, {close, {"cancel", {}}}},
        {"browse failed", dialog_failed, std::nullopt, {close}, "Error on file dialog: "},
        // The file is written before the first event: select already sees its size.
        {"save",
         [] { return chosen("new.sav", std::nullopt); },
         Bytes{'a', 'b', 'c'},
         {close, {"file", {"new.sav", "3"}}, select, {"open", {}}, {"progress", {"3", "3"}}, {"complete", {}}}},
        {"save nothing",
         [] { return chosen("new.sav", std::nullopt); },
         Bytes{},
         {close, {"file", {"new.sav", "0"}}, select, {"open", {}}, {"progress", {"0", "0"}}, {"complete", {}}}},
        {"save cancelled", cancelled, Bytes{'a'}, {close, {"cancel", {}}}},
        {"save failed", dialog_failed, Bytes{'a'}, {close}, "Save dialog had an error "},
        {"save not written",
         [] {
             return chosen("full.sav", Bytes{'o', 'l', 'd'}, false);
         },
         Bytes{'n', 'e', 'w'},
         {close, {"file", {"full.sav", "3"}}, select, {"ioError", {"Error #2038: File I/O Error.", "2038"}}},
         "Could not save full.sav: No space left on device"},
    };
    for (const auto& c : cases) {
        pennon::testing::LogLines lines("pennon_core::loader");
        LoadPlayer p;
        const auto target = p.object();
        p.spawn([&](UpdateContext& ctx) {
            // The dialog is answered in the same way for both. What differs is which loader
            // receives it and whether there are bytes to write.
            if (c.save) return pennon_loading::save_file_dialog(ctx, target, answer(c.outcome()), *c.save);
            return pennon_loading::select_file_dialog_avm2(ctx, target, answer(c.outcome()));
        });
        p.navigator->run();
        EXPECT_EQ(*p.log, c.expected) << c.name;
        ASSERT_EQ(p.navigator->results().size(), 1u);
        // Cancelled, failed and unwritten cases all end as successful loads, because the outcome
        // has already been given to the object or the log.
        EXPECT_TRUE(p.navigator->results()[0]) << c.name;
        if (c.line) {
            EXPECT_EQ(lines.starting(c.line).size(), 1u) << c.name;
        }
        // The stored bytes are compared only after a save that chose a file and could write it.
        // The name is compared through std::string, since comparing two const char pointers would
        // compare addresses.
        if (c.save && p.avm2->selection && c.name != std::string("save not written")) {
            EXPECT_EQ(p.avm2->selection->contents(), *c.save);
        }
    }
    // The null host cancels an open dialog at once.
    LoadPlayer p;
    const auto target = p.object();
    p.spawn([&](UpdateContext& ctx) {
        // This dialog comes from the player's own ui instead of a scripted answer, and its future
        // is moved out of the returned holder into the load.
        return pennon_loading::select_file_dialog_avm2(ctx, target, std::move(*ctx.ui.display_file_open_dialog({})));
    });
    p.navigator->run();
    EXPECT_EQ(*p.log, (Log{close, {"cancel", {}}}));
}

TEST(FileDownload, EachDialogAndFetchOutcome) {
    const Heard open{"onOpen", {"obj"}}, io{"onIOError", {"obj"}}, select{"onSelect", {"obj"}};
    struct Case {
        const char* name;
        std::function<Single()> outcome;
        const char* url;
        Log expected;
        const char* line = nullptr;
    };
    // The init entry comes twice when a download is written: first with the size of the file as
    // chosen, then with its new size. For "hello" into a new file that is undefined, then 5; an
    // empty body turns an old size of 3 into 0. After onIOError, the 404 answer still reports
    // progress 0 of 0, while a refused connection does not.
    const Case cases[] = {
        {"written",
         [] { return chosen("out.txt", std::nullopt); },
         "hello",
         {close,
          {"init", {"out.txt", "undefined"}},
          select,
          open,
          {"init", {"out.txt", "5"}},
          {"onProgress", {"obj", "5", "5"}},
          {"onComplete", {"obj"}}}},
        {"empty body",
         [] {
             return chosen("out.txt", Bytes{'o', 'l', 'd'});
         },
         "empty",
         {close,
          {"init", {"out.txt", "3"}},
          select,
          open,
          {"init", {"out.txt", "0"}},
          {"onProgress", {"obj", "0", "0"}},
          {"onComplete", {"obj"}}}},
        {"cancelled", cancelled, "hello", {close, {"onCancel", {"obj"}}}},
        {"dialog failed", dialog_failed, "hello", {close}, "Download dialog had an error "},
        {"not found",
         [] { return chosen("out.txt", std::nullopt); },
         "gone",
         {close,
          {"init", {"out.txt", "undefined"}},
          select,
          open,
          {"trace", {"Error opening URL 'gone'"}},
          io,
          {"onProgress", {"obj", "0", "0"}}}},
        {"refused",
         [] { return chosen("out.txt", std::nullopt); },
         "refused",
         {close, {"init", {"out.txt", "undefined"}}, select, open, {"trace", {"Error opening URL 'refused'"}}, io}},
        // A write that fails is no completion.
        {"not written",
         [] {
             return chosen("out.txt", Bytes{'o', 'l', 'd'}, false);
         },
         "hello",
         {close, {"init", {"out.txt", "3"}}, select, open, io},
         "Could not save the download of \"hello\" to out.txt: No space left on device"},
    };
    for (const auto& c : cases) {
        pennon::testing::LogLines lines("pennon_core::loader");
        LoadPlayer p;
        p.navigator->route("hello", Route{.bytes = {'h', 'e', 'l', 'l', 'o'}});
        p.navigator->route("empty", Route{.bytes = {}});
        p.navigator->route("refused", Route{.refuse = true});
        const auto target = p.object();
        p.spawn([&](UpdateContext& ctx) {
            return pennon_loading::download_file_dialog(ctx, target, answer(c.outcome()), c.url);
        });
        p.navigator->run();
        EXPECT_EQ(*p.log, c.expected) << c.name;
        // The URL is fetched whatever the dialog said.
        ASSERT_EQ(p.navigator->requests().size(), 2u) << c.name;
        // Request 0 is the root movie's, so the download is request 1, here with its address
        // resolved against the player's base.
        EXPECT_EQ(p.navigator->requests()[1].url, std::string("http://pennon.test/") + c.url);
        ASSERT_EQ(p.navigator->results().size(), 1u);
        // A failed fetch or write is told to the listener as onIOError and does not make the load
        // itself fail.
        EXPECT_TRUE(p.navigator->results()[0]) << c.name;
        if (c.line) {
            EXPECT_EQ(lines.starting(c.line).size(), 1u) << c.name;
        }
    }
}

TEST(FileUpload, PostsTheFormAndDeliversEachAnswer) {
    const Bytes abc = {'a', 'b', 'c'};
    // Progress is that of the upload: 3 of 3 are the bytes of the file, not of the larger form
    // around it.
    const Heard open{"onOpen", {"obj"}}, progress{"onProgress", {"obj", "3", "3"}};
    struct Case {
        const char* name;
        Route route;
        Log expected;
        const char* line = nullptr;
    };
    // The byte 0xff is not valid UTF-8 and reaches the listener as the replacement character, EF
    // BF BD. An empty answer completes without onUploadCompleteData. Progress is reported once an
    // answer has come, even a 404, so a refused connection goes from onOpen straight to onIOError.
    const Case cases[] = {
        {"answered",
         Route{.bytes = {'o', 'k', 0xff}},
         {open, progress, {"onComplete", {"obj"}}, {"onUploadCompleteData", {"obj", "ok\xEF\xBF\xBD"}}}},
        {"empty answer", Route{.bytes = {}}, {open, progress, {"onComplete", {"obj"}}}},
        {"not found", Route{.status = 404}, {open, progress, {"onHTTPError", {"obj", "404"}}}},
        {"refused",
         Route{.refuse = true},
         {open, {"onIOError", {"obj"}}},
         "Unhandled fetch error: \"connection refused\""},
    };
    for (const auto& c : cases) {
        pennon::testing::LogLines lines("pennon_core::loader");
        LoadPlayer p;
        p.navigator->route("up", c.route);
        const auto target = p.object();
        p.spawn([&](UpdateContext& ctx) {
            return pennon_loading::upload_file(ctx, target, "up", abc, "a.txt", "Filedata", std::nullopt);
        });
        p.navigator->run();
        EXPECT_EQ(*p.log, c.expected) << c.name;
        ASSERT_EQ(p.navigator->requests().size(), 2u);
        const auto& r = p.navigator->requests()[1].request;
        EXPECT_EQ(r.method, pennon_core::NavigationMethod::Post);
        ASSERT_TRUE(r.body);
        // The body is a pair, the form's bytes and then its content type. Both must come from the
        // same boundary, or a server could not split the form.
        EXPECT_EQ(r.body->first, pennon_loading::build_upload_form("a.txt", "Filedata", abc, std::nullopt).body);
        // The comparison above would follow any change in the form builder. The fixed size catches
        // a change in the form itself for this name, field and 3-byte file.
        EXPECT_EQ(r.body->first.size(), 413u);
        EXPECT_EQ(r.body->second, pennon_loading::upload_content_type());
        if (c.line) {
            EXPECT_EQ(lines.starting(c.line).size(), 1u) << c.name;
        }
        EXPECT_TRUE(p.navigator->results()[0]);
    }
    // The boundary in the file: nothing is sent, nothing heard.
    pennon::testing::LogLines lines("pennon_core::loader");
    LoadPlayer p;
    const auto target = p.object();
    // The file's contents are the boundary itself, which would look like the end of a part inside
    // the form.
    const std::string b(pennon_loading::kUploadBoundary);
    p.spawn([&](UpdateContext& ctx) {
        return pennon_loading::upload_file(ctx, target, "up", Bytes(b.begin(), b.end()), "a.txt", "Filedata",
                                           std::nullopt);
    });
    p.navigator->run();
    // The check comes before the first event, so not even onOpen is heard.
    EXPECT_TRUE(p.log->empty());
    // The one request is the root movie's, so nothing was posted.
    EXPECT_EQ(p.navigator->requests().size(), 1u);
    ASSERT_EQ(p.navigator->results().size(), 1u);
    ASSERT_FALSE(p.navigator->results()[0]);
    // Unlike a refused connection, which the listener hears of while the load succeeds, this ends
    // the load itself with an error, and the log line is the only other sign of it.
    EXPECT_EQ(p.navigator->results()[0].error().kind(), LoadError::Kind::Cancelled);
    EXPECT_EQ(lines.starting("File upload data contains boundary separator, request cannot be sent").size(), 1u);
}

}  // namespace

}  // namespace file_reference_test

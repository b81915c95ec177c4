// FormatSpans::from_html on a 10,000-word text with 2,000 format runs (FONT,
// B, I, U, A, P, LI), beside pango_parse_markup on the same text as pango
// markup: spans for FONT, B, I, U, A (underlined), newlines for P and LI.
#include <benchmark/benchmark.h>
#include <pango/pango.h>

#include <random>
#include <string>

#include "core/text/text_format.hpp"

namespace {

struct Texts {
    std::string html;
    std::string pango;
};

const Texts& texts() {
    static const Texts t = [] {
        std::mt19937 rng(42);
        const char* words[] = {"lorem",      "ipsum",  "dolor", "sit",   "amet",    "consectetur",
                               "adipiscing", "elit",   "sed",   "do",    "eiusmod", "tempor",
                               "incididunt", "labore", "magna", "aliqua"};
        const char* faces[] = {"Arial", "Times New Roman", "Verdana", "Courier New"};
        Texts out;
        int word = 0;
        const int runs = 2000;
        const int words_per_run = 10000 / runs;
        for (int r = 0; r < runs; ++r) {
            std::string text;
            for (int i = 0; i < words_per_run; ++i, ++word) text += std::string(words[rng() % 16]) + " ";
            const int kind = r % 7;
            const std::string color = "#" + std::to_string(100000 + rng() % 800000);
            const std::string size = std::to_string(10 + rng() % 20);
            switch (kind) {
                case 0:
                    out.html += "<font face='" + std::string(faces[r % 4]) + "' size='" + size + "' color='" + color +
                                "'>" + text + "</font>";
                    out.pango += "<span font_family='" + std::string(faces[r % 4]) + "' size='" + size +
                                 "000' foreground='" + color + "'>" + text + "</span>";
                    break;
                case 1:
                    out.html += "<b>" + text + "</b>";
                    out.pango += "<b>" + text + "</b>";
                    break;
                case 2:
                    out.html += "<i>" + text + "</i>";
                    out.pango += "<i>" + text + "</i>";
                    break;
                case 3:
                    out.html += "<u>" + text + "</u>";
                    out.pango += "<u>" + text + "</u>";
                    break;
                case 4:
                    out.html += "<a href='http://example.org/" + std::to_string(r) + "'>" + text + "</a>";
                    out.pango += "<span underline='single' foreground='blue'>" + text + "</span>";
                    break;
                case 5:
                    out.html += "<p align='center'>" + text + "</p>";
                    out.pango += text + "\n";
                    break;
                default:
                    out.html += "<li>" + text + "</li>";
                    out.pango += text + "\n";
                    break;
            }
        }
        return out;
    }();
    return t;
}

void BM_FromHtml(benchmark::State& state) {
    const auto& html = texts().html;
    const auto input = pennon_wstr::WStr::from_latin1(html);
    pennon_text::TextFormat format;
    format.font = pennon_text::SharedStr(pennon_wstr::WStr::from_latin1("Times New Roman"));
    format.size = 12;
    for (auto _ : state) {
        auto spans = pennon_text::FormatSpans::from_html(input, format, nullptr, true, false, 10);
        benchmark::DoNotOptimize(spans.spans().size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(html.size()));
}
BENCHMARK(BM_FromHtml)->Unit(benchmark::kMicrosecond);

void BM_PangoParseMarkup(benchmark::State& state) {
    const auto& markup = texts().pango;
    for (auto _ : state) {
        PangoAttrList* attrs = nullptr;
        char* text = nullptr;
        GError* error = nullptr;
        const bool ok =
            pango_parse_markup(markup.c_str(), static_cast<int>(markup.size()), 0, &attrs, &text, nullptr, &error);
        if (!ok) {
            state.SkipWithError(error ? error->message : "pango refused the markup");
            if (error) g_error_free(error);
            break;
        }
        benchmark::DoNotOptimize(text);
        pango_attr_list_unref(attrs);
        g_free(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(markup.size()));
}
BENCHMARK(BM_PangoParseMarkup)->Unit(benchmark::kMicrosecond);

}  // namespace

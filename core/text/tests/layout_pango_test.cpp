// Line breaks and baselines against pango laying out the same paragraphs with
// the same font file, size and width, kerning and hinting off. Our side uses
// exact (subpixel) advances, the mode in which both measure the same widths.
// Paragraphs hold words, spaces and punctuation that ends words: pango's
// breaking rules also keep a space from breaking before punctuation, and
// break over-long words by their own rule, which ours do not.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/text/layout.hpp"
#include "core/text/tests/layout_fonts.hpp"
#include "core/text/tests/text_helpers.hpp"

namespace pennon_text::layout_pango_test {
namespace {

using testing::W;

const std::vector<std::string> PARAGRAPHS = {
    "The quick brown fox jumps over the lazy dog and keeps running through the forest until night falls.",
    "Sphinx of black quartz, judge my vow. Pack my box with five dozen liquor jugs; how vexingly quick daft zebras "
    "jump! Waltz, bad nymph, for quick jigs vex.",
    "In the beginning there was only a small field of text, wrapped at a width that nobody had chosen with care, "
    "and every word had to find its own line as the pen moved from left to right across the page.",
    "Typography is the craft of endowing human language with a durable visual form, and thus with an independent "
    "existence. Its heartwood is calligraphy, the dance, on a tiny stage, of the living, speaking hand.",
    "A AAA WWW iii lll mmm MMM www Www wWw 0123456789 0 1 2 3 4 5 6 7 8 9 Ol Il lI jjj ttt fff rrr TTT VVV.",
};

struct PangoLine {
    std::size_t start;
    std::int32_t baseline;  // 1/1024 px
};

std::vector<std::vector<PangoLine>> pango_lines(double size, double width) {
    const std::string in = ::testing::TempDir() + "pango_paragraphs.txt";
    {
        std::ofstream f(in);
        for (const auto& p : PARAGRAPHS) f << p << "\n";
    }
    const std::string cmd =
        std::string(PANGO_LINES) + " 'DejaVu Sans' " + std::to_string(size) + " " + std::to_string(width) + " < " + in;
    std::vector<std::vector<PangoLine>> out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) {
        std::istringstream l(buf);
        std::string key;
        l >> key;
        if (key == "para") out.emplace_back();
        if (key == "line" && !out.empty()) {
            PangoLine line{};
            l >> line.start >> line.baseline;
            out.back().push_back(line);
        }
    }
    pclose(p);
    return out;
}

TEST(LayoutAgainstPango, LineBreaksAndBaselines) {
    testing::TestContext ctx;
    std::size_t compared = 0, lines_total = 0, char_breaks = 0;
    for (double size : {11.0, 12.0, 16.0, 20.0, 27.0}) {
        for (double width : {120.0, 200.0, 333.0, 517.0}) {
            SCOPED_TRACE("size " + std::to_string(size) + " width " + std::to_string(width));
            auto expected = pango_lines(size, width);
            ASSERT_EQ(expected.size(), PARAGRAPHS.size());
            for (std::size_t pi = 0; pi < PARAGRAPHS.size(); ++pi) {
                SCOPED_TRACE(PARAGRAPHS[pi]);
                TextFormat f;
                f.font = testing::S("DejaVu Sans");
                f.size = size;
                auto spans = FormatSpans::from_text(W(PARAGRAPHS[pi]), f);
                LayoutParams params;
                params.word_wrap = true;
                params.subpixel_advances = true;
                const auto width_twips = static_cast<std::int32_t>(width * 20);
                Layout l = lower_from_text_spans_known_width(spans, ctx, params, width_twips);
                const auto& want = expected[pi];
                lines_total += want.size();
                for (std::size_t i = 0; i < std::max(want.size(), l.lines.size()); ++i) {
                    if (i < want.size() && i < l.lines.size() && want[i].start == l.lines[i].start) {
                        const double ours = (l.lines[i].top + l.lines[i].ascent) / 20.0;
                        EXPECT_NEAR(ours, want[i].baseline / 1024.0, 1.0) << "line " << i;
                        ++compared;
                        continue;
                    }
                    // The two differ where the previous line's fit is within a
                    // pixel of the width: then the rest is not compared.
                    ASSERT_GT(i, 0u);
                    ASSERT_LT(i, want.size());
                    ASSERT_LT(i, l.lines.size());
                    const std::size_t from = l.lines[i - 1].start;
                    const std::size_t to = std::max(want[i].start, l.lines[i].start);
                    auto text =
                        spans.text().as_wstr().slice(static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(to));
                    // A word broken by characters: pango has its own rule there.
                    const auto whole = spans.text().as_wstr();
                    if (whole.at(static_cast<std::uint32_t>(to) - 1) != ' ') {
                        ++char_breaks;
                        break;
                    }
                    std::uint32_t e = text.len();
                    while (e > 0 && text.at(e - 1) == ' ') --e;
                    const TextBox* box = l.lines[i - 1].boxes[0].text();
                    const std::int32_t fit = box->font_set->measure(text.slice(0, e), box->params);
                    EXPECT_NEAR(fit, width_twips, 20)
                        << "line " << i << " starts at " << l.lines[i].start << ", pango's at " << want[i].start;
                    break;
                }
            }
        }
    }
    // Nearly every line is compared.
    EXPECT_GT(compared * 10, lines_total * 9) << compared << " of " << lines_total;
    EXPECT_LT(char_breaks, 10u);
}

}  // namespace
}  // namespace pennon_text::layout_pango_test

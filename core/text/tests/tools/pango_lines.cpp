// Lays out paragraphs with pango, for the layout tests to compare against:
// one font family at a pixel size, a width in pixels, kerning and hinting
// off. Reads one paragraph per input line (UTF-8) and prints, per paragraph,
// "para" and then "line START BASELINE WIDTH" for each line: the character
// index of the line's start, its baseline and logical width in 1/1024 px.
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: pango_lines FAMILY SIZE_PX WIDTH_PX < paragraphs\n");
        return 2;
    }
    const char* family = argv[1];
    const double size = std::atof(argv[2]);
    const double width = std::atof(argv[3]);

    PangoFontMap* map = pango_cairo_font_map_new();
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), 72.0);
    PangoContext* ctx = pango_font_map_create_context(map);
    cairo_font_options_t* opts = cairo_font_options_create();
    cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(ctx, opts);
    pango_context_set_round_glyph_positions(ctx, FALSE);

    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, family);
    pango_font_description_set_absolute_size(desc, size * PANGO_SCALE);

    std::string para;
    while (std::getline(std::cin, para)) {
        PangoLayout* layout = pango_layout_new(ctx);
        pango_layout_set_font_description(layout, desc);
        pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        PangoAttrList* attrs = pango_attr_list_new();
        pango_attr_list_insert(attrs, pango_attr_font_features_new("kern 0, liga 0, clig 0"));
        pango_layout_set_attributes(layout, attrs);
        pango_attr_list_unref(attrs);
        pango_layout_set_text(layout, para.c_str(), static_cast<int>(para.size()));
        std::printf("para\n");
        PangoLayoutIter* it = pango_layout_get_iter(layout);
        do {
            PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
            PangoRectangle logical;
            pango_layout_line_get_extents(line, nullptr, &logical);
            const long chars = g_utf8_pointer_to_offset(para.c_str(), para.c_str() + line->start_index);
            std::printf("line %ld %d %d\n", chars, pango_layout_iter_get_baseline(it), logical.width);
        } while (pango_layout_iter_next_line(it));
        pango_layout_iter_free(it);
        g_object_unref(layout);
    }
    pango_font_description_free(desc);
    cairo_font_options_destroy(opts);
    g_object_unref(ctx);
    g_object_unref(map);
    return 0;
}

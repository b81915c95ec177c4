/*
 * Builds a one-colour outline record by record, in the form a SWF stores it, and passes it to
 * GraphicShared::from_shape so that tests get objects with real bounds.
 */
#include "core/display/tests/fixture.hpp"

namespace pennon_display::testing {

std::shared_ptr<const GraphicShared> rect_shape(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                                                bool triangle) {
    using namespace swf::types;
    Shape s;
    s.version = 1;
    // rect takes both x values first, unlike the corner order of this function's own parameters.
    s.shape_bounds = rect(x0, x1, y0, y1);
    s.edge_bounds = s.shape_bounds;
    s.styles.fill_styles.push_back(FillStyle(swf::Color::rgb(255, 0, 0)));
    StyleChangeData start;
    start.move_to = swf::types::Point<Twips>{Twips{x0}, Twips{y0}};
    // Fill styles count from 1, with 0 for no fill, so this selects the red pushed above.
    start.fill_style_1 = 1;
    s.shape.push_back(ShapeRecord(StyleChange{Box<StyleChangeData>(start)}));
    // Edges are relative steps, so each branch must sum to zero to close the outline.
    auto edge = [&](std::int32_t dx, std::int32_t dy) {
        s.shape.push_back(ShapeRecord(StraightEdge{PointDelta<Twips>{Twips{dx}, Twips{dy}}}));
    };
    if (triangle) {
        // (x0, y0) down to (x0, y1), across to (x1, y1), back to the start.
        edge(0, y1 - y0);
        edge(x1 - x0, 0);
        edge(x0 - x1, y0 - y1);
    } else {
        edge(x1 - x0, 0);
        edge(0, y1 - y0);
        edge(x0 - x1, 0);
        edge(0, y0 - y1);
    }
    return GraphicShared::from_shape(std::move(s));
}

}  // namespace pennon_display::testing

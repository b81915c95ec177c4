/*
 * Builds a shape definition through chained calls, appending one record per style change, move or
 * edge. Callers give absolute twips; the builder tracks the pen position and stores edges as
 * differences from it. Styles must be chosen before the edges they apply to, because records take
 * effect in order. take() ends the chain and hands the finished shape over.
 */
#pragma once
// Shape definitions written record by record for the shape tests.
#include <cstdint>
#include <optional>

#include "swf/types/shape.hpp"

namespace pennon_render::test {

namespace sw = swf::types;

class ShapeBuilder {
public:
    ShapeBuilder() { shape_.id = 1; }
    ShapeBuilder& fills(int n) {
        // The red value follows the index, so fills differ from one another and a mixed-up style
        // shows in a comparison.
        for (int i = 0; i < n; ++i) shape_.styles.fill_styles.push_back(sw::FillStyle(sw::Color::rgb(i, 0, 0)));
        return *this;
    }
    ShapeBuilder& line(int width) {
        sw::LineStyle l;
        l.width = swf::Twips{width};
        l.fill_style = sw::FillStyle(sw::Color::black());
        shape_.styles.line_styles.push_back(l);
        return *this;
    }
    ShapeBuilder& non_zero() {
        shape_.flags.bits |= sw::ShapeFlag::NON_ZERO_WINDING_RULE;
        return *this;
    }
    // An empty optional leaves that slot out of the record, while 0 is stored as an explicit "no
    // style". Other values count from 1 in the current layer's lists.
    ShapeBuilder& style(std::optional<std::uint32_t> f0, std::optional<std::uint32_t> f1,
                        std::optional<std::uint32_t> line = std::nullopt) {
        sw::StyleChangeData d;
        d.fill_style_0 = f0;
        d.fill_style_1 = f1;
        d.line_style = line;
        push(std::move(d));
        return *this;
    }
    ShapeBuilder& move(int x, int y) {
        sw::StyleChangeData d;
        d.move_to = swf::Point<swf::Twips>{swf::Twips{x}, swf::Twips{y}};
        push(std::move(d));
        // The pen must follow each move and edge, since the next edge is measured from it.
        x_ = x;
        y_ = y;
        return *this;
    }
    // Later style indices refer to these lists, starting again from 1.
    ShapeBuilder& new_layer(int fills, int lines, int line_width = 20) {
        sw::StyleChangeData d;
        sw::ShapeStyles s;
        for (int i = 0; i < fills; ++i) s.fill_styles.push_back(sw::FillStyle(sw::Color::rgb(0, i, 0)));
        for (int i = 0; i < lines; ++i) {
            sw::LineStyle l;
            l.width = swf::Twips{line_width};
            s.line_styles.push_back(l);
        }
        d.new_styles = std::move(s);
        push(std::move(d));
        return *this;
    }
    // Absolute targets, stored as deltas.
    ShapeBuilder& line_to(int x, int y) {
        shape_.shape.push_back(sw::ShapeRecord(sw::StraightEdge{{swf::Twips{x - x_}, swf::Twips{y - y_}}}));
        x_ = x;
        y_ = y;
        return *this;
    }
    ShapeBuilder& curve_to(int cx, int cy, int x, int y) {
        // The control is relative to the pen, but the end is relative to the control. From (0, 0),
        // curve_to(50, -50, 100, 0) stores (50, -50) and then (50, 50).
        shape_.shape.push_back(sw::ShapeRecord(
            sw::CurvedEdge{{swf::Twips{cx - x_}, swf::Twips{cy - y_}}, {swf::Twips{x - cx}, swf::Twips{y - cy}}}));
        x_ = x;
        y_ = y;
        return *this;
    }
    // An axis-aligned rectangle drawn clockwise on screen (y down) from its top-left.
    ShapeBuilder& rect_cw(int x0, int y0, int x1, int y1) {
        return move(x0, y0).line_to(x1, y0).line_to(x1, y1).line_to(x0, y1).line_to(x0, y0);
    }
    ShapeBuilder& rect_ccw(int x0, int y0, int x1, int y1) {
        return move(x0, y0).line_to(x0, y1).line_to(x1, y1).line_to(x1, y0).line_to(x0, y0);
    }
    const sw::Shape& shape() const { return shape_; }
    // Moves the shape out by value, so it outlives a temporary builder; the reference from shape()
    // would not.
    sw::Shape take() { return std::move(shape_); }

private:
    void push(sw::StyleChangeData d) {
        sw::StyleChange sc;
        sc.data = swf::types::Box<sw::StyleChangeData>(std::move(d));
        shape_.shape.push_back(sw::ShapeRecord(std::move(sc)));
    }
    sw::Shape shape_;
    int x_ = 0, y_ = 0;
};

}  // namespace pennon_render::test

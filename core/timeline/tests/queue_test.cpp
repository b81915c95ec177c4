// The per-depth queue of ActionScript 3 timelines: its transitions, its
// warning, and the order in which it is drained.
#include <gtest/gtest.h>

#include "core/timeline/tests/harness.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_timeline::testing::queue_test {
namespace {

using State = QueuedTagList::State;

// `at` becomes the tag's start, the value by which the tests tell tags apart. The 2 is the number
// the queue's warning prints, as in Place(2).
QueuedTag tag(QueuedTagAction::Kind k, std::uint64_t at) { return QueuedTag{{k, 2}, at}; }
constexpr auto P = QueuedTagAction::Kind::Place;
constexpr auto R = QueuedTagAction::Kind::Remove;

// Runs each case's steps on a new list, then compares the state left behind and the tags that came
// out on the way.
TEST(QueuedTags, Transitions) {
    enum Op { Add, Remove, TakeAdd, TakeRemove };
    struct Case {
        std::vector<Op> ops;
        State end;
        // Starts count only the Add and Remove steps, from 1. In {Remove, Add, TakeAdd} the
        // removal is 1 and the placement 2, so the take yields 2 and leaves the removal pending.
        std::vector<std::uint64_t> yielded;  // tag starts yielded by the takes
    };
    const Case cases[] = {
        {{Add}, State::PlacePending, {}},
        {{Remove}, State::RemovePending, {}},
        {{Add, Remove}, State::Idle, {}},  // place then remove: nothing happens
        {{Remove, Add}, State::RemoveThenPlace, {}},
        {{Remove, Remove}, State::RemovePending, {}},      // the later removal
        {{Remove, Add, Add}, State::RemoveThenPlace, {}},  // the later placement
        {{Remove, Add, Remove}, State::RemovePending, {}},
        {{Remove, Add, TakeAdd}, State::RemovePending, {2}},
        {{Remove, Add, TakeRemove}, State::PlacePending, {1}},
        {{Add, TakeRemove, TakeAdd}, State::Idle, {1}},
        {{TakeAdd, TakeRemove}, State::Idle, {}},
        {{Remove, Remove, TakeRemove}, State::Idle, {2}},
    };
    for (const auto& c : cases) {
        QueuedTagList list;
        std::vector<std::uint64_t> yielded;
        std::uint64_t at = 0;
        for (Op op : c.ops) {
            switch (op) {
                case Add: list.queue_add(tag(P, ++at)); break;
                case Remove: list.queue_remove(tag(R, ++at)); break;
                case TakeAdd:
                    // A take with nothing of its kind queued returns empty and records nothing:
                    // {Add, TakeRemove, TakeAdd} yields just {1}.
                    if (auto t = list.unqueue_add()) yielded.push_back(t->tag_start);
                    break;
                case TakeRemove:
                    if (auto t = list.unqueue_remove()) yielded.push_back(t->tag_start);
                    break;
            }
        }
        EXPECT_EQ(list.state(), c.end) << "case of " << c.ops.size() << " steps ending " << static_cast<int>(c.end);
        EXPECT_EQ(yielded, c.yielded);
    }
}

TEST(QueuedTags, ASecondPlacementAtOneDepthIsIgnoredWithAWarning) {
    // Stands before the first queue_add so that the warning falls within its lifetime.
    pennon::testing::LogLines log("pennon_timeline::queue");
    QueuedTagList list;
    list.queue_add(QueuedTag{{P, 2}, 10});
    // Differs from the first tag in both number and start, so the warning's text shows which tag
    // was dropped and which one stayed.
    list.queue_add(QueuedTag{{P, 3}, 40});
    EXPECT_EQ(list.unqueue_add()->tag_start, 10u);
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"Ignoring queued tag QueuedTag { tag_type: Place(3), tag_start: 40 } "
                                       "at same depth as QueuedTag { tag_type: Place(2), tag_start: 10 }"});
}

TEST(QueuedTags, DrainingFollowsTheTagStreamNotTheDepths) {
    QueuedTagMap map;
    // Placements start at 5 (depth 3), 25 (depth 2) and 30 (depth 1), so tag order gives 3, 2, 1.
    // Depth order would give 1, 2, 3 and queueing order 3, 1, 2, so neither can pass by chance.
    map[3].queue_add(tag(P, 5));
    map[1].queue_add(tag(P, 30));
    map[2].queue_remove(tag(R, 20));
    map[2].queue_add(tag(P, 25));
    // Depth 2 holds a removal and a placement. Draining removals takes the first and leaves the
    // second for drain_places.
    auto removes = drain_removes(map);
    ASSERT_EQ(removes.size(), 1u);
    EXPECT_EQ(removes[0].first, 2);
    auto places = drain_places(map);
    std::vector<std::int32_t> depths;
    for (const auto& [d, t] : places) depths.push_back(d);
    EXPECT_EQ(depths, (std::vector<std::int32_t>{3, 2, 1}));
    EXPECT_TRUE(map.empty()) << "emptied depths leave the map";
}

// An AS3 frame placing depths 3 then 1 places depth 3 first: the clip made
// first gets the lower instance number.
TEST(QueuedTags, An3FramePlacesInTagOrder) {
    swfbuild::MovieBuilder mb(10);
    mb.file_attributes(0x08);
    swfbuild::TagStream empty;
    empty.show_frame();
    mb.define_sprite(10, empty);
    // Both depths use the same character, so the instance numbers can differ only through the
    // order of creation.
    mb.place(place(3, 10)).place(place(1, 10)).show_frame();
    TimelinePlayer p(mb);
    p.tick();
    // Filled inside the update context as plain strings, so the checks can run after it has ended.
    std::string first, second;
    p.run([&](UpdateContext&) {
        const auto* c = pennon_display::container_of(p.root());
        auto name = [&](int d) {
            return pennon_wstr::WStrToUtf8(c->child_at_depth(d)->base().name->as_wstr()).to_utf8_lossy().into_string();
        };
        first = name(3);
        second = name(1);
    });
    EXPECT_EQ(first, "instance0");
    EXPECT_EQ(second, "instance1");
}

TEST(QueuedTags, RemoveThenPlaceInOneAs3FrameSwapsTheChild) {
    swfbuild::MovieBuilder mb(10);
    mb.file_attributes(0x08);
    mb.define_shape(square(1)).define_shape(square(2));
    mb.place(place(1, 1)).show_frame();
    // The removal has to come first: queued the other way round, the two would cancel out, as they
    // do at depth 2 in the next frame.
    mb.remove(1).place(place(1, 2, 5, 5)).show_frame();
    mb.place(place(2, 1)).remove(2).show_frame();  // placed then removed: nothing
    TimelinePlayer p(mb);
    EXPECT_EQ(p.tick(), "0:MovieClip0#1@(0,0)[1:Graphic1#2@(0,0)]");
    // The number after # goes from 2 to 3: the child is a new object, not the old one with another
    // shape.
    EXPECT_EQ(p.tick(), "0:MovieClip0#1@(0,0)[1:Graphic2#3@(5,5)]");
    EXPECT_EQ(p.tick(), "0:MovieClip0#1@(0,0)[1:Graphic2#3@(5,5)]");
}

TEST(QueuedTags, AnInvalidPlaceObjectFailsWithItsText) {
    swfbuild::MovieBuilder mb(8);
    // The movie only supplies a root clip to place on. The faulty tag is read from `body`, not
    // from the movie's own tags.
    mb.show_frame();
    TimelinePlayer p(mb);
    std::vector<std::uint8_t> body{0x00, 0x01, 0x00};  // PlaceObject2: no flags, depth 1
    swf::read::Reader r(body, 8);
    p.run([&](UpdateContext& ctx) {
        auto res = place_object(ctx, p.root(), r, 2);
        // Must be an ASSERT, since error() below needs a failed result. It returns from the lambda
        // only.
        ASSERT_FALSE(res.has_value());
        EXPECT_EQ(res.error().to_string(), "Couldn't read SWF: Invalid data: Invalid PlaceObject type");
    });
}

}  // namespace
}  // namespace pennon_timeline::testing::queue_test

#include "engine/base/inline_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace qh {
namespace {

std::vector<int> Items(const InlineList<int, 3>& list) {
    return {list.begin(), list.end()};
}

TEST(InlineList, KeepsItsOrderAcrossGrowingErasingAndMoving) {
    // Up to three stay in the list itself; the fourth moves them all out, and moving a list takes its items along.
    for (const int count : {2, 3, 4, 9}) {
        InlineList<int, 3> list;
        std::vector<int> expected;
        for (int i = 0; i < count; ++i) {
            list.push_back(i);
            expected.push_back(i);
        }
        EXPECT_EQ(list.capacity() > 3, count > 3) << count;
        list.push_back(list[0]);  // one of its own, as it grows
        expected.push_back(0);
        EXPECT_EQ(Items(list), expected) << count;

        list.erase(list.begin() + 1);
        expected.erase(expected.begin() + 1);
        EXPECT_EQ(erase_if(list, [](int item) { return item % 2 == 0; }),
                  size_t(std::erase_if(expected, [](int item) { return item % 2 == 0; })));
        EXPECT_EQ(Items(list), expected) << count;

        InlineList<int, 3> moved(std::move(list));
        EXPECT_EQ(Items(moved), expected) << count;
        EXPECT_TRUE(list.empty());
        list.push_back(7);  // what was left behind works on
        moved = std::move(list);
        EXPECT_EQ(Items(moved), std::vector{7}) << count;
    }
}

}  // namespace
}  // namespace qh

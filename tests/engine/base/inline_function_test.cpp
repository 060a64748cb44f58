#include "engine/base/inline_function.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qh {
namespace {

TEST(InlineFunction, CarriesWhatItHoldsThroughMovesAndLetsGoOfItOnce) {
    const auto held = std::make_shared<int>(0);
    InlineFunction<int(int)> first = [held](int by) { return *held += by; };
    EXPECT_EQ(held.use_count(), 2);
    EXPECT_EQ(first(2), 2);

    // Through a move, a list that grows and moves its items, and a move over one that already holds something.
    InlineFunction<int(int)> second = std::move(first);
    EXPECT_FALSE(first);
    std::vector<InlineFunction<int(int)>> list;
    list.push_back(std::move(second));
    for (int i = 0; i < 20; ++i) list.emplace_back([](int by) { return by; });
    EXPECT_EQ(list.front()(3), 5);
    EXPECT_EQ(held.use_count(), 2) << "a move leaves no copy behind";

    list.back() = std::move(list.front());
    EXPECT_EQ(list.back()(1), 6);
    list.clear();
    EXPECT_EQ(held.use_count(), 1);

    InlineFunction<int(int)> emptied = [held](int) { return 0; };
    emptied = nullptr;
    EXPECT_FALSE(emptied);
    EXPECT_EQ(held.use_count(), 1);
}

}  // namespace
}  // namespace qh

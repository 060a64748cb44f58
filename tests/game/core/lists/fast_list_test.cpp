/*
 * Checks a list that keeps its slots when emptied and may be changed while it is walked. The
 * expected contents are worked out by hand or taken from the standard stable sort. The last test
 * covers lists of references whose targets can die before the list does.
 */
#include "game/core/lists/fast_list.h"

#include <gmock/gmock.h>

namespace qh {
namespace {

template <class T>
std::vector<T> Items(const FastList<T>& list) {
    return {list.Items().begin(), list.Items().end()};
}

TEST(FastList, KeepsItsStorageAndSurvivesChangesInALoop) {
    FastList<std::string> list(1);
    list.Add("a text too long for the small-string buffer");
    // The argument lives in the storage that this very call has to outgrow, so the text must be
    // copied before the old slots go.
    list.Add(list[0]);
    EXPECT_EQ(list[1], list[0]);
    EXPECT_EQ(list.Capacity(), 32);
    list.Clear();
    EXPECT_FALSE(list[1].empty());
    EXPECT_THROW(list[32], Fault);

    FastList<int> numbers{1, 2, 3, 4};
    for (const int number : numbers) {
        if (number == 4) numbers.Add(5);
        if (number == 5) numbers.Insert(99, 6);
    }
    // From 1 to 6 in order, the last item fills the gap of 2, then 1 goes and the rest move up: 6,
    // 3, 4, 5.
    numbers.RemoveFast(2);
    numbers.Remove(1);
    numbers.Insert(1, 9);
    numbers.TrimSize(7);
    EXPECT_EQ(Items(numbers), (std::vector{6, 9, 3, 4, 5}));
}

TEST(FastList, BothSortsAreStableOnEveryOrder) {
    // Numbers with the same tens tie, so 10 and 11 show whether a sort keeps their order.
    const auto byTens = [](int left, int right) { return left / 10 - right / 10; };
    std::vector order{10, 11, 20, 30, 31, 40, 50};
    do {
        std::vector expected = order;
        std::ranges::stable_sort(expected, {}, [](int number) { return number / 10; });
        FastList<int> exchanged(order);
        FastList<int> inserted(order);
        exchanged.Sort(byTens);
        inserted.InsertionSort(byTens);
        ASSERT_EQ(Items(exchanged), expected);
        ASSERT_EQ(Items(inserted), expected);
    } while (std::ranges::next_permutation(order).found);

    // The exchange sort goes back only as far as the first disorder that it met.
    for (const auto& [items, comparisons] : {std::pair{std::vector{1, 2, 3, 4, 5}, 4}, {{1, 2, 3, 5, 4}, 7}}) {
        int made = 0;
        FastList<int> list(items);
        list.Sort([&](int left, int right) { return ++made, left - right; });
        EXPECT_EQ(made, comparisons);
    }
}

TEST(FastList, ADeadReferenceIsNullButCanStillBeRemoved) {
    Tracked living;
    FastList<Ref<Tracked>> list{living, nullptr};
    Ref<Tracked> dead;
    {
        Tracked brief;
        list.Add(dead = brief);
    }
    EXPECT_FALSE(list.Contains(dead));
    EXPECT_TRUE(list.Remove(dead));
    list.RemoveNulls();
    EXPECT_EQ(list.size, 1);
}

}  // namespace
}  // namespace qh

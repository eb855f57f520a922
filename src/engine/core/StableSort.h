#pragma once
// A stable sort that allocates nothing, for the short lists sorted every frame (cameras,
// lights, post volumes). std::stable_sort asks for a temporary buffer on each call.
#include <iterator>
#include <utility>

/// Insertion sort: stable, in place, O(n²) — meant for lists of a few dozen at most.
template <typename It, typename Less>
void StableSortSmall(It first, It last, Less less) {
    if (first == last) return;
    for (It i = std::next(first); i != last; ++i) {
        auto value = std::move(*i);
        It j = i;
        while (j != first) {
            It k = std::prev(j);
            if (!less(value, *k)) break;
            *j = std::move(*k);
            j = k;
        }
        *j = std::move(value);
    }
}

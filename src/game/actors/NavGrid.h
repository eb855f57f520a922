#pragma once
// Walking paths over a house's walk grid: an A* search over the grid's cells with eight-way
// moves, no corner cutting and an octile heuristic, then string-pulling so that a walker goes
// straight between corners.
//
// Usage rules:
// - One search at a time, on the main thread: the work arrays are shared static state.
// - Ensure sizes the arrays for a grid; after that a search allocates nothing (the path list is
//   the caller's and is reused).
// - A goal that no path reaches is answered from the connected regions of the walk grid, without
//   a search. The regions are labelled again whenever the walkable cells differ from the ones
//   they were labelled for, so they stay true if a grid changes under them.
#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

#include "game/world/MapRuntime.h"

class NavGrid {
public:
    NavGrid() = delete;

    static constexpr int StraightCost = 10;
    static constexpr int DiagonalCost = 14;
    static constexpr int MaxExpansions = 40000;
    static constexpr int SearchRadius = 9;   ///< cells around start and goal searched for open floor

    /// Clears `path`; on success fills it with cell centres (y 0) from start to goal, smoothed.
    static bool FindPath(const MapData& m, glm::vec3 from, glm::vec3 to, std::vector<glm::vec3>& path);
    /// Sizes the work arrays for the grid (when missing or of another size) and labels its regions.
    static void Ensure(const MapData& m);
    /// The min-heap over the work arrays; a push into a full heap is dropped.
    static void Push(int item, int key);
    static int Pop();   ///< only when the heap is not empty
    static int HeapCount() { return heapCount; }
    /// `c` when walkable, else the first walkable cell on the rings of radius 1..9 (each ring row by
    /// row from the lowest z, each row from the lowest x); `c` itself when there is none.
    static GridCell NearestOpen(const MapData& m, GridCell c);
    /// String-pulling in place: start, the corners that must be kept, goal.
    static void Smooth(const MapData& m, std::vector<glm::vec3>& path);
    /// The straight segment a–b stays on walkable cells (its end points are not tested).
    static bool Clear(const MapData& m, glm::vec3 a, glm::vec3 b);
    /// Two walkable cells are joined by some walk; false for a blocked or outside cell.
    static bool Connected(const MapData& m, GridCell a, GridCell b);
    /// Searches run since start (not counting the goals answered by the regions).
    static int64_t Searches() { return searches; }

private:
    static void Label(const MapData& m);

    static inline std::vector<int> gScore, parent, stamp;
    static inline std::vector<int> heapItems, heapKeys;
    static inline int heapCount = 0;
    static inline int currentStamp = 0;
    // connected regions of the walkable cells: region id per cell, 0 for blocked ones
    static inline std::vector<int> region;
    static inline std::vector<uint8_t> labelledWalk;   ///< the walk grid the regions were made from
    static inline std::vector<int> fill;               ///< flood queue
    static inline int64_t searches = 0;
};

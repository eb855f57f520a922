/*
 * Finds walking routes over the map's cell grid with an A* search on a binary heap. Ensure sizes
 * the working arrays and labels connected regions, so FindPath can reject unreachable goals before
 * searching. The parent chain then becomes cell centres, which Smooth thins out using Clear. The
 * arrays are reused by every call, so two searches on one NavGrid must not overlap.
 */
#include "game/actors/NavGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
int Cells(const MapData& m) { return std::max(0, m.gridW) * std::max(0, m.gridH); }

/// Octile distance in step costs: 14 per diagonal, 10 per straight step.
int Heuristic(int x, int z, int gx, int gz) {
    // Each diagonal step replaces two straight ones and saves 20 - 14 = 6. For dx 5 and dz 2 that
    // is 70 - 12 = 58, the same as two diagonals and three straights.
    int dx = std::abs(x - gx), dz = std::abs(z - gz);
    return 10 * (dx + dz) - 6 * std::min(dx, dz);
}
}   // namespace

void NavGrid::Ensure(const MapData& m) {
    const size_t cells = static_cast<size_t>(Cells(m));
    if (gScore.size() != cells || stamp.size() != cells) {
        gScore.assign(cells, 0);
        parent.assign(cells, -1);
        stamp.assign(cells, 0);
        heapItems.assign(cells + 8, 0);
        heapKeys.assign(cells + 8, 0);
        region.assign(cells, 0);
        fill.assign(cells, 0);
        // The regions were just zeroed, so the remembered grid is emptied to force relabelling
        // below even if the walk data is unchanged.
        labelledWalk.clear();
        currentStamp = 0;
        heapCount = 0;
    }
    if (labelledWalk.size() != m.walkGrid.size() || labelledWalk != m.walkGrid) Label(m);
}

void NavGrid::Label(const MapData& m) {
    labelledWalk = m.walkGrid;
    std::fill(region.begin(), region.end(), 0);
    const int w = m.gridW, h = m.gridH;
    int next = 0;
    for (int start = 0; start < w * h; ++start) {
        // Region 0 means blocked or not yet reached; real labels start at 1.
        if (region[start] != 0 || !m.Walkable(start % w, start / w)) continue;
        // Diagonal moves need both side cells open, so four-way flooding finds the same regions.
        ++next;
        int head = 0, tail = 0;
        fill[tail++] = start;
        region[start] = next;
        while (head < tail) {
            int c = fill[head++];
            int x = c % w, z = c / w;
            const int nx[4] = {x - 1, x + 1, x, x};
            const int nz[4] = {z, z, z - 1, z + 1};
            for (int k = 0; k < 4; ++k) {
                if (!m.Walkable(nx[k], nz[k])) continue;
                int n = nx[k] + nz[k] * w;
                if (region[n] != 0) continue;
                // Marking a cell as it is queued, not when it is taken out, lets it enter once, so
                // the queue fits in one slot per cell.
                region[n] = next;
                fill[tail++] = n;
            }
        }
    }
}

// Unlike FindPath, this does not move a blocked cell to an open neighbour; either end being
// blocked gives false.
bool NavGrid::Connected(const MapData& m, GridCell a, GridCell b) {
    Ensure(m);
    if (!m.Walkable(a.x, a.z) || !m.Walkable(b.x, b.z)) return false;
    return region[a.x + a.z * m.gridW] == region[b.x + b.z * m.gridW];
}

// Sifts a hole up from the end until the parent key is no larger, then fills it. A push onto a
// full heap is dropped.
void NavGrid::Push(int item, int key) {
    const int capacity = static_cast<int>(heapItems.size());
    if (heapCount >= capacity) return;
    int i = heapCount++;
    while (i > 0) {
        int up = (i - 1) / 2;
        if (heapKeys[up] <= key) break;
        heapItems[i] = heapItems[up];
        heapKeys[i] = heapKeys[up];
        i = up;
    }
    heapItems[i] = item;
    heapKeys[i] = key;
}

// The heap must not be empty. The last entry is sifted down from the root, with the smaller child
// moving up at each level.
int NavGrid::Pop() {
    int top = heapItems[0];
    --heapCount;
    if (heapCount <= 0) {
        heapCount = std::max(heapCount, 0);
        return top;
    }
    int item = heapItems[heapCount], key = heapKeys[heapCount];
    int i = 0;
    for (;;) {
        int l = 2 * i + 1;
        if (l >= heapCount) break;
        int r = l + 1;
        int c = (r < heapCount && heapKeys[r] < heapKeys[l]) ? r : l;
        if (heapKeys[c] >= key) break;
        heapItems[i] = heapItems[c];
        heapKeys[i] = heapKeys[c];
        i = c;
    }
    heapItems[i] = item;
    heapKeys[i] = key;
    return top;
}

GridCell NavGrid::NearestOpen(const MapData& m, GridCell c) {
    if (m.Walkable(c.x, c.z)) return c;
    for (int r = 1; r <= SearchRadius; ++r)
        for (int dz = -r; dz <= r; ++dz)
            for (int dx = -r; dx <= r; ++dx) {
                // Skips the inside of the square, which smaller rings already covered. Rows are
                // scanned from the lowest z, so a corner cell can win over a straight neighbour.
                if (std::max(std::abs(dx), std::abs(dz)) != r) continue;
                if (m.Walkable(c.x + dx, c.z + dz)) return {c.x + dx, c.z + dz};
            }
    // With nothing open in range the blocked cell comes back unchanged, so callers must test the
    // result again.
    return c;
}

bool NavGrid::FindPath(const MapData& m, glm::vec3 from, glm::vec3 to, std::vector<glm::vec3>& path) {
    path.clear();
    Ensure(m);
    const int w = m.gridW;
    GridCell start = NearestOpen(m, m.CellOf(from));
    GridCell goal = NearestOpen(m, m.CellOf(to));
    if (!m.Walkable(start.x, start.z) || !m.Walkable(goal.x, goal.z)) return false;
    const int s = start.x + start.z * w, g = goal.x + goal.z * w;
    if (region[s] != region[g]) return false;   // no walk joins them: nothing to search
    ++searches;

    heapCount = 0;
    // A new stamp makes all scores from earlier searches stale at once, without clearing the
    // arrays.
    ++currentStamp;
    gScore[s] = 0;
    parent[s] = -1;
    stamp[s] = currentStamp;
    Push(s, 0);
    int expansions = 0;
    while (heapCount > 0) {
        int c = Pop();
        if (c == g) break;
        if (++expansions > MaxExpansions) break;
        const int cx = c % w, cz = c / w;
        for (int dz = -1; dz <= 1; ++dz)
            for (int dx = -1; dx <= 1; ++dx) {
                if (dx == 0 && dz == 0) continue;
                const int nx = cx + dx, nz = cz + dz;
                if (!m.Walkable(nx, nz)) continue;
                int cost = StraightCost;
                if (dx != 0 && dz != 0) {
                    // never across a blocked corner
                    if (!m.Walkable(nx, cz) || !m.Walkable(cx, nz)) continue;
                    cost = DiagonalCost;
                }
                const int n = nx + nz * w;
                const int tentative = gScore[c] + cost;
                // A cell is queued again when a cheaper way to it turns up. Its older entry stays
                // in the heap and, when popped, finds nothing left to improve.
                if (stamp[n] == currentStamp && gScore[n] <= tentative) continue;
                stamp[n] = currentStamp;
                gScore[n] = tentative;
                parent[n] = c;
                Push(n, tentative + Heuristic(nx, nz, goal.x, goal.z));
            }
    }
    // The goal is stamped when first reached, so a search stopped by the expansion limit can still
    // return a route, though perhaps not the shortest.
    if (stamp[g] != currentStamp) return false;

    // The start's parent of -1 ends the walk back. If start and goal share a cell, the path is
    // that single centre.
    for (int c = g; c >= 0; c = parent[c]) path.push_back(m.CellCenter(c % w, c / w));
    std::reverse(path.begin(), path.end());
    Smooth(m, path);
    return true;
}

void NavGrid::Smooth(const MapData& m, std::vector<glm::vec3>& path) {
    if (path.size() < 3) return;
    size_t anchor = 0, write = 0;
    for (size_t k = 2; k < path.size(); ++k) {
        if (Clear(m, path[anchor], path[k])) continue;
        // The last point still visible from the anchor is kept and becomes the new anchor. With
        // points 0 to 4, where only 0 to 3 is blocked, the result is 0, 2, 4. Writing in place
        // works because write never passes k - 1.
        path[++write] = path[k - 1];
        anchor = write;
    }
    path[++write] = path.back();
    path.resize(write + 1);
}

bool NavGrid::Clear(const MapData& m, glm::vec3 a, glm::vec3 b) {
    glm::vec3 d = b - a;
    float length = std::sqrt(d.x * d.x + d.z * d.z);
    // Samples lie at most half a cell apart: 2 m over 0.5 m cells gives n = 8 and seven inner
    // samples. The ends are not tested, and coinciding points count as clear.
    int n = static_cast<int>(std::ceil(length / (m.cellSize * 0.5f)));
    for (int i = 1; i < n; ++i) {
        glm::vec3 p = a + d * (static_cast<float>(i) / static_cast<float>(n));
        GridCell c = m.CellOf(p);
        if (!m.Walkable(c.x, c.z)) return false;
    }
    return true;
}

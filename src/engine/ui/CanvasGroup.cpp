/*
 * Combines the settings of the enabled groups from a node up to its root; with no group the
 * results are 1 and true.
 */
#include "engine/ui/CanvasGroup.h"

namespace {
// Walks the enabled groups from `node` up, stopping after one that ignores its parents.
template <typename F>
void ForGroups(const Node* node, F f) {
    for (const Node* n = node; n; n = n->Parent())
        for (size_t i = 0; i < n->ComponentCount(); ++i)
            if (auto* g = dynamic_cast<CanvasGroup*>(n->ComponentAt(i)); g && g->Enabled()) {
                // The group's own value counts before its `ignoreParentGroups` ends the walk.
                if (!f(*g) || g->ignoreParentGroups) return;
            }
}
}   // namespace

float CanvasGroup::AlphaOf(const Node* node) {
    float a = 1;
    // The comma expression returns true, so the walk goes on even at alpha 0.
    ForGroups(node, [&](CanvasGroup& g) { return a *= g.alpha, true; });
    return a;
}

bool CanvasGroup::RaycastsAllowed(const Node* node) {
    bool ok = true;
    // The assignment is also the result: the first false ends the walk.
    ForGroups(node, [&](CanvasGroup& g) { return ok = g.blocksRaycasts; });
    return ok;
}

bool CanvasGroup::InteractionAllowed(const Node* node) {
    bool ok = true;
    ForGroups(node, [&](CanvasGroup& g) { return ok = g.interactable; });
    return ok;
}

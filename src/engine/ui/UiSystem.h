#pragma once
// The UI pass: walks every enabled canvas (ascending sort order), lays it out, collects the
// geometry of its visible graphics into one draw list and hands it to the backend; and the
// pointer dispatch that feeds pointer events from engine/input to lobby controls.
//
// A node is skipped with its subtree when it is inactive; a graphic when it is disabled; a
// subtree whose group alpha is 0 draws nothing. Rect masks clip what lies under them.
#include <glm/vec2.hpp>
#include <memory>

#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiBackend.h"
#include "engine/ui/UiBatcher.h"

class Canvas;
class Graphic;

struct UiFrameStats {
    int canvases = 0;
    int graphics = 0;   ///< graphics that emitted geometry
    int drawCalls = 0;
    size_t vertices = 0, triangles = 0;
    uint64_t shapedTotal = 0;        ///< texts shaped since start
    uint64_t glyphsRasterized = 0;   ///< glyph bitmaps made since start
};

class UiSystem {
public:
    /// The backend that draws; the counting one until something else is set.
    static void SetBackend(std::unique_ptr<UiBackend> backend);
    static UiBackend& Backend();

    /// Builds the draw list of every enabled canvas for a w × h screen.
    static void Build(UiBatcher& batcher, int width, int height);
    /// Builds and submits the frame's UI.
    static void Render(int width, int height);
    static const UiFrameStats& Stats();
    static const UiDrawList& LastDrawList();

    /// The top-most pointer target under a screen point, or null.
    static Graphic* Raycast(glm::vec2 screen);
    /// Reads this frame's mouse and touches from Input and sends the pointer events.
    static void ProcessPointers();
    /// The state of a pointer (−1 mouse, or a finger id); null when it is not known.
    static const PointerEventData* Pointer(int id);
    /// Forgets every pointer (scene changes, tests).
    static void ResetPointers();
};

#pragma once
// Something drawn on a canvas: a colour, a pointer-hit flag and a mesh. Images, labels and
// custom graphics derive from it. A graphic draws only while it is enabled, its node is
// active and its canvas is enabled; group alphas above it multiply its alpha.
//
// A custom graphic overrides OnPopulateMesh and fills the vertex list in local units; the
// list is kept until SetVerticesDirty() or a change of the rectangle's size.
#include <functional>
#include <glm/vec4.hpp>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/UiBatcher.h"
#include "engine/ui/UiGeometry.h"
#include "engine/ui/VertexHelper.h"

class RectTransform;
class UiTexture;

/// What a graphic needs to draw itself this frame.
struct UiDrawContext {
    UiBatcher* batcher = nullptr;
    UiAffine toScreen;      ///< the graphic's local units → screen px
    float alpha = 1;        ///< product of the group alphas above
    float pixelScale = 1;   ///< screen px per local unit (x)
};

class Graphic : public Component {
public:
    RectTransform* Rect() const;
    /// Rebuild the vertex list before the next draw.
    void SetVerticesDirty() { meshDirty_ = true; }
    /// True when the screen point falls on this graphic (its rectangle, by default).
    virtual bool HitTest(glm::vec2 screen) const;

    /// Emits this frame's geometry (called by the UI pass).
    virtual void Draw(UiDrawContext& ctx);
    /// The colour the mesh is drawn with: colour × tint, alpha × `groupAlpha`.
    glm::vec4 DrawColor(float groupAlpha) const;

    glm::vec4 color{1};          ///< straight alpha
    glm::vec4 tint{1};           ///< multiplier owned by transitions (buttons); values above 1 brighten
    bool raycastTarget = true;   ///< can be hit by the pointer
    bool maskable = true;        ///< rect masks above clip it

protected:
    /// Fills `vh` in local units; the default is the plain rectangle.
    virtual void OnPopulateMesh(VertexHelper& vh, const UiRect& rect);
    /// The texture the mesh's uvs refer to; null draws plain colour.
    virtual const UiTexture* MainTexture() const { return nullptr; }
    /// Whether the vertex list changes only on SetVerticesDirty (kept between frames).
    virtual bool KeepsMesh() const { return true; }
    void EmitMesh(UiDrawContext& ctx, const VertexHelper& vh, const UiTexture* texture);

private:
    mutable Weak<RectTransform> rect_;
    VertexHelper mesh_;
    UiRect meshRect_{0, 0, -1, -1};
    bool meshDirty_ = true;
    std::vector<UiVertex> scratch_;
    std::vector<uint32_t> scratchIndices_;
};

/// A graphic whose mesh a callback fills (arcs, lines, plans).
class CustomGraphic final : public Graphic {
public:
    using Populate = std::function<void(VertexHelper& vh, const UiRect& rect)>;
    Populate populate;                    ///< call SetVerticesDirty after changing what it draws
    const UiTexture* texture = nullptr;   ///< optional; uvs refer to it

protected:
    void OnPopulateMesh(VertexHelper& vh, const UiRect& rect) override;
    const UiTexture* MainTexture() const override { return texture; }
};

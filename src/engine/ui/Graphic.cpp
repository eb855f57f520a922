/*
 * Draws a graphic in two stages: a mesh in local units, kept while nothing changes its shape, and
 * a per-frame pass that applies colour and transform before handing it to the batcher. Fades and
 * moves therefore need no rebuild.
 */
#include "engine/ui/Graphic.h"

#include "engine/ui/RectTransform.h"

RectTransform* Graphic::Rect() const {
    if (!rect_ && NodePtr()) rect_ = RectTransform::Of(NodePtr());
    return rect_.Get();
}

bool Graphic::HitTest(glm::vec2 screen) const {
    auto* r = Rect();
    return r && r->ContainsScreenPoint(screen);
}

// Alpha 0.8 under a group at 0.5 gives 0.4, with a tint of 1.
glm::vec4 Graphic::DrawColor(float groupAlpha) const {
    glm::vec4 c = color * tint;
    c.a *= groupAlpha;
    return c;
}

void Graphic::OnPopulateMesh(VertexHelper& vh, const UiRect& rect) {
    vh.AddRect(rect.Min(), rect.Max(), {0, 0}, {1, 1});
}

void Graphic::Draw(UiDrawContext& ctx) {
    auto* r = Rect();
    if (!r) return;
    UiRect rect = r->Rect();
    // The initial meshRect_ has a negative size and the dirty flag starts set, so the first draw
    // builds the mesh.
    if (!KeepsMesh() || meshDirty_ || rect != meshRect_) {
        mesh_.Clear();
        OnPopulateMesh(mesh_, rect);
        meshRect_ = rect;
        meshDirty_ = false;
    }
    EmitMesh(ctx, mesh_, MainTexture());
}

void Graphic::EmitMesh(UiDrawContext& ctx, const VertexHelper& vh, const UiTexture* texture) {
    if (vh.vertices.empty()) return;
    glm::vec4 c = DrawColor(ctx.alpha);
    if (c.a <= 0) return;
    scratch_.clear();
    // One output vertex per input, in order, so the mesh's indices still fit.
    for (auto& v : vh.vertices) {
        UiVertex& o = scratch_.emplace_back();
        o.pos = ctx.toScreen.Apply(v.position);
        o.uv = v.uv;
        o.color = PackColor(v.color * c);
    }
    ctx.batcher->AddMesh(texture ? UiFill::Sprite : UiFill::Solid, texture, scratch_, vh.indices);
}

void CustomGraphic::OnPopulateMesh(VertexHelper& vh, const UiRect& rect) {
    if (populate) populate(vh, rect);
}

/*
 * Tallies what each frame would draw and upload, with no GPU behind it. Submit resets the stats,
 * passes each command's textures through Sync, then counts draws, vertices and triangles. Texture
 * ids outlive the frame, so an unchanged texture adds no further upload until Release zeroes its
 * id.
 */
#include "engine/ui/UiBackend.h"

#include <unordered_set>

#include "engine/ui/UiBatcher.h"
#include "engine/ui/UiTexture.h"

namespace {
/// Keeps the books of a GPU backend without one: what would be drawn and uploaded.
class CountingUiBackend final : public UiBackend {
public:
    CountingUiBackend() {
        // Forgets a texture as it is destroyed; otherwise Release would write backendId through a
        // dangling pointer.
        UiTexture::onDestroy = [this](UiTexture& t) { known_.erase(&t); };
    }
    ~CountingUiBackend() override { Release(); }
    const char* Name() const override { return "counting"; }

    void Submit(const UiDrawList& list) override {
        last_ = {};
        for (const UiDrawCommand& c : list.commands) {
            for (const UiTexture* t : {c.sprite, c.glyphs})
                if (t) Sync(const_cast<UiTexture&>(*t));
            if (c.indexCount) ++last_.drawCalls;
        }
        last_.vertices = list.vertices.size();
        last_.triangles = list.Triangles();
    }

    void Release() override {
        for (UiTexture* t : known_) t->backendId = 0;
        known_.clear();
        if (UiTexture::onDestroy) UiTexture::onDestroy = nullptr;
    }

private:
    void Sync(UiTexture& t) {
        int x, y, w, h;
        t.DirtyRegion(x, y, w, h);
        // Id 0 marks a texture not yet uploaded: it counts at full size, whatever its dirty
        // region.
        if (t.backendId == 0) {
            t.backendId = ++nextId_;
            known_.insert(&t);
            x = y = 0, w = t.Width(), h = t.Height();
        } else if (w <= 0 || h <= 0) {
            return;
        }
        ++last_.textureUploads;
        last_.uploadedBytes += static_cast<size_t>(w) * h * t.BytesPerPixel();
        // Cleared so that a second command using this texture adds no second upload.
        t.ClearDirty();
    }

    std::unordered_set<UiTexture*> known_;
    uint32_t nextId_ = 0;
};
}   // namespace

std::unique_ptr<UiBackend> CreateCountingUiBackend() { return std::make_unique<CountingUiBackend>(); }

/*
 * Connects the UI to the application's frame loop: pointer events go out at the start of a frame,
 * the canvases are drawn in Render, and the counters of the latest build are reported as JSON. The
 * module itself holds just a draw call peak. Backend, batcher and pointers belong to the static
 * UiSystem, so constructing the module replaces that shared state and Shutdown puts it back.
 */
#include "engine/ui/UiModule.h"

#include <nlohmann/json.hpp>

#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/UiSystem.h"

namespace {
class UiModule final : public AppModule {
public:
    explicit UiModule(bool gpu) {
        std::unique_ptr<UiBackend> backend;
        if (gpu) backend = CreateGlUiBackend();
        // A null backend is passed on as it is; SetBackend swaps in the counting one.
        if (gpu && !backend) QB_WARN("Ui", "the GL UI backend did not start; the UI is laid out but not drawn");
        UiSystem::SetBackend(std::move(backend));
        UiSystem::ResetPointers();
    }
    const char* Name() const override { return "ui"; }
    void BeginFrame() override { UiSystem::ProcessPointers(); }
    void Render(const std::vector<Scene*>&) override {
        UiSystem::Render(Screen::width, Screen::height);
        const auto& s = UiSystem::Stats();
        peakDrawCalls_ = std::max(peakDrawCalls_, s.drawCalls);
    }
    void AddStats(nlohmann::json& stats) override {
        const auto& s = UiSystem::Stats();
        stats["ui"] = {{"backend", UiSystem::Backend().Name()},
                       {"draw_calls", s.drawCalls},
                       {"draw_calls_peak", peakDrawCalls_},
                       {"vertices", s.vertices},
                       {"triangles", s.triangles},
                       {"texts_shaped", s.shapedTotal},
                       {"glyphs_rasterized", s.glyphsRasterized},
                       {"glyph_pages", GlyphAtlas::Shared().PageCount()}};
    }
    void Shutdown() override {
        UiSystem::Backend().Release();
        // Passing null destroys the released backend and installs a counting one, so Backend() can
        // still be dereferenced afterwards.
        UiSystem::SetBackend(nullptr);
        UiSystem::ResetPointers();
    }

private:
    int peakDrawCalls_ = 0;
};
}   // namespace

std::unique_ptr<AppModule> CreateUiModule(bool gpu) { return std::make_unique<UiModule>(gpu); }

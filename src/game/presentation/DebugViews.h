#pragma once
// Developer overlays over a house. `--debug walk,sight,rooms,nav` shows the named views from the
// first frame; in a window F3 shows or hides them (all known views when none were named).
// Each view is one registered function that draws, every frame it is shown, lines and labels
// into a DebugCanvas from what the live scene holds; a system adds its own view with one call:
//     DebugViews::Register("nav", [](DebugCanvas& c) { ... });
// The overlay lives in the persistent scene and follows whichever house is active.
#include <functional>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"

class Canvas;
class Label;
class LineBatch;
class Material;
class MapRuntime;
class Scene;

/// What a view draws with. World space, metres, y up; drawn over everything.
class DebugCanvas {
public:
    struct Text {
        glm::vec3 at;
        std::string text;
        glm::vec4 color;
    };
    explicit DebugCanvas(LineBatch* lines = nullptr) : lines_(lines) {}

    void Line(glm::vec3 a, glm::vec3 b, glm::vec4 color, float width = 0.04f);
    /// A flat segment on the floor plan at height y (plan points are (x, z)).
    void PlanLine(glm::vec2 a, glm::vec2 b, glm::vec4 color, float width = 0.04f, float y = 0.05f);
    void Label(glm::vec3 at, std::string text, glm::vec4 color = {1, 1, 1, 1});

    const MapRuntime* map = nullptr;   ///< the active scene's house (never null while drawing)
    Scene* scene = nullptr;            ///< the active scene
    const std::vector<Text>& Texts() const { return texts_; }

private:
    LineBatch* lines_ = nullptr;
    std::vector<Text> texts_;
};

class DebugViews final : public Component {
public:
    using Draw = std::function<void(DebugCanvas&)>;
    DebugViews();
    ~DebugViews() override;

    /// Adds a view under `name` (replacing one of the same name).
    static void Register(std::string name, Draw draw);
    static std::vector<std::string> Known();
    /// Registers the built-in views and creates the overlay; reads --debug LIST. Called once
    /// at start-up. Unknown names are one warning each.
    static void Install();
    /// The views built in here: walk, sight, rooms and nav (the hostiles' paths); Install adds
    /// them too.
    static void RegisterBuiltIn();
    static DebugViews* Instance();
    /// Runs the view `name` into `canvas`; false when no such view is registered.
    static bool DrawView(const std::string& name, DebugCanvas& canvas);

    /// The views to draw, in order; empty hides the overlay.
    void Show(std::vector<std::string> names);
    const std::vector<std::string>& Shown() const { return shown; }

    int LateExecutionOrder() const override { return 500; }   // after the cameras
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void Hide();
    void Build();

    std::vector<std::string> shown;
    std::vector<std::string> requested;   // from --debug: what F3 brings back
    LineBatch* lines = nullptr;
    std::unique_ptr<Material> material;
    ::Canvas* canvas = nullptr;
    std::vector<::Label*> labels;
};

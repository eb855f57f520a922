// What the page (and the browser test driving it) can ask the running program, by name and not
// by position or text: where a UI node is on the screen, and how the game clock stands. The
// page wraps these as window.qb.rects(path) and window.qb.clock() (web/index.html).
#include <emscripten.h>
#include <emscripten/html5.h>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Device.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace {
/// "Pause/Resume" matches a node called Resume whose parent is called Pause: the path's names
/// are the node's and its ancestors', the last one the node's own.
bool EndsWithPath(const Node& node, std::string_view path) {
    const Node* at = &node;
    while (!path.empty()) {
        if (!at) return false;
        size_t cut = path.rfind('/');
        std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
        if (at->Name() != name) return false;
        path = cut == std::string_view::npos ? std::string_view() : path.substr(0, cut);
        at = at->Parent();
    }
    return true;
}

std::string PathOf(const Node& node) {
    std::string path = node.Name();
    for (const Node* up = node.Parent(); up; up = up->Parent()) path = up->Name() + "/" + path;
    return path;
}

std::string& Answer() {
    static std::string text;
    return text;
}
}   // namespace

extern "C" {

/// Every UI node shown now whose path ends with `path`, as a JSON array of
/// {"path", "x", "y", "w", "h", "alpha", "top"}: the rectangle in CSS pixels from the page's top
/// left (where a touch lands), alpha the product of its canvas groups' (0 while faded out), and
/// the path of the top-most pointer target at its centre (null if none): a node of its own
/// subtree when a touch there reaches it, another when something lies over it.
EMSCRIPTEN_KEEPALIVE const char* qb_ui_rects(const char* path) {
    nlohmann::json found = nlohmann::json::array();
    float dpr = static_cast<float>(emscripten_get_device_pixel_ratio());
    if (dpr <= 0) dpr = 1;
    float height = static_cast<float>(Screen::height);
    for (Scene* scene : SceneManager::Scenes()) {
        for (RectTransform* rect : scene->FindComponents<RectTransform>()) {
            const Node& node = rect->GetNode();
            if (!node.ActiveInHierarchy() || !rect->RootCanvas() || !EndsWithPath(node, path)) continue;
            UiRect r = rect->ScreenRect();   // device pixels, from the bottom left
            Graphic* top = UiSystem::Raycast(r.Center());
            found.push_back({{"path", PathOf(node)},
                             {"x", r.x / dpr},
                             {"y", (height - r.YMax()) / dpr},
                             {"w", r.width / dpr},
                             {"h", r.height / dpr},
                             {"alpha", CanvasGroup::AlphaOf(&node)},
                             {"top", top ? nlohmann::json(PathOf(top->GetNode())) : nlohmann::json()}});
        }
    }
    Answer() = found.dump();
    return Answer().c_str();
}

/// The clock: frames begun, game time (stops while the game is paused) and real time, seconds,
/// and the time scale.
EMSCRIPTEN_KEEPALIVE const char* qb_clock() {
    Answer() =
        nlohmann::json{
            {"frame", Time::frameCount}, {"time", Time::time}, {"real", Time::unscaledTime}, {"scale", Time::timeScale}}
            .dump();
    return Answer().c_str();
}
}

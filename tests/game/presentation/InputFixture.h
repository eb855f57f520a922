#pragma once
// The mission's input pair on a HUD canvas: the hub, registered as Game::Input, and the touch
// controls built under the canvas's root, with the sticks enabled. The canvas scales canvas
// units by 2 on a 1920 × 1080 screen, so distances in the tests are converted both ways.
// Device events are pushed the way the platform layer pushes them and read at the next Step.
#include "engine/core/Device.h"
#include "engine/input/Input.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/core/Game.h"
#include "game/presentation/HudButton.h"
#include "game/presentation/InputHub.h"
#include "game/presentation/TouchControls.h"
#include "game/presentation/Ui.h"
#include "support/TestSupport.h"

class InputFixture : public SceneFixture {
protected:
    static constexpr float kScale = 2;   ///< pixels per canvas unit

    InputFixture() {
        setenv("QB_CONFIG_DIR", data.Path().c_str(), 1);
        SettingsStore::Reload();
        Game::Reset();
        Screen::width = 1920, Screen::height = 1080;
        hub = scene.CreateNode("Bootstrap")->AddComponent<InputHub>();
        Game::Input = hub;
        Node* c = scene.CreateNode("Hud");
        c->AddComponent<RectTransform>();
        canvas = c->AddComponent<Canvas>();
        canvas->scaleFactor = kScale;
        root = Ui::Fill(Ui::Node(c, "Safe"));
        controls = c->AddComponent<TouchControls>();
        controls->root = root;
        controls->canvas = canvas;
        controls->Build(nullptr);
        controls->SetSticksEnabled(true);
    }
    ~InputFixture() override {
        scene.Clear();
        Game::Reset();
        Input::Reset();
        unsetenv("QB_CONFIG_DIR");
        SettingsStore::Reload();
    }

    /// A button of `size` canvas units at `pos` from the bottom-left, registered with the controls.
    HudButton* Button(glm::vec2 pos, glm::vec2 size) {
        auto& b = buttons.emplace_back(std::make_unique<HudButton>());
        b->rect = Ui::Place(Ui::Node(root, "Button"), {0, 0}, {0.5f, 0.5f}, pos, size);
        b->onPress = [p = b.get(), this] { pressed.push_back(p); };
        controls->Buttons.push_back(b.get());
        return b.get();
    }
    static glm::vec2 Px(glm::vec2 units) { return units * kScale; }
    void Touch(InputEvent::Type type, int id, glm::vec2 px) { Input::Push(InputEvent::TouchEvent(type, id, px)); }
    void Key(::Key k, bool down) { Input::Push(InputEvent::KeyEvent(k, down)); }

    TempDir data;
    InputHub* hub = nullptr;
    Canvas* canvas = nullptr;
    RectTransform* root = nullptr;
    TouchControls* controls = nullptr;
    std::vector<std::unique_ptr<HudButton>> buttons;
    std::vector<HudButton*> pressed;
};

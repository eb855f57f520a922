#pragma once
// A live scene with one canvas on a chosen screen, and small helpers to build UI nodes in it.
#include <string>

#include "engine/core/Device.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "support/TestSupport.h"

class UiFixture : public SceneFixture {
protected:
    UiFixture() {
        SetScreen(1920, 1080);
        UiSystem::ResetPointers();
        Node* n = scene.CreateNode("Canvas");
        root = n->AddComponent<RectTransform>();
        canvas = n->AddComponent<Canvas>();
    }
    ~UiFixture() override {
        UiSystem::ResetPointers();
        Screen::width = 1920, Screen::height = 1080, Screen::dpi = 96;
        Screen::safeArea = {0, 0, 1920, 1080};
    }
    static void SetScreen(int w, int h) {
        Screen::width = w, Screen::height = h;
        Screen::safeArea = {0, 0, static_cast<float>(w), static_cast<float>(h)};
    }
    /// A child rect: anchors, pivot, anchored position and size.
    RectTransform* Rect(RectTransform* parent, const std::string& name, glm::vec2 aMin, glm::vec2 aMax, glm::vec2 pivot,
                        glm::vec2 pos, glm::vec2 size) {
        Node* n = scene.CreateNode(name, parent ? parent->NodePtr() : nullptr);
        auto* r = n->AddComponent<RectTransform>();
        r->SetAnchors(aMin, aMax);
        r->SetPivot(pivot);
        r->SetAnchoredPosition(pos);
        r->SetSizeDelta(size);
        return r;
    }
    template <typename T>
    T* Add(RectTransform* r) {
        return r->GetNode().AddComponent<T>();
    }
    /// One frame of pointer input: events pushed, the frame begun, the pointers dispatched.
    void PointerFrame(std::initializer_list<InputEvent> events) {
        for (auto& e : events) Input::Push(e);
        Step();
        UiSystem::ProcessPointers();
    }
    static InputEvent Mouse(InputEvent::Type t, glm::vec2 p) {
        InputEvent e;
        e.type = t;
        e.position = p;
        e.button = 0;
        return e;
    }

    RectTransform* root = nullptr;
    Canvas* canvas = nullptr;
};

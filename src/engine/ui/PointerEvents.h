#pragma once
// Pointer events of the canvas, for lobby-style controls (mouse and touch alike). Each
// pointer (the mouse is id −1, touches use their finger id) hits the top-most graphic under
// it that is a pointer target: canvases by descending sort order, then the last drawn. The
// event goes to the first component on that node or above it that handles it.
//   enter / exit   the hovered object changed (touches enter on down and exit on up)
//   down / up      press and release; up goes to the object that got the down
//   click          release over the pressed object, unless a drag began
//   begin drag / drag / end drag   after moving kDragThreshold px from the press
//   scroll         mouse wheel steps over the object
#include <glm/vec2.hpp>

class Node;

struct PointerEventData {
    int pointerId = -1;      ///< −1 mouse, else the finger id
    glm::vec2 position{0};   ///< screen px
    glm::vec2 delta{0};      ///< px moved since the last frame
    glm::vec2 pressPosition{0};
    glm::vec2 scrollDelta{0};       ///< wheel steps (y up)
    Node* pointerEnter = nullptr;   ///< the hovered node's handler target
    Node* pointerPress = nullptr;   ///< the node that got the down
    Node* pointerDrag = nullptr;    ///< the node that gets the drags
    Node* hit = nullptr;            ///< the node of the top-most graphic under the pointer
    bool pressed = false;
    bool dragging = false;
    bool used = false;   ///< a handler may mark the event as consumed

    static constexpr float kDragThreshold = 10;   ///< px
};

class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& e) = 0;
};

// The lobby's frame: building, the shared widget builders, tab switching, the refresh cycle,
// the per-frame animations, the back key, the toast and the quit question. The tabs live in
// LobbyOps.cpp, LobbyLoadout.cpp and LobbyRecords.cpp.
#include "game/lobby/LobbyUi.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "game/core/Game.h"
#include "game/core/GameAssets.h"
#include "game/core/Settings.h"
#include "game/lobby/LobbyCamera.h"
#include "game/lobby/OperatorDisplay.h"
#include "game/presentation/AudioDirector.h"
#include "game/presentation/Fader.h"
#include "game/presentation/SoundId.h"
#include "game/presentation/Ui.h"
#include "game/progression/Catalog.h"
#include "game/progression/Loc.h"
#include "game/progression/Profile.h"

#ifndef QB_VERSION
// A fallback for builds that do not define the version themselves. The header prints it after a
// "v", here "v0.1".
#define QB_VERSION "0.1"
#endif

namespace {
/// Turns drags on the free screen into turns of the operator figure.
class LobbyDrag final : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    // The interface requires this method, but there is nothing to store, since OnDrag works from
    // the movement in each event.
    void OnBeginDrag(PointerEventData&) override {}
    void OnDrag(PointerEventData& e) override {
        // Pixels are converted to the 1080 high layout, so a drag over the same share of the
        // screen turns the figure equally at different resolutions. On a 2160 high screen, 20
        // pixels become 10 units and Spin receives 3.5. The lower limit of 1 avoids dividing by a
        // zero height.
        float dx = e.delta.x * 1080.0f / std::max(1.0f, static_cast<float>(Screen::height));
        if (display) display->Spin(dx * 0.35f);
    }
    void OnEndDrag(PointerEventData&) override {
        if (display) display->Release();
    }
    // Filled in by Build after the component is added. It may stay null, so both handlers that use
    // it test it first.
    OperatorDisplay* display = nullptr;
};

/// A horizontal shade drawn from opaque at one edge to clear at the other.
void Gradient(RectTransform* parent, const std::string& name, glm::vec4 color, bool fromRight, float width) {
    RectTransform* r = Ui::Node(parent, name);
    glm::vec2 anchor = fromRight ? glm::vec2(1, 0) : glm::vec2(0, 0);
    // The two anchors span the parent from bottom to top, so the height difference of 0 set below
    // means full height, while the width stays fixed and is measured from the chosen edge.
    r->SetAnchors(anchor, {anchor.x, 1});
    r->SetPivot({anchor.x, 0.5f});
    r->SetAnchoredPosition({0, 0});
    r->SetSizeDelta({width, 0});
    auto* g = r->GetNode().AddComponent<CustomGraphic>();
    // The shade covers part of the drag area, and without this it would swallow the drags meant
    // for the image behind it.
    g->raycastTarget = false;
    g->color = color;
    // fromRight is captured by value because this function is stored and can run after Gradient
    // has returned.
    g->populate = [fromRight](VertexHelper& vh, const UiRect& rect) {
        // a smooth ease: dense near the edge, thinning out towards the middle of the screen
        const int steps = 12;
        for (int i = 0; i < steps; ++i) {
            // The right side of one strip uses the same fraction as the left side of the next, so
            // neighbouring strips meet with equal alpha and no visible step.
            float u0 = static_cast<float>(i) / steps, u1 = static_cast<float>(i + 1) / steps;
            auto alphaAt = [&](float u) {
                float edge = fromRight ? u : 1 - u;   // 1 at the screen edge
                // The curve is flat at both ends. Half way across it gives 0.5, but at a quarter
                // from the clear end only about 0.16.
                return edge * edge * (3 - 2 * edge);
            };
            float x0 = rect.x + rect.width * u0, x1 = rect.x + rect.width * u1;
            // Indices count from the start of the whole mesh, so the number of vertices already
            // present has to be read before these four are added. The two triangles share the
            // diagonal from base to base + 2.
            uint32_t base = vh.CurrentVertCount();
            vh.AddVert({x0, rect.y}, {1, 1, 1, alphaAt(u0)});
            vh.AddVert({x1, rect.y}, {1, 1, 1, alphaAt(u1)});
            vh.AddVert({x1, rect.YMax()}, {1, 1, 1, alphaAt(u1)});
            vh.AddVert({x0, rect.YMax()}, {1, 1, 1, alphaAt(u0)});
            vh.AddTriangle(base, base + 1, base + 2);
            vh.AddTriangle(base, base + 2, base + 3);
        }
    };
}
}   // namespace

// ---------------------------------------------------------------------------------------------
// texts

std::string LobbyUi::N(int64_t v) {
    // The sign is set aside and put back at the end, so it does not count as a digit when the
    // commas are placed.
    std::string digits = std::to_string(v < 0 ? -v : v);
    std::string out;
    int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        out += digits[static_cast<size_t>(i)];
        // A comma follows a digit when the number of digits still to come is a multiple of three.
        // For 1234567 that is after the first digit, with six left, and the fourth, with three
        // left, giving "1,234,567". The last digit has zero left and is excluded by the second
        // test.
        if ((n - 1 - i) % 3 == 0 && i != n - 1) out += ',';
    }
    return v < 0 ? "-" + out : out;
}

// Pads to two digits but does not cut: 7 becomes "07" and 100 stays "100".
std::string LobbyUi::Two(int v) { return fmt::format("{:02d}", v); }

std::string LobbyUi::RankLine(int32_t rank) {
    return Loc::T("RANK ", "계급 ") + Two(rank) + "  ·  " + Catalog::RankTitle(rank);
}

float LobbyUi::XpProgress(int64_t xp) {
    int32_t rank = Catalog::RankForXp(xp);
    // The top rank has no next threshold to measure against, so the bar is shown full.
    if (rank >= Catalog::MaxRank) return 1;
    int64_t from = Catalog::XpForRank(rank), to = Catalog::XpForRank(rank + 1);
    // The share of the way from this rank's threshold to the next. With thresholds 1000 and 1500,
    // 1200 points give 0.4. The minimum of 1 keeps two equal thresholds from causing a division by
    // zero.
    float p = static_cast<float>(xp - from) / static_cast<float>(std::max<int64_t>(1, to - from));
    return std::clamp(p, 0.0f, 1.0f);
}

// Runs fast at first and slows towards the target. From 100 to 900 at t 0.5 the factor is 0.875,
// so 800 is shown. It counts down just as well when the target is lower.
int64_t LobbyUi::CountUp(int64_t from, int64_t to, float t) {
    // Returning the target itself ends the count on the exact value, with no rounding left over.
    // Update depends on this, as it would otherwise see a difference and start counting again.
    if (t >= 1) return to;
    float k = 1 - std::pow(1 - std::clamp(t, 0.0f, 1.0f), 3.0f);
    return from + static_cast<int64_t>(static_cast<double>(to - from) * k);
}

float LobbyUi::ToastAlpha(float left) {
    // left counts down from ToastSeconds. The second factor fades the toast in over the first
    // eighth of a second, and the first fades it out over the last third. With 0.1 seconds left
    // the fade-out factor is 0.3, and at both ends the result is 0.
    return std::clamp(3 * left, 0.0f, 1.0f) * std::clamp(8 * (ToastSeconds - left), 0.0f, 1.0f);
}

// ---------------------------------------------------------------------------------------------
// widget builders

Font* LobbyUi::Display() const { return a && a->fontDisplay ? a->fontDisplay : Font::ForRole(FontRole::Display); }
// A font from the asset record wins, and the font for the role fills in when the record or its
// entry is missing, so text can be built without assets.
Font* LobbyUi::Body() const { return a && a->fontBody ? a->fontBody : Font::ForRole(FontRole::Body); }
Font* LobbyUi::Mono() const { return a && a->fontMono ? a->fontMono : Font::ForRole(FontRole::Mono); }

RectTransform* LobbyUi::Box(RectTransform* parent, const std::string& name, glm::vec2 anchor, glm::vec2 pivot,
                            glm::vec2 pos, glm::vec2 size) {
    // Anchor and pivot are single points, so the size is fixed and does not stretch with the
    // parent. The y axis points up, which is why positions measured from a top edge are negative.
    return Ui::Place(Ui::Node(parent, name), anchor, pivot, pos, size);
}

TextLabel* LobbyUi::Label(RectTransform* parent, const std::string& name, Font* font, float size, glm::vec4 color,
                          TextAlign align, const std::string& text, glm::vec2 pos, glm::vec2 box) {
    TextLabel* l = Ui::Text(parent, name, font, size, color, align, text);
    Ui::Place(l->Rect(), {0, 1}, {0, 1}, pos, box);
    // The label follows the active language at the time it is built. A change of language reaches
    // it through the scene reload in ChooseLanguage.
    l->SetLanguage(Loc::Code());
    return l;
}

Image* LobbyUi::Fill(RectTransform* parent, const std::string& name, glm::vec4 color, glm::vec2 pos, glm::vec2 size) {
    Image* img = Ui::Img(parent, name, nullptr, color);
    Ui::Place(img->Rect(), {0, 1}, {0, 1}, pos, size);
    return img;
}

Image* LobbyUi::Icon(RectTransform* parent, const std::string& name, const Sprite* sprite, glm::vec4 color,
                     glm::vec2 anchor, glm::vec2 pos, glm::vec2 size) {
    Image* img = Ui::Img(parent, name, sprite, color);
    // The pivot is the centre, so pos is the middle of the icon. Callers that think in margins add
    // half the size, as in 26 + 21 for a 42 wide icon.
    Ui::Place(img->Rect(), anchor, {0.5f, 0.5f}, pos, size);
    img->preserveAspect = true;
    // The image is still returned when it is disabled, so callers can go on to colour it without a
    // test.
    if (!sprite) img->SetEnabled(false);   // no square where the asset record has no icon yet
    return img;
}

RectTransform* LobbyUi::Panel(const std::string& name, float height) {
    // Hangs from the top right of the safe area, starting at 150 to clear the header buttons,
    // which end at 116.
    RectTransform* panel = Box(safe, name, {1, 1}, {1, 1}, {-56, -150}, {800, height});
    auto* back = panel->GetNode().AddComponent<Image>();
    back->color = PanelColor;   // catches touches, so drags on the panel do not turn the operator
    Fill(panel, "Rule", Ui::Accent, {0, 0}, {84, 5});
    return panel;
}

void LobbyUi::PlayUi(SoundId id, float volume) {
    // Without an audio director the sound is skipped and the caller carries on.
    if (Game::Audio) Game::Audio->PlayUi(id, volume);
}

// Turns an image into a button. The guards and the tap sound live in the handler, so callers pass
// nothing but the action itself.
void LobbyUi::Press(Image* target, std::function<void()> action, bool quiet) {
    if (!target) return;
    // Set here so that callers can use fully clear images as touch areas.
    target->raycastTarget = true;
    auto* button = target->GetNode().AddComponent<Button>();
    button->targetGraphic = target;
    button->colors.normal = glm::vec4(1);
    button->colors.highlighted = glm::vec4(1.1f, 1.1f, 1.1f, 1);
    button->colors.pressed = glm::vec4(0.72f, 0.72f, 0.72f, 1);
    // Selected looks the same as normal, so a button does not stay tinted after it has been
    // tapped.
    button->colors.selected = glm::vec4(1);
    button->colors.disabled = glm::vec4(0.6f, 0.6f, 0.6f, 0.6f);
    button->colors.fadeDuration = 0.08f;
    button->onClick.Add([this, action = std::move(action), quiet] {
        // Taps during a screen fade are dropped, so an action cannot start twice or interrupt a
        // change of scene. Update applies the same test to the back key.
        if (Fader::Busy()) return;
        // The sound comes before the action, which may close the overlay or reload the scene.
        if (!quiet) PlayUi(SoundId::UiTap, 0.7f);
        if (action) action();
    });
}

// ---------------------------------------------------------------------------------------------
// building

void LobbyUi::Build(GameAssets* assets, OperatorDisplay* operatorDisplay, LobbyCamera* lobbyCamera) {
    // These three are stored first because the builders below read them. Each may be null, and the
    // code that uses them tests for that.
    a = assets;
    display = operatorDisplay;
    cam = lobbyCamera;
    catalog = MissionCatalog::Load();
    if (catalog && !catalog->missions.empty()) {
        // The saved index may point past the end of the current list, so it is limited to valid
        // positions. A saved 12 with 10 missions selects index 9.
        missionIndex = std::clamp(Settings::Mission(), 0, static_cast<int>(catalog->missions.size()) - 1);
        // This points into the catalogue's own list, so the list must not grow or be replaced
        // while mission is in use.
        mission = &catalog->missions[static_cast<size_t>(missionIndex)];
    } else {
        missionIndex = 0;
        mission = nullptr;
    }

    root = Ui::Node(&GetNode(), "Canvas");
    canvas = root->GetNode().AddComponent<Canvas>();
    canvas->sortingOrder = 10;
    canvas->scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    canvas->referenceResolution = {1920, 1080};
    // Matching the height keeps the layout 1080 units high on any screen, and wider screens get
    // more units across. The fixed vertical positions in the builders rely on this.
    canvas->matchWidthOrHeight = 1;

    // The first child lies behind the rest of the lobby, so it receives the drags that no panel or
    // button has caught. It is invisible but has to remain a touch target.
    Image* drag = Ui::Img(root, "Drag", nullptr, {0, 0, 0, 0});
    Ui::Fill(drag->Rect());
    drag->raycastTarget = true;
    drag->GetNode().AddComponent<LobbyDrag>()->display = display;

    // two shades keep the text readable over the scene: dense at the screen's edges
    Gradient(root, "ShadeRight", {0.005f, 0.008f, 0.012f, 0.9f}, true, 1250);
    Gradient(root, "ShadeLeft", {0.005f, 0.008f, 0.012f, 0.75f}, false, 620);

    safe = Ui::Node(root, "Safe");
    float sw = std::max(1.0f, static_cast<float>(Screen::width)),
          sh = std::max(1.0f, static_cast<float>(Screen::height));
    ScreenRect sa = Screen::safeArea;
    // An unreported safe area falls back to the full screen. Otherwise the fractions below would
    // collapse the whole interface to nothing.
    if (sa.width <= 0 || sa.height <= 0) sa = {0, 0, sw, sh};
    // Pixels become fractions of the screen. On a 2400 wide screen with a safe strip from 100 to
    // 2300, the anchors are about 0.042 and 0.958. The zero offsets that follow make the rectangle
    // match them exactly.
    safe->SetAnchors({sa.x / sw, sa.y / sh}, {(sa.x + sa.width) / sw, (sa.y + sa.height) / sh});
    safe->SetOffsetMin({0, 0});
    safe->SetOffsetMax({0, 0});

    // Order matters from here on, because later children are drawn over earlier ones: pages first,
    // then the overlays, the quit question and finally the toast.
    BuildHeader();
    BuildNav();
    // The page index has to equal the numeric value of its LobbyTab, because Open compares the two
    // directly.
    pages[0] = BuildOps();
    pages[1] = BuildLoadout();
    pages[2] = BuildStore();
    pages[3] = BuildRecords();
    BuildSettings();
    BuildLanguages();
    BuildHowTo();
    BuildLicenses();
    BuildQuit();
    BuildToast();

    // Subscribed after the widgets exist, since a change in the profile leads straight to Refresh,
    // which writes to them. The id is kept so that OnDestroy can unsubscribe.
    changedId = Profile::Changed.Add([this] { Refresh(); });

    // Snapping puts the camera at its place at once, with no move to it on entry.
    Open(LobbyTab::Ops, true);
    Refresh();

    ProfileData& p = Profile::Data();
    if (!p.howToSeen) {
        // The flag is saved before the page is opened, so quitting while it is showing does not
        // bring it back at the next start.
        p.howToSeen = true;
        Profile::Save();
        ShowHowTo(true);
    }
}

void LobbyUi::OnDestroy() {
    // The subscription holds this object's address, so leaving it in place would let a later
    // profile change call into a destroyed lobby.
    if (changedId) Profile::Changed.Remove(changedId);
    changedId = 0;
}

void LobbyUi::BuildHeader() {
    // The header fills the safe area, which lets its children hang from different corners,
    // including the version text at the bottom left.
    header = Ui::Fill(Ui::Node(safe, "Header"));
    TextLabel* logo =
        Label(header, "Logo", Display(), 58, Ui::Ink, TextAlign::TopLeft, "QUELLBROOK", {62, -36}, {700, 70});
    logo->SetCharacterSpacing(6);
    rankText = Label(header, "Rank", Mono(), 23, Ui::Dim, TextAlign::TopLeft, "", {66, -108}, {560, 34});
    Image* xpBack = Fill(header, "XpBack", Ui::Faint, {66, -146}, {300, 4});
    Image* xp = Ui::Img(xpBack->Rect(), "Fill", nullptr, Ui::Accent);
    Ui::Fill(xp->Rect());
    // The bar is resized by scaling, so the pivot has to be at its left edge for it to shrink
    // towards the start. A progress of 0.4 leaves 120 of the 300 units filled.
    xp->Rect()->SetPivot({0, 0.5f});
    xpFill = xp->Rect();

    // The counter is also a shortcut to the store. It ends 18 units short of the gear button on
    // its right, and the help button is placed 18 units from its left edge.
    RectTransform* credits = Box(header, "Credits", {1, 1}, {1, 1}, {-150, -40}, {340, 76});
    Image* creditsBack = credits->GetNode().AddComponent<Image>();
    creditsBack->color = Ghost;
    creditsIcon = Icon(credits, "Icon", a ? a->iconCredit : nullptr, Ui::Accent, {0, 0.5f}, {42, 0}, {40, 40});
    creditsText = Ui::Text(credits, "Value", Display(), 46, Ui::Ink, TextAlign::Right, "0");
    Ui::Place(creditsText->Rect(), {1, 0.5f}, {1, 0.5f}, {-58, 0}, {220, 70});
    TextLabel* plus = Ui::Text(credits, "Plus", Display(), 44, Ui::Accent, TextAlign::Center, "+");
    Ui::Place(plus->Rect(), {1, 0.5f}, {1, 0.5f}, {-14, 2}, {36, 70});
    Press(creditsBack, [this] { Open(LobbyTab::Store, false); });

    RectTransform* help = Box(header, "Help", {1, 1}, {1, 1}, {-508, -40}, {76, 76});
    Image* helpBack = help->GetNode().AddComponent<Image>();
    helpBack->color = Ghost;
    Icon(help, "Icon", a ? a->iconHelp : nullptr, Ui::Ink, {0.5f, 0.5f}, {0, 0}, {40, 40});
    if (!a || !a->iconHelp) Ui::Fill(Ui::Text(help, "Glyph", Display(), 44, Ui::Ink, TextAlign::Center, "?")->Rect());
    Press(helpBack, [this] { ShowHowTo(true); });

    RectTransform* gear = Box(header, "Settings", {1, 1}, {1, 1}, {-56, -40}, {76, 76});
    Image* gearBack = gear->GetNode().AddComponent<Image>();
    gearBack->color = Ghost;
    Icon(gear, "Icon", a ? a->iconGear : nullptr, Ui::Ink, {0.5f, 0.5f}, {0, 0}, {42, 42});
    Press(gearBack, [this] { ShowSettings(true); });

    TextLabel* version =
        Ui::Text(header, "Version", Mono(), 20, Ui::Faint, TextAlign::BottomLeft, std::string("v") + QB_VERSION);
    Ui::Place(version->Rect(), {0, 0}, {0, 0}, {66, 30}, {500, 30});
}

void LobbyUi::BuildNav() {
    // As the icon is a pointer to a member, an entry can name it before it is known whether there
    // is an asset record.
    struct Entry {
        LobbyTab tab;
        const char *en, *ko;
        Sprite* GameAssets::*icon;
    };
    const Entry entries[] = {
        {LobbyTab::Ops, "OPERATIONS", "작전", &GameAssets::iconOps},
        {LobbyTab::Loadout, "LOADOUT", "장비", &GameAssets::iconLoadout},
        {LobbyTab::Store, "STORE", "상점", &GameAssets::iconStore},
        {LobbyTab::Records, "RECORDS", "기록", &GameAssets::iconRecords},
    };
    const char* names[] = {"Ops", "Loadout", "Store", "Records"};
    // The count has to match both tables above, and names is read with the same index as entries.
    for (int i = 0; i < 4; ++i) {
        const Entry& e = entries[i];
        RectTransform* box =
            Box(safe, std::string("Nav") + names[i], {0, 1}, {0, 1}, {56, -250 - 96.0f * i}, {330, 84});
        NavItem item;
        item.tab = e.tab;
        item.back = box->GetNode().AddComponent<Image>();
        // Clear until Open tints it for the current tab, but still tappable across the full width
        // of the entry.
        item.back->color = {1, 1, 1, 0};
        item.rule = Ui::Img(box, "Rule", nullptr, Ui::Accent);
        Ui::Place(item.rule->Rect(), {0, 0.5f}, {0, 0.5f}, {0, 0}, {5, 52});
        item.icon = Icon(box, "Icon", a ? a->*(e.icon) : nullptr, Ui::Dim, {0, 0.5f}, {26 + 21, 0}, {42, 42});
        item.label = Ui::Text(box, "Label", Body(), 36, Ui::Dim, TextAlign::Left, Loc::T(e.en, e.ko));
        item.label->SetCharacterSpacing(2);
        item.label->SetLanguage(Loc::Code());
        Ui::Place(item.label->Rect(), {0, 0.5f}, {0, 0.5f}, {90, 0}, {230, 60});
        // The handler outlives the entries table, so it captures this copied value and not the
        // reference e.
        LobbyTab t = e.tab;
        Press(item.back, [this, t] { Open(t, false); });
        nav.push_back(item);
    }
}

void LobbyUi::BuildToast() {
    RectTransform* box = Box(safe, "Toast", {0.5f, 1}, {0.5f, 1}, {-120, -150}, {900, 70});
    Image* back = box->GetNode().AddComponent<Image>();
    back->color = {0.02f, 0.025f, 0.035f, 0.92f};
    back->raycastTarget = false;
    Ui::Place(Ui::Img(box, "Rule", nullptr, Ui::Accent)->Rect(), {0, 0.5f}, {0, 0.5f}, {0, 0}, {5, 70});
    toastText = Ui::Text(box, "Text", Body(), 30, Ui::Ink, TextAlign::Center, "");
    toastText->SetLanguage(Loc::Code());
    Ui::Fill(toastText->Rect());
    // The toast stays active and is hidden through its alpha, which Update sets each frame.
    // Blocking touches is switched off because an invisible toast would otherwise cover the area
    // under it.
    toastGroup = box->GetNode().AddComponent<CanvasGroup>();
    toastGroup->alpha = 0;
    toastGroup->blocksRaycasts = false;
    toastGroup->interactable = false;
}

void LobbyUi::BuildQuit() {
    quit = Ui::Fill(Ui::Node(safe, "Quit"));
    Image* shade = Ui::Img(quit, "Shade", nullptr, {0.004f, 0.006f, 0.01f, 0.8f});
    Ui::Fill(shade->Rect());
    // Unlike the shades made by Overlay, this one has no action. A tap beside the box is absorbed
    // and the question stays until it is answered or the back key closes it.
    shade->raycastTarget = true;   // blocks touches
    RectTransform* box = Box(quit, "Box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {700, 330});
    Image* back = box->GetNode().AddComponent<Image>();
    back->color = {0.03f, 0.036f, 0.048f, 0.98f};
    Fill(box, "Rule", Ui::Accent, {0, 0}, {84, 5});
    Label(box, "Question", Body(), 38, Ui::Ink, TextAlign::TopLeft, Loc::T("Leave Quellbrook?", "게임을 종료할까요?"),
          {44, -50}, {620, 60});

    RectTransform* leave = Box(box, "Leave", {0, 0}, {0, 0}, {44, 44}, {296, 90});
    Image* leaveBack = leave->GetNode().AddComponent<Image>();
    leaveBack->color = Ghost;
    TextLabel* leaveText = Ui::Text(leave, "Label", Body(), 32, Ui::Ink, TextAlign::Center, Loc::T("Quit", "종료"));
    Ui::Fill(leaveText->Rect());
    Press(leaveBack, [] { Device::Quit(); });

    RectTransform* stay = Box(box, "Stay", {1, 0}, {1, 0}, {-44, 44}, {296, 90});
    Image* stayBack = stay->GetNode().AddComponent<Image>();
    stayBack->color = Ui::Accent;
    TextLabel* stayText = Ui::Text(stay, "Label", Body(), 32, OnAccent, TextAlign::Center, Loc::T("Stay", "계속하기"));
    Ui::Fill(stayText->Rect());
    Press(stayBack, [this] { ShowQuit(false); });
    quit->GetNode().SetActive(false);
}

// ---------------------------------------------------------------------------------------------
// tabs, refresh, update

void LobbyUi::Open(LobbyTab t, bool snap) {
    // This has to read the old tab, so it comes before the assignment. Opening Loadout again while
    // it is open does not count as leaving it.
    if (tab == LobbyTab::Loadout && t != LobbyTab::Loadout && display) display->ShowEquipped();
    tab = t;
    for (int i = 0; i < 4; ++i)
        if (pages[static_cast<size_t>(i)]) pages[static_cast<size_t>(i)]->GetNode().SetActive(i == static_cast<int>(t));
    for (NavItem& n : nav) {
        bool open = n.tab == t;
        n.rule->GetNode().SetActive(open);
        n.back->color = open ? glm::vec4(1, 1, 1, 0.06f) : glm::vec4(1, 1, 1, 0);
        n.label->color = open ? Ui::Ink : Ui::Dim;
        n.icon->color = open ? Ui::Accent : Ui::Dim;
    }
    if (cam) {
        // Store and Records share the side view, and the two other tabs have a view of their own.
        LobbyShot shot = t == LobbyTab::Ops       ? LobbyShot::Home
                         : t == LobbyTab::Loadout ? LobbyShot::Loadout
                                                  : LobbyShot::Side;
        cam->Set(shot, snap);
    }
    // The kind chosen last is selected again, so the page comes back in the state it was left in.
    // This happens after the page has been made active.
    if (t == LobbyTab::Loadout) SelectKind(kind);
    Refresh();
}

void LobbyUi::Refresh() {
    // header is null until building has begun, and a refresh before that has nothing to write to.
    if (!header) return;
    ProfileData& p = Profile::Data();
    // A negative value means that no credits have been shown yet. The first refresh takes the
    // current amount as it is, so the counter does not run up from zero on entry.
    if (shownCredits < 0) {
        shownCredits = p.credits;
        creditsT = 1;
    } else if (p.credits != shownCredits && creditsT >= 1) {
        creditsFrom = shownCredits;
        creditsT = 0;
    }
    if (creditsText) creditsText->SetText(N(shownCredits));
    // Kept equal to what the label now says, so Update does not write the same text again.
    creditsDrawn = shownCredits;
    int32_t rank = Profile::Rank();
    rankText->SetText(RankLine(rank));
    xpFill->GetNode().SetLocalScale({XpProgress(p.xp), 1, 1});
    // The pages are refreshed whether or not they are visible, so a hidden tab is up to date when
    // it is opened.
    RefreshOps();
    RefreshLoadout();
    RefreshStore();
    RefreshRecords();
    RefreshSettings();
}

void LobbyUi::Update() {
    // Unscaled time keeps counters, toasts and timeouts running when game time is slowed or
    // stopped.
    float dt = Time::unscaledDeltaTime;
    if (!header) return;
    int64_t credits = Profile::Data().credits;
    if (creditsT < 1) {
        creditsT = std::min(1.0f, creditsT + dt / CountUpSeconds);
        // The start stays fixed while the target is read afresh, so credits earned during a count
        // bend its course and it still ends on the right amount.
        shownCredits = CountUp(creditsFrom, credits, creditsT);
        // The icon swells to 1.25 times its size half way through the count and is back to normal
        // when it ends.
        float s = 1 + 0.25f * std::sin(3.14159265f * creditsT);
        if (creditsIcon) creditsIcon->GetNode().SetLocalScale({s, s, 1});
    } else if (credits != shownCredits) {
        creditsFrom = shownCredits;
        creditsT = 0;
    }
    if (shownCredits != creditsDrawn) {   // the text only when the number moved: no garbage a frame
        creditsDrawn = shownCredits;
        creditsText->SetText(N(shownCredits));
    }

    if (confirmT > 0) {
        confirmT -= dt;
        // The timer is set to exactly 0, so the outer test fails from the next frame on and the
        // refresh happens once per timeout.
        if (confirmT <= 0) {
            confirmT = 0;
            Refresh();
        }
    }
    if (toastT > 0) toastT = std::max(0.0f, toastT - dt);
    toastGroup->alpha = ToastAlpha(toastT);

    if (Input::GetKeyDown(Key::Escape) && !Fader::Busy()) Back();
}

void LobbyUi::Toast(const std::string& message) {
    // A new message replaces the one on screen and restarts the full time. The alpha for a full
    // timer is 0, so the new text fades in from nothing.
    toastText->SetText(message);
    toastT = ToastSeconds;
    toastGroup->alpha = ToastAlpha(toastT);
}

void LobbyUi::Back() {
    // One press closes one thing, and the order follows what lies on top: licences and languages
    // are opened from the settings, so they are tested before them. With nothing open, a press on
    // another tab returns to operations, and a second one asks about quitting.
    if (LicensesOpen()) return ShowLicenses(false);
    if (LanguagesOpen()) return ShowLanguages(false);
    if (HowToOpen()) return ShowHowTo(false);
    if (SettingsOpen()) return ShowSettings(false);
    if (QuitOpen()) return ShowQuit(false);
    if (tab != LobbyTab::Ops) return Open(LobbyTab::Ops, false);
    ShowQuit(true);
}

void LobbyUi::ShowOverlay(RectTransform* overlay, bool show) {
    if (!overlay) return;
    Node& node = overlay->GetNode();
    node.SetActive(show);
    // Moves the overlay to the end of its parent's children, so it lies above one opened earlier.
    // Hiding needs no reordering.
    if (show && node.Parent()) {
        node.SetSiblingIndex(static_cast<int>(node.Parent()->ChildCount()) - 1);
        // the toast stays above everything
        if (toastGroup) toastGroup->GetNode().SetSiblingIndex(static_cast<int>(node.Parent()->ChildCount()) - 1);
    }
}

// The question has no text that depends on the profile or the settings, so no refresh follows.
void LobbyUi::ShowQuit(bool show) { ShowOverlay(quit, show); }

// The node's own active flag is the record of whether an overlay is open, so there is no second
// variable to keep in step. An overlay that has not been built counts as closed.
bool LobbyUi::SettingsOpen() const { return settings && settings->GetNode().ActiveSelf(); }
bool LobbyUi::LanguagesOpen() const { return languages && languages->GetNode().ActiveSelf(); }
bool LobbyUi::HowToOpen() const { return howTo && howTo->GetNode().ActiveSelf(); }
bool LobbyUi::LicensesOpen() const { return licenses && licenses->GetNode().ActiveSelf(); }
bool LobbyUi::QuitOpen() const { return quit && quit->GetNode().ActiveSelf(); }

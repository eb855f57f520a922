// Sample "ui": a HUD-like layout on the 1728 × 1080 canvas — rings filling radially, buttons
// that pulse when clicked, a scroll list under a mask and labels in eight scripts, one of
// them shrunk by FitWidth — and a lobby-style list with pointer-driven buttons.
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Device.h"
#include "engine/input/Input.h"
#include "engine/scene/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/SpriteAtlas.h"
#include "game/presentation/HudButton.h"
#include "game/presentation/Ui.h"
#include "sandbox/Sample.h"

namespace {
// Paints five sprites into one 512 atlas when constructed, for the ui scene to lay out. The scene
// builder sets the font fallbacks first, then creates the canvas, labels, buttons and scroll list,
// and hands the canvas, progress rings and HUD buttons to UiSampleDriver. From then on the
// driver's Update moves the ring fills, turns a press into a button call and follows changes of
// screen size, while the list rows react through their own Button components.
struct SampleSprites {
    SpriteAtlas atlas{512};
    Sprite *ring = nullptr, *ringThin = nullptr, *disc = nullptr, *softDisc = nullptr, *panel = nullptr;

    SampleSprites() {
        auto add = [&](const char* name, SpritePaint::ImageRgba& img, glm::vec4 border = {}) {
            return atlas.Add(name, img.width, img.height, img.pixels, border);
        };
        SpritePaint::ImageRgba r(128, 128), t(128, 128), d(128, 128), s(128, 128), p(48, 48);
        // Both rings end at radius 62, so the 10-pixel progress ring (52 to 62) lies over the
        // 3-pixel outline (59 to 62) with their outer edges in line.
        SpritePaint::Ring(r, 64, 64, 52, 62);
        SpritePaint::Ring(t, 64, 64, 59, 62);
        SpritePaint::Disc(d, 64, 64, 62);
        SpritePaint::SoftDisc(s, 64, 64, 64);
        SpritePaint::RoundRect(p, 0, 0, 48, 48, 14);
        ring = add("ring", r), ringThin = add("ringThin", t), disc = add("disc", d), softDisc = add("softDisc", s);
        // The 16-pixel border takes in the whole 14-pixel corner radius, so a sliced image
        // stretches only the straight parts and keeps the corners round.
        panel = add("panel", p, {16, 16, 16, 16});
    }
};
// Built on the first call and kept until the program ends, so the sprite pointers given to images
// outlive the scene and a second load of the sample reuses the same atlas.
SampleSprites& Sprites() {
    static SampleSprites s;
    return s;
}

/// Drives the sample: fills, pulses and the mouse or touch on the HUD buttons.
class UiSampleDriver final : public Component {
public:
    // Presses are handled before the buttons tick, so a pulse started in this frame is already
    // advanced by the Tick below.
    void Update() override {
        float dt = Time::unscaledDeltaTime;
        auto frame = static_cast<float>(Time::frameCount);
        // Counts frames, not seconds, so a given frame number shows the same fill at whatever
        // speed it runs. One turn takes 90 frames and each ring is 0.23 ahead of the one before:
        // at frame 45 the three stand at 0.5, 0.73 and 0.96.
        for (size_t i = 0; i < fills.size(); ++i)
            fills[i]->fillAmount = std::fmod(frame / 90.0f + 0.23f * static_cast<float>(i), 1.0f);
        // A point off the screen stands for "no press", as the button loop below runs either way.
        // There is one tap per frame: a touch that began replaces the mouse click, and of several
        // new touches the last one counts.
        glm::vec2 tap{-1, -1};
        if (Input::GetMouseButtonDown(0)) tap = Input::MousePosition();
        for (const Touch& t : Input::Touches())
            if (t.phase == TouchPhase::Began) tap = t.position;
        // Goes from the last button added to the first and stops at the first hit, so where two
        // overlap the later one takes the press and onPress runs for one button at most.
        for (auto it = buttons.rbegin(); it != buttons.rend(); ++it)
            if (it->enabled && it->Shown() && it->Contains(tap)) {
                it->pressPulse = 1;
                if (it->onPress) it->onPress();
                break;
            }
        for (auto& b : buttons) b.Tick(dt);
        // The stored size starts at 0 × 0, so the first Update with a real screen size sets the
        // scale; after that it is worked out again only when the width or height changes.
        if (hud && (Screen::width != scaledW || Screen::height != scaledH)) {
            scaledW = Screen::width, scaledH = Screen::height;
            hud->scaleFactor = Ui::ControlScale();
        }
    }

    std::vector<Image*> fills;
    // Held by value, so the builder's local HudButton can go out of scope once it has been pushed.
    std::vector<HudButton> buttons;
    Canvas* hud = nullptr;
    int scaledW = 0, scaledH = 0;
};

// Gives the display, body and mono fonts one shared list to turn to for glyphs they lack. The
// scene calls this before it makes its first label.
void UseFallbacks() {
    std::vector<Font*> fallbacks = {Font::ForScript(FontScript::Korean), Font::ForScript(FontScript::Japanese),
                                    Font::ForScript(FontScript::ChineseSimplified),
                                    Font::ForScript(FontScript::ChineseTraditional), Font::ForScript(FontScript::Thai)};
    for (auto role : {FontRole::Display, FontRole::Body, FontRole::Mono}) Font::ForRole(role)->SetFallbacks(fallbacks);
}
}   // namespace

QB_SAMPLE(ui) {
    UseFallbacks();
    auto& sp = Sprites();
    Font* display = Font::ForRole(FontRole::Display);
    Font* body = Font::ForRole(FontRole::Body);
    Font* mono = Font::ForRole(FontRole::Mono);

    Node* root = scene.CreateNode("UiSample");
    auto* driver = root->AddComponent<UiSampleDriver>();

    // The HUD canvas: 1728 × 1080 units scaled by the control scale.
    RectTransform* canvasRect = Ui::Node(root, "Hud");
    auto* hud = canvasRect->GetNode().AddComponent<Canvas>();
    hud->sortingOrder = 10;
    // Set here as well as in the driver, so the canvas has its scale before the first Update.
    hud->scaleFactor = Ui::ControlScale();
    driver->hud = hud;
    RectTransform* safe = Ui::Fill(Ui::Node(canvasRect, "Safe"));
    Ui::Fill(Ui::Img(safe, "Backdrop", nullptr, {0.05f, 0.06f, 0.08f, 1})->Rect());
    Ui::Place(Ui::Img(safe, "Glow", sp.softDisc, {0.25f, 0.35f, 0.55f, 0.35f})->Rect(), {0.5f, 0.5f}, {0.5f, 0.5f},
              {0, 0}, {1500, 1100});

    Label* title = Ui::Text(safe, "Title", display, 96, Ui::Ink, TextAlign::TopLeft, "QUELLBROOK");
    // Anchor and pivot are both the top-left corner and y points up, so the title starts 60 units
    // in and 40 down.
    Ui::Place(title->Rect(), {0, 1}, {0, 1}, {60, -40}, {900, 110});
    title->SetCharacterSpacing(6);
    Label* tag =
        Ui::Text(safe, "Tag", body, 30, Ui::Dim, TextAlign::TopLeft, "Close quarters. One house. <u>Every room.</u>");
    Ui::Place(tag->Rect(), {0, 1}, {0, 1}, {64, -150}, {900, 40});

    // Labels in every script the game ships; the last one is squeezed by FitWidth.
    struct Line {
        const char* lang;
        const char* text;
    };
    const Line lines[] = {
        {"en", "DEPLOY · HOUSE CLEAR"},       {"ko", "돌입 · 모든 방을 확보했습니다"},
        {"ja", "突入 · すべての部屋を確保"},  {"zh-Hans", "突入 · 所有房间已清理"},
        {"zh-Hant", "突入 · 所有房間已清理"}, {"th", "บุกเข้า · เคลียร์ทุกห้องแล้ว"},
        {"ru", "ШТУРМ · ДОМ ЗАЧИЩЕН"},        {"vi", "Đột nhập · Đã dọn sạch mọi phòng"},
    };
    // The count must match the entries of `lines`. Rows are 56 high and 62 apart, which leaves 6
    // units between them; the last is centred at -240 - 62 × 7 = -674.
    for (int i = 0; i < 8; ++i) {
        Label* l = Ui::Text(safe, std::string("Line") + lines[i].lang, body, 40, i == 0 ? Ui::Accent : Ui::Ink,
                            TextAlign::Left, lines[i].text);
        // The text alone does not tell the language: 突入 opens the Japanese line and both Chinese
        // ones, and Han characters can take a different form in each.
        l->SetLanguage(lines[i].lang);
        Ui::Place(l->Rect(), {0, 1}, {0, 0.5f}, {64, -240 - 62.0f * i}, {760, 56});
        Label* code =
            Ui::Text(safe, std::string("Code") + lines[i].lang, mono, 22, Ui::Faint, TextAlign::Right, lines[i].lang);
        // The pivot is on the right edge, so the codes end at x = 52, 12 units before the labels
        // start at 64.
        Ui::Place(code->Rect(), {0, 1}, {1, 0.5f}, {52, -240 - 62.0f * i}, {60, 30});
    }
    Label* squeezed =
        Ui::Text(safe, "Squeezed", body, 40, Ui::Clear, TextAlign::Left, "THIS LINE IS SHRUNK TO FIT ITS BOX");
    Ui::Place(squeezed->Rect(), {0, 1}, {0, 0.5f}, {64, -740}, {520, 56});
    Ui::Place(Ui::Img(safe, "SqueezeBox", nullptr, {1, 1, 1, 0.06f})->Rect(), {0, 1}, {0, 0.5f}, {64, -740}, {520, 56});
    Label* rich = Ui::Text(safe, "Rich", body, 34, Ui::Ink, TextAlign::Left, "NORMAL  <size=70%>×1.0</size>");
    Ui::Place(rich->Rect(), {0, 1}, {0, 0.5f}, {64, -810}, {520, 56});

    // Buttons with radial rings, bottom-right.
    struct Btn {
        const char* name;
        glm::vec2 pos;
        float size;
    };
    // Positions are button centres measured from the bottom-right corner. Reload, 124 wide and
    // centred 92 to the left, ends 30 units short of the screen area's right edge.
    const Btn btns[] = {{"Reload", {-92, 416}, 124}, {"Shout", {-300, 380}, 124}, {"Breach", {-190, 560}, 112}};
    for (const Btn& b : btns) {
        RectTransform* r = Ui::Place(Ui::Node(safe, b.name), {1, 0}, {0.5f, 0.5f}, b.pos, {b.size, b.size});
        Ui::Fill(Ui::Img(r, "Back", sp.disc, {0.02f, 0.03f, 0.04f, 0.38f})->Rect());
        Image* ring = Ui::Img(r, "Ring", sp.ringThin, Ui::Dim);
        Ui::Fill(ring->Rect());
        Image* progress = Ui::Img(r, "Progress", sp.ring, Ui::Accent);
        Ui::Fill(progress->Rect());
        progress->type = ImageType::Filled;
        progress->fillMethod = FillMethod::Radial360;
        progress->fillOrigin = FillOrigin::Top;
        Label* cap = Ui::Text(r, "Caption", mono, 20, Ui::Ink, TextAlign::Center, b.name);
        Ui::Fill(cap->Rect());
        // The position in this list sets the ring's phase in the driver's Update, which writes
        // fillAmount every frame.
        driver->fills.push_back(progress);
        HudButton hb;
        hb.rect = r, hb.ring = ring, hb.label = cap;
        // Captures the image pointer and not `hb`, which is a local that gets copied into the
        // driver's list. The ring is created with Ui::Dim itself, so the exact comparison matches
        // and the first press turns it to Ui::Accent.
        hb.onPress = [ring] { ring->color = ring->color == Ui::Dim ? Ui::Accent : Ui::Dim; };
        driver->buttons.push_back(hb);
    }
    // A slice-scaled panel and a horizontal bar.
    Image* panel = Ui::Img(safe, "Panel", sp.panel, {1, 1, 1, 0.08f});
    panel->type = ImageType::Sliced;
    Ui::Place(panel->Rect(), {0.5f, 0}, {0.5f, 0}, {0, 26}, {420, 120});
    Label* ammo = Ui::Text(panel->Rect(), "Ammo", display, 86, Ui::Ink, TextAlign::Right, "30");
    // Ammo ends 6 units left of the panel's centre and the reserve starts 6 units right of it, so
    // the gap between them stays 12 however many digits either one has.
    Ui::Place(ammo->Rect(), {0.5f, 0.5f}, {1, 0.5f}, {-6, 8}, {200, 100});
    Label* reserve = Ui::Text(panel->Rect(), "Reserve", mono, 26, Ui::Dim, TextAlign::Left, "/90");
    Ui::Place(reserve->Rect(), {0.5f, 0.5f}, {0, 0.5f}, {6, -12}, {120, 40});
    Image* health = Ui::Img(panel->Rect(), "Health", nullptr, Ui::Danger);
    Ui::Place(health->Rect(), {0.5f, 0}, {0.5f, 0}, {0, 8}, {380, 6});
    health->type = ImageType::Filled;
    health->fillMethod = FillMethod::Horizontal;
    // Shows 0.7 × 380 = 266 units of the bar. It is not in the driver's fills, so Update leaves it
    // alone.
    health->fillAmount = 0.7f;

    // A lobby-style scroll list under a mask, with buttons that react to the pointer.
    RectTransform* view = Ui::Place(Ui::Node(safe, "List"), {1, 1}, {1, 1}, {-60, -60}, {560, 400});
    Image* viewBack = view->GetNode().AddComponent<Image>();
    viewBack->color = {0.014f, 0.018f, 0.026f, 0.84f};
    view->GetNode().AddComponent<RectMask>();
    auto* scroll = view->GetNode().AddComponent<ScrollView>();
    scroll->horizontal = false;
    scroll->scrollSensitivity = 60;
    RectTransform* content = Ui::Node(view, "Content");
    // Anchored along the view's whole top edge with a width delta of 0, so the content is as wide
    // as the view; the top pivot keeps its upper edge in place and lets the height extend
    // downwards.
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({0.5f, 1});
    // Twenty rows of 72 plus the 12 above the first make 1452, of which the 400-high view shows a
    // part. The last row ends at 12 + 72 × 19 + 62 = 1442, leaving 10 below. The 20 here and in
    // the loop must change together.
    content->SetSizeDelta({0, 20 * 72.0f + 12});
    scroll->content = content;
    for (int i = 0; i < 20; ++i) {
        // A row is 536 wide, the view's 560 less 12 on each side, and 62 high in a step of 72, so
        // 10 units separate neighbours.
        RectTransform* row =
            Ui::Place(Ui::Node(content, "Row" + std::to_string(i)), {0, 1}, {0, 1}, {12, -12 - 72.0f * i}, {536, 62});
        Image* back = row->GetNode().AddComponent<Image>();
        back->color = {1, 1, 1, 0.045f};
        auto* button = row->GetNode().AddComponent<Button>();
        button->colors.highlighted = glm::vec4(1.1f, 1.1f, 1.1f, 1);
        button->colors.pressed = glm::vec4(0.72f, 0.72f, 0.72f, 1);
        button->colors.disabled = glm::vec4(0.6f, 0.6f, 0.6f, 0.6f);
        button->colors.fadeDuration = 0.08f;
        Label* l = Ui::Text(row, "Label", body, 28, Ui::Ink, TextAlign::Left, "OPERATION " + std::to_string(i + 1));
        Ui::Place(l->Rect(), {0, 0.5f}, {0, 0.5f}, {20, 0}, {400, 40});
        // The row's own alpha tells whether it is selected: 0.045 is below the 0.1 limit and turns
        // amber at 0.22, and the next click finds 0.22 and turns it back. Rows toggle
        // independently, so several can be amber at once.
        button->onClick.Add([back] {
            back->color = back->color.a < 0.1f ? glm::vec4(1, 0.74f, 0.26f, 0.22f) : glm::vec4(1, 1, 1, 0.045f);
        });
    }
    // A fading group over everything: a caption that fades in over the first frames.
    RectTransform* note = Ui::Place(Ui::Node(safe, "Note"), {1, 0}, {1, 0}, {-40, 28}, {900, 40});
    auto* group = note->GetNode().AddComponent<CanvasGroup>();
    group->alpha = 0.8f;
    Label* caption = Ui::Text(note, "Caption", mono, 22, Ui::Dim, TextAlign::BottomRight, "ui sample · 1728 × 1080");
    // Filling the 900 × 40 note lets the BottomRight alignment put the text in the note's corner,
    // 40 units in from the right and 28 up.
    Ui::Fill(caption->Rect());
}

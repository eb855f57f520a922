#pragma once
// The whole two-dimensional interface of the lobby, built in code in one call when the lobby
// starts: a header (product name, rank, experience bar, credit counter, help and settings), a
// navigation column of four tabs, one panel per tab on the right (operations, loadout, store,
// records), overlays (settings, language list, how to play, licences, the quit question) and
// a toast line. Behind all of it, dragging on free screen turns the operator figure.
//
// Every state-dependent widget is redrawn by Refresh, which runs after every change: profile
// saves, selections, tab switches and overlay toggles. The per-frame update runs the credit
// count-up, the purchase confirmation, the toast and the back key, all in unscaled time.
#include <array>
#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/Label.h"
#include "game/core/Round.h"
#include "game/progression/Catalog.h"
#include "game/progression/MissionCatalog.h"

struct GameAssets;
struct GunDef;
struct MissionRecord;
class OperatorDisplay;
class PlanGraphic;
class LobbyCamera;
class Canvas;
class CanvasGroup;
class Font;
class Image;
class RectTransform;
class ScrollView;
struct Sprite;
enum class SoundId : int32_t;
using TextLabel = ::Label;

enum class LobbyTab : int32_t { Ops = 0, Loadout = 1, Store = 2, Records = 3 };

class LobbyUi final : public Component {
public:
    struct NavItem {
        LobbyTab tab = LobbyTab::Ops;
        Image* rule = nullptr;   ///< accent bar at the left edge
        Image* back = nullptr;
        Image* icon = nullptr;
        TextLabel* label = nullptr;
    };
    struct MissionChip {
        int index = 0;
        Image* back = nullptr;
        Image* lockIcon = nullptr;
        TextLabel* label = nullptr;
    };
    struct ItemCard {
        const ItemDef* item = nullptr;
        Image* back = nullptr;
        Image* bar = nullptr;   ///< selection bar
        TextLabel* name = nullptr;
        TextLabel* status = nullptr;
        Image* statusIcon = nullptr;
    };
    /// One settings row: its value, its button, and what they show.
    struct Toggle {
        TextLabel* value = nullptr;
        Image* button = nullptr;
        std::function<std::string()> valueOf;
        std::function<bool()> on;
    };

    // colours besides the palette
    static constexpr glm::vec4 PanelColor{0.014f, 0.018f, 0.026f, 0.84f};
    static constexpr glm::vec4 CardColor{1, 1, 1, 0.045f};
    static constexpr glm::vec4 CardHot{1, 1, 1, 0.13f};
    static constexpr glm::vec4 OnAccent{0.05f, 0.05f, 0.06f, 1};
    static constexpr glm::vec4 Ghost{1, 1, 1, 0.08f};
    /// The kinds in the order of the loadout's kind buttons.
    static constexpr std::array<ItemKind, 5> KindOrder{ItemKind::Weapon, ItemKind::Muzzle, ItemKind::Outfit,
                                                       ItemKind::Finish, ItemKind::Laser};
    /// The privacy policy, opened in the device's browser.
    static constexpr const char* PrivacyUrl = "https://tarnwick.com/quellbrook/privacy";
    static constexpr float ToastSeconds = 2.6f;
    static constexpr float CountUpSeconds = 0.7f;
    static constexpr float ConfirmSeconds = 3;

    void Update() override;
    void OnDestroy() override;

    // ---- shell ----
    void Build(GameAssets* assets, OperatorDisplay* operatorDisplay, LobbyCamera* lobbyCamera);
    void Open(LobbyTab t, bool snap);
    void Refresh();
    /// One step back: the top overlay, else the operations tab, else the quit question.
    void Back();
    void Toast(const std::string& message);
    LobbyTab Tab() const { return tab; }
    bool Built() const { return header != nullptr; }

    // ---- operations ----
    bool Unlocked(int i) const;
    void SelectMission(int i);
    void SelectDaily();
    void ShowMission();
    static std::string DailyBonus(BonusGoal b);
    void Deploy();

    // ---- loadout and store ----
    void SelectKind(ItemKind k);
    void Select(const ItemDef* item, bool preview);
    void OnAction();
    void RefreshLoadout();
    static std::string GunStats(const GunDef& g);
    void ClaimFree();
    void ClaimAd();
    void RefreshStore();

    // ---- records, settings and help ----
    void RefreshRecords();
    void ShowSettings(bool show);
    void ShowLanguages(bool show);
    void ChooseLanguage(const std::string& code);
    void ShowHowTo(bool show);
    void ShowLicenses(bool show);
    void ShowQuit(bool show);
    bool SettingsOpen() const;
    bool LanguagesOpen() const;
    bool HowToOpen() const;
    bool LicensesOpen() const;
    bool QuitOpen() const;

    // ---- texts, also for tests ----
    /// Whole numbers with thousands separators, "#,0" in the invariant culture.
    static std::string N(int64_t v);
    /// A number with at least two digits ("OP 03", "RANK 07").
    static std::string Two(int v);
    /// "RANK 07  ·  OPERATOR".
    static std::string RankLine(int32_t rank);
    /// The share of the way to the next rank, 0..1; 1 from rank 50 on.
    static float XpProgress(int64_t xp);
    /// Width of each operation chip for `n` operations.
    static float ChipWidth(int n);
    /// "S  03:41": the best rating's letter and time of a record.
    static std::string BestLine(const MissionRecord& r);
    /// "71%", or "-" without a shot.
    static std::string Accuracy(int32_t shots, int32_t hits);
    /// Whole minutes as h:mm ("2:05").
    static std::string PlayTime(float seconds);
    /// The credit count-up at progress t (0..1) from `from` to `to`.
    static int64_t CountUp(int64_t from, int64_t to, float t);
    /// The toast's alpha with `left` seconds to go.
    static float ToastAlpha(float left);
    /// The settings row's label for the language.
    static std::string LanguageRowLabel();

    // ---- references ----
    GameAssets* a = nullptr;
    OperatorDisplay* display = nullptr;
    LobbyCamera* cam = nullptr;
    std::optional<MissionCatalog> catalog;
    Canvas* canvas = nullptr;
    RectTransform* root = nullptr;
    RectTransform* safe = nullptr;

    // ---- shell state ----
    std::vector<NavItem> nav;
    std::array<RectTransform*, 4> pages{};
    LobbyTab tab = LobbyTab::Ops;
    RectTransform* header = nullptr;
    TextLabel* rankText = nullptr;
    RectTransform* xpFill = nullptr;
    TextLabel* creditsText = nullptr;
    Image* creditsIcon = nullptr;
    int64_t shownCredits = -1;   ///< on screen; −1 until the first refresh
    int64_t creditsFrom = 0;
    float creditsT = 1;          ///< 0..1; 1 idle
    int64_t creditsDrawn = -1;   ///< the number the counter's text shows
    TextLabel* toastText = nullptr;
    CanvasGroup* toastGroup = nullptr;
    float toastT = 0;   ///< s left
    RectTransform* settings = nullptr;
    RectTransform* howTo = nullptr;
    RectTransform* languages = nullptr;
    RectTransform* licenses = nullptr;
    RectTransform* quit = nullptr;
    float confirmT = 0;   ///< s left of a purchase confirmation
    ItemKind kind = ItemKind::Weapon;

    // ---- operations ----
    const MissionInfo* mission = nullptr;
    int missionIndex = 0;
    bool dailyOn = false;
    std::vector<MissionChip> chips;
    Image* dailyBack = nullptr;
    Image* dailyLock = nullptr;
    TextLabel* dailyLabel = nullptr;
    TextLabel* soonLabel = nullptr;   ///< the placeholder's text; null when none fits
    TextLabel* opsName = nullptr;
    TextLabel* opsPlace = nullptr;
    TextLabel* opsIntel = nullptr;
    PlanGraphic* opsPlan = nullptr;   ///< the floor-plan preview
    std::array<Image*, 3> diffBacks{};
    std::array<TextLabel*, 3> diffLabels{};
    std::array<TextLabel*, 3> bestLabels{};
    Image* deployBack = nullptr;
    Image* deployLock = nullptr;
    TextLabel* deployLabel = nullptr;
    int deploys = 0;   ///< deployments started from this lobby

    // ---- loadout and store ----
    std::vector<ItemCard> cards;
    std::array<Image*, 5> kindBacks{};
    std::array<TextLabel*, 5> kindLabels{};
    RectTransform* grid = nullptr;
    const ItemDef* selected = nullptr;
    TextLabel* selName = nullptr;
    TextLabel* selNote = nullptr;
    Image* actionBack = nullptr;
    TextLabel* actionLabel = nullptr;
    Image* actionIcon = nullptr;
    RectTransform* freeButton = nullptr;
    Image* freeBack = nullptr;
    TextLabel* freeLabel = nullptr;
    RectTransform* adButton = nullptr;
    TextLabel* adNote = nullptr;
    Image* adBack = nullptr;
    TextLabel* adLabel = nullptr;
    Image* adIcon = nullptr;

    // ---- records, settings and help ----
    std::array<TextLabel*, 6> statValues{};
    TextLabel* recordsRank = nullptr;
    RectTransform* badgeGrid = nullptr;
    RectTransform* settingsBox = nullptr;
    std::vector<Toggle> toggles;
    std::vector<std::pair<std::string, Image*>> langBacks;   ///< code, background
    std::vector<TextLabel*> langNames;
    TextLabel* licenseText = nullptr;
    RectTransform* licenseContent = nullptr;
    ScrollView* licenseScroll = nullptr;

    // ---- widget builders shared by the tabs ----
    RectTransform* Box(RectTransform* parent, const std::string& name, glm::vec2 anchor, glm::vec2 pivot, glm::vec2 pos,
                       glm::vec2 size);
    TextLabel* Label(RectTransform* parent, const std::string& name, Font* font, float size, glm::vec4 color,
                     TextAlign align, const std::string& text, glm::vec2 pos, glm::vec2 box);
    Image* Fill(RectTransform* parent, const std::string& name, glm::vec4 color, glm::vec2 pos, glm::vec2 size);
    /// An icon image; hidden when the asset record has no such sprite.
    Image* Icon(RectTransform* parent, const std::string& name, const Sprite* sprite, glm::vec4 color, glm::vec2 anchor,
                glm::vec2 pos, glm::vec2 size);
    RectTransform* Panel(const std::string& name, float height);
    void Press(Image* target, std::function<void()> action, bool quiet = false);
    void PlayUi(SoundId id, float volume);

private:
    void BuildHeader();
    void BuildNav();
    RectTransform* BuildOps();
    RectTransform* BuildLoadout();
    RectTransform* BuildStore();
    RectTransform* BuildRecords();
    void BuildSettings();
    void BuildLanguages();
    void BuildHowTo();
    void BuildLicenses();
    void BuildQuit();
    void BuildToast();
    /// The shade and box every overlay has; returns the box.
    RectTransform* Overlay(const std::string& name, glm::vec2 size, float shadeAlpha, const std::string& title,
                           float titleWidth, std::function<void()> close, RectTransform*& rootOut);
    void AddToggle(RectTransform* box, int row, const std::string& label, std::function<bool()> on,
                   std::function<void()> flip);
    void AddRow(RectTransform* box, int row, const std::string& label, std::function<std::string()> value,
                std::function<bool()> on, std::function<void()> flip, float button);
    void RefreshOps();
    void RefreshSettings();
    void ShowOverlay(RectTransform* overlay, bool show);
    Font* Display() const;
    Font* Body() const;
    Font* Mono() const;

    uint64_t changedId = 0;
};

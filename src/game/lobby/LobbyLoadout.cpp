// The loadout and store tabs. The loadout lists the catalog's items by kind as cards; a tap
// previews the item on the lobby's operator, and one action button equips an owned item or
// buys a priced one after a second, confirming tap within 3 s. The store is the supply drop:
// a free daily supply and up to three extra supplies a day.
#include <algorithm>
#include <fmt/format.h>

#include "engine/scene/Scene.h"
#include "engine/ui/Image.h"
#include "game/core/GameAssets.h"
#include "game/lobby/LobbyUi.h"
#include "game/lobby/OperatorDisplay.h"
#include "game/presentation/SoundId.h"
#include "game/presentation/Ui.h"
#include "game/progression/Economy.h"
#include "game/progression/Loc.h"
#include "game/progression/Profile.h"

namespace {
// Unpacks 0xRRGGBB into 0..1 channels with full alpha: 0xFF8000 becomes about (1, 0.5, 0, 1).
glm::vec4 ColourOf(uint32_t rgb) {
    return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, 1};
}
/// Each channel (alpha too) a quarter of the way to white.
glm::vec4 Lighter(glm::vec4 c) { return c + (glm::vec4(1) - c) * 0.25f; }
/// A decimal in the device's number format; the game's number format is the invariant one.
std::string Decimal(float v, int places) { return fmt::format("{:.{}f}", v, places); }
}   // namespace

// Guns that fire several pellets show the count after the damage: 12 damage and 8 pellets read
// "12x8". Damage is rounded to a whole number and reload time to one decimal.
std::string LobbyUi::GunStats(const GunDef& g) {
    std::string damage = Decimal(g.damage, 0);
    if (g.pellets > 1) damage += "x" + std::to_string(g.pellets);
    return Loc::F("DMG {0}  ·  {1} RPM  ·  MAG {2}  ·  RELOAD {3}s",
                  "위력 {0}  ·  분당 {1}발  ·  탄창 {2}  ·  장전 {3}초", damage, g.Rpm(), g.mag, Decimal(g.reload, 1));
}

// Builds the fixed frame of the tab: kind buttons, an empty grid, the texts for the selected item
// and the action button. SelectKind fills the grid with cards and RefreshLoadout sets the texts
// and colours, which is why many labels start empty.
RectTransform* LobbyUi::BuildLoadout() {
    RectTransform* panel = Panel("Loadout", 860);
    const char* en[] = {"WEAPON", "SUPPRESSOR", "UNIFORM", "FINISH", "LASER"};
    const char* ko[] = {"총기", "소음기", "전투복", "총기 도색", "레이저"};
    // The captions come from the arrays above and the action from KindOrder, so the two must list
    // the kinds in the same order. Buttons are 136 wide at a step of 146; the fifth starts at 624
    // and ends at 760, level with the 720-wide blocks that start at 40.
    for (int i = 0; i < 5; ++i) {
        auto k = static_cast<size_t>(i);
        RectTransform* b = Box(panel, std::string("Kind") + en[i], {0, 1}, {0, 1}, {40 + 146.0f * i, -34}, {136, 62});
        kindBacks[k] = b->GetNode().AddComponent<Image>();
        kindBacks[k]->color = Ghost;
        kindLabels[k] = Ui::Text(b, "Label", Body(), 28, Ui::Ink, TextAlign::Center, Loc::T(en[i], ko[i]));
        kindLabels[k]->SetLanguage(Loc::Code());
        Ui::Fill(kindLabels[k]->Rect());
        // Copied into the handler by value, because the loop's variables are gone by the time of a
        // tap.
        ItemKind kindOf = KindOrder[k];
        Press(kindBacks[k], [this, kindOf] { SelectKind(kindOf); });
    }
    grid = Box(panel, "Grid", {0, 1}, {0, 1}, {40, -120}, {720, 540});
    selName = Label(panel, "SelName", Display(), 50, Ui::Ink, TextAlign::TopLeft, "", {40, -630}, {720, 60});
    selName->SetCharacterSpacing(3);
    selNote = Label(panel, "SelNote", Body(), 24, Ui::Dim, TextAlign::TopLeft, "", {42, -690}, {720, 34});
    RectTransform* action = Box(panel, "Action", {0, 1}, {0, 1}, {40, -740}, {720, 92});
    actionBack = action->GetNode().AddComponent<Image>();
    actionBack->color = Ui::Accent;
    Press(
        actionBack, [this] { OnAction(); }, true);
    actionIcon = Icon(action, "Icon", a ? a->iconCredit : nullptr, OnAccent, {0.5f, 0.5f}, {-150, 0}, {34, 34});
    actionLabel = Ui::Text(action, "Label", Display(), 40, OnAccent, TextAlign::Center, "");
    actionLabel->SetCharacterSpacing(4);
    actionLabel->SetLanguage(Loc::Code());
    Ui::Fill(actionLabel->Rect());
    return panel;
}

// Throws away the old cards, builds one per item of the kind and selects the equipped item. It
// sets `selected` directly instead of calling Select, so changing kind does not start a preview on
// the figure.
void LobbyUi::SelectKind(ItemKind k) {
    kind = k;
    confirmT = 0;
    for (ItemCard& c : cards) {
        // The card is the parent of its Back image, so removing that node takes the swatch, labels
        // and bar with it.
        Node* card = c.back->NodePtr()->Parent();
        card->SetActive(false);   // gone from this frame on, destroyed at its end
        GetScene().Destroy(card);
    }
    // Drops the entries along with the nodes, so RefreshLoadout can't touch widgets that are about
    // to be destroyed.
    cards.clear();
    // The cards, their tap handlers and `selected` all keep these item pointers, so the catalog's
    // entries must stay in place while the lobby is open.
    std::vector<const ItemDef*> items = Catalog::OfKind(k);
    for (size_t i = 0; i < items.size(); ++i) {
        const ItemDef* item = items[i];
        // Three to a row, filled from the left: item 4 is column 1, row 1, at (245, -172). Three
        // columns end at 490 + 230 = 720, the width of the grid, and three rows end at 504 of its
        // 540 height.
        int col = static_cast<int>(i % 3), row = static_cast<int>(i / 3);
        RectTransform* card = Box(grid, "Card" + item->id, {0, 1}, {0, 1}, {245.0f * col, -172.0f * row}, {230, 160});
        ItemCard c;
        c.item = item;
        c.back = Ui::Img(card, "Back", nullptr, CardColor);
        Ui::Fill(c.back->Rect());
        Press(c.back, [this, item] { Select(item, true); });
        RectTransform* swatch = Box(card, "Swatch", {0, 1}, {0, 1}, {14, -14}, {202, 66});
        switch (item->kind) {
        case ItemKind::Weapon:
        case ItemKind::Muzzle: {
            const Sprite* icon = nullptr;
            if (a && !a->gunIcons.empty()) {
                // Weapons look up their own icon and muzzles start from the first one. An index
                // outside the list, including a negative one, which turns into a huge size_t,
                // falls back to icon 0.
                int idx = item->kind == ItemKind::Weapon ? item->index : 0;
                icon = a->gunIcons[static_cast<size_t>(idx) < a->gunIcons.size() ? static_cast<size_t>(idx) : 0];
            }
            // Muzzle items above index 0 show the suppressor instead; index 0 keeps the gun icon
            // chosen above.
            if (item->kind == ItemKind::Muzzle && item->index > 0) icon = a ? a->iconSuppressor : nullptr;
            Icon(swatch, "Icon", icon, Ui::Ink, {0.5f, 0.5f}, {0, 0}, {198, 66});
            // Without a sprite a weapon shows its gun id minus the first four characters, so a gun
            // id must have at least four. A muzzle gets an empty text.
            if (!icon)
                Ui::Fill(Ui::Text(swatch, "Glyph", Mono(), 22, Ui::Faint, TextAlign::Center,
                                  item->kind == ItemKind::Weapon ? Catalog::Gun(item->id).id.substr(4) : "")
                             ->Rect());
            break;
        }
        case ItemKind::Laser: {
            glm::vec4 beam = item->laser;
            Image* glow = Ui::Img(swatch, "Glow", a ? a->softDisc : nullptr, {beam.r, beam.g, beam.b, 0.35f});
            Ui::Place(glow->Rect(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 60});
            // With no soft disc the glow has no faded edge, so its alpha drops from 0.35 to 0.12
            // to keep the block from overpowering the beam line.
            if (!a || !a->softDisc) glow->color.a = 0.12f;
            Image* bar = Ui::Img(swatch, "Beam", nullptr, Lighter(beam));
            Ui::Place(bar->Rect(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {186, 4});
            break;
        }
        case ItemKind::Outfit:
        case ItemKind::Finish: {
            std::vector<uint32_t> bands;
            if (item->kind == ItemKind::Outfit) {
                // Outfits show colours 0, 2, 3 and 4, skipping index 1. Each index is checked
                // against the list, so an outfit with fewer colours simply gets fewer bands.
                for (size_t b : {0u, 2u, 3u, 4u})
                    if (b < item->colors.size()) bands.push_back(item->colors[b]);
            } else {
                // Finishes show their first three colours, or as many as they have.
                bands.assign(item->colors.begin(), item->colors.begin() + std::min<size_t>(3, item->colors.size()));
            }
            // Bands share the swatch's 202 width: four are 50.5 wide each, three about 67.3. Each
            // is drawn half a unit wider so no gap shows between neighbours. An empty list skips
            // the division and draws nothing.
            float bw = bands.empty() ? 0 : 202.0f / static_cast<float>(bands.size());
            for (size_t b = 0; b < bands.size(); ++b)
                Fill(swatch, "Band" + std::to_string(b), ColourOf(bands[b]), {bw * static_cast<float>(b), 0},
                     {bw + 0.5f, 66});
            break;
        }
        }
        c.name = Label(card, "Name", Body(), 25, Ui::Ink, TextAlign::TopLeft, item->Name(), {16, -88}, {205, 34});
        // The price icon, the status text and the selection bar are created for every card;
        // RefreshLoadout decides which of them show and what they say.
        c.statusIcon =
            Icon(card, "StatusIcon", a ? a->iconCredit : nullptr, Ui::Accent, {0, 0}, {16 + 11, 14 + 11}, {22, 22});
        c.status = Ui::Text(card, "Status", Mono(), 21, Ui::Dim, TextAlign::BottomLeft, "");
        c.status->SetLanguage(Loc::Code());
        Ui::Place(c.status->Rect(), {0, 0}, {0, 0}, {44, 10}, {180, 30});
        c.bar = Ui::Img(card, "Bar", nullptr, Ui::Accent);
        Ui::Place(c.bar->Rect(), {0, 0}, {0, 0}, {0, 0}, {230, 4});
        cards.push_back(c);
    }
    // Must be the same object that Catalog::OfKind lists, since RefreshLoadout finds the selected
    // card by comparing addresses.
    selected = &Profile::EquippedItem(k);
    confirmT = 0;
    Refresh();
}

// Clearing the confirmation here means a first tap on BUY for one item can't count toward another.
// A null item is allowed and leaves the detail area blank.
void LobbyUi::Select(const ItemDef* item, bool preview) {
    selected = item;
    confirmT = 0;
    if (preview && item && display) display->Preview(*item);
    Refresh();
}

// Takes the first case that fits: an owned item is equipped, an affordable one is bought in two
// taps, and anything else leads to the store.
void LobbyUi::OnAction() {
    if (!selected) return;
    const ItemDef* item = selected;
    if (Profile::Owns(item->id)) {
        // The button stays tappable for the item already in use, so that tap is ignored here.
        if (Profile::Equipped(item->kind) == item->id) return;
        Economy::Equip(item);
        PlayUi(SoundId::UiConfirm, 0.8f);
        Toast(Loc::T("EQUIPPED  ", "장착  ") + item->Name());
        return;
    }
    if (Economy::CanAfford(item)) {
        // The first tap arms the purchase and changes the button's caption through Refresh; a tap
        // while the timer is still above zero buys.
        if (confirmT <= 0) {
            confirmT = ConfirmSeconds;
            PlayUi(SoundId::UiTap, 0.8f);
        } else {
            // Cleared before the purchase is tried, so whether or not it succeeds, the next one
            // needs two taps again.
            confirmT = 0;
            // Can still refuse. In that case no sound or toast follows and the refresh below puts
            // the price back on the button.
            if (Economy::Buy(item)) {
                PlayUi(SoundId::UiConfirm, 1);
                if (display) display->ShowEquipped();
                Toast(Loc::T("UNLOCKED  ", "획득  ") + item->Name());
            }
        }
        Refresh();
        return;
    }
    Open(LobbyTab::Store, false);
    Toast(Loc::T("Not enough credits.", "크레딧이 부족해요."));
}

// Repaints the tab from the profile, the selection and the confirmation timer without creating
// anything, so it can run after any change. The early return covers a call made before
// BuildLoadout.
void LobbyUi::RefreshLoadout() {
    if (!actionBack) return;
    for (size_t i = 0; i < 5; ++i) {
        bool on = KindOrder[i] == kind;
        kindBacks[i]->color = on ? Ui::Ink : Ghost;
        kindLabels[i]->color = on ? OnAccent : Ui::Ink;
    }
    const std::string& equipped = Profile::Equipped(kind);
    int64_t credits = Profile::Data().credits;
    for (ItemCard& c : cards) {
        bool sel = c.item == selected;
        bool owned = Profile::Owns(c.item->id);
        c.back->color = sel ? CardHot : CardColor;
        c.bar->GetNode().SetActive(sel);
        c.statusIcon->GetNode().SetActive(!owned);
        // Tested before `owned`, because an equipped item is normally owned as well and would
        // otherwise read OWNED.
        if (c.item->id == equipped) {
            c.status->SetText(Loc::T("EQUIPPED", "장착 중"));
            c.status->color = Ui::Clear;
        } else if (owned) {
            c.status->SetText(Loc::T("OWNED", "보유"));
            c.status->color = Ui::Dim;
        } else {
            c.status->SetText(N(c.item->price));
            // A price within reach is drawn bright and one out of reach faint.
            c.status->color = credits >= c.item->price ? Ui::Ink : Ui::Faint;
        }
        // The credit icon covers 16 to 38 from the left, so a price starts at 44 to clear it.
        // Owned items hide the icon and their text moves back to 16.
        c.status->Rect()->SetAnchoredPosition({owned ? 16.0f : 44.0f, 10});
    }
    // With nothing selected the name, note and button caption are blanked, and the code below can
    // rely on a valid item.
    if (!selected) {
        selName->SetText("");
        selNote->SetText("");
        actionLabel->SetText("");
        actionIcon->GetNode().SetActive(false);
        return;
    }
    const ItemDef& item = *selected;
    selName->SetText(item.Name());
    // Hidden first; just the two cases that show a price turn it back on.
    actionIcon->GetNode().SetActive(false);
    bool owned = Profile::Owns(item.id);
    // The leading spaces push the centred price to the right, away from the credit icon that sits
    // 150 left of centre.
    std::string price = "      " + N(item.price);
    if (owned && Profile::Equipped(item.kind) == item.id) {
        selNote->SetText(Loc::T("In use on every mission.", "모든 작전에서 사용 중이에요."));
        actionLabel->SetText(Loc::T("EQUIPPED", "장착 중"));
        actionBack->color = Ghost;
        actionLabel->color = Ui::Dim;
    } else if (owned) {
        selNote->SetText(Loc::T("Owned.", "보유 중이에요."));
        actionLabel->SetText(Loc::T("EQUIP", "장착"));
        actionBack->color = Ui::Accent;
        actionLabel->color = OnAccent;
    } else if (Economy::CanAfford(&item)) {
        selNote->SetText(Loc::T("Preview on. Buy to keep it.", "미리 보기 중이에요. 구매하면 계속 쓸 수 있어요."));
        // While the confirmation is armed the caption replaces the price and the icon stays
        // hidden.
        if (confirmT > 0) {
            actionLabel->SetText(Loc::T("TAP AGAIN TO BUY", "한 번 더 누르면 구매"));
            actionBack->color = Ui::Clear;
        } else {
            actionLabel->SetText(price);
            actionIcon->GetNode().SetActive(true);
            actionBack->color = Ui::Accent;
        }
        actionLabel->color = OnAccent;
        actionIcon->color = OnAccent;
    } else {
        selNote->SetText(Loc::T("Not enough credits yet. Missions and supply drops pay.",
                                "크레딧이 부족해요. 작전과 보급으로 모을 수 있어요."));
        actionLabel->SetText(price);
        actionIcon->GetNode().SetActive(true);
        actionBack->color = Ghost;
        actionLabel->color = Ui::Dim;
        actionIcon->color = Ui::Dim;
    }
    // Runs last on purpose: for muzzles and weapons it replaces the note chosen above, whatever
    // the ownership or price, while the button keeps its state.
    if (item.kind == ItemKind::Muzzle)
        selNote->SetText(item.id == "muzzle.suppressor" ? Loc::T("Shots heard a third as far  ·  10% less damage",
                                                                 "총소리가 3분의 1 거리까지만 들림  ·  위력 10% 감소")
                                                        : Loc::T("Full damage, but every shot carries.",
                                                                 "위력은 그대로, 총소리는 멀리 퍼집니다."));
    else if (item.kind == ItemKind::Weapon)
        selNote->SetText(GunStats(Catalog::Gun(item.id)));
}

// ---------------------------------------------------------------------------------------------
// store

RectTransform* LobbyUi::BuildStore() {
    // Builds two supply boxes side by side from one helper. The captions that depend on the day
    // are left to RefreshStore.
    RectTransform* panel = Panel("Store", 860);
    Label(panel, "SupplyHead", Mono(), 22, Ui::Dim, TextAlign::TopLeft,
          Loc::T("SUPPLY DROP  ·  RESETS DAILY", "보급  ·  매일 초기화"), {42, -30}, {720, 30});

    // Hands the new widgets back through reference parameters, so the same code can fill different
    // members. Boxes are 352 wide: the first runs from 40 to 392, the second from 408 to 760.
    auto supplyBox = [&](const std::string& name, float x, const Sprite* icon, const std::string& title,
                         TextLabel*& amount, Image*& back, TextLabel*& label, RectTransform*& button,
                         glm::vec4 buttonColor) {
        RectTransform* box = Box(panel, name, {0, 1}, {0, 1}, {x, -68}, {352, 150});
        box->GetNode().AddComponent<Image>()->color = CardColor;
        Icon(box, "Icon", icon, Ui::Accent, {0, 1}, {18 + 27, -18 - 27}, {54, 54});
        Label(box, "Title", Body(), 28, Ui::Ink, TextAlign::TopLeft, title, {86, -16}, {250, 36});
        amount = Label(box, "Amount", Mono(), 22, Ui::Dim, TextAlign::TopLeft, "", {86, -50}, {260, 30});
        button = Box(box, "Button", {0, 0}, {0, 0}, {16, 14}, {320, 52});
        back = button->GetNode().AddComponent<Image>();
        back->color = buttonColor;
        label = Ui::Text(button, "Label", Body(), 26, OnAccent, TextAlign::Center, "");
        label->SetLanguage(Loc::Code());
        Ui::Fill(label->Rect());
    };
    // A local is enough because this amount is written once, just below. The extra supply's note
    // is a member, since its count changes.
    TextLabel* freeAmount = nullptr;
    supplyBox("Free", 40, a ? a->iconCrate : nullptr, Loc::T("Daily supply", "일일 보급"), freeAmount, freeBack,
              freeLabel, freeButton, Ui::Accent);
    freeAmount->SetText("+" + N(Economy::DailyFreeCredits) + Loc::T(" credits", " 크레딧"));
    Press(
        freeBack, [this] { ClaimFree(); }, true);
    supplyBox("Extra", 408, a ? a->iconStar : nullptr, Loc::T("Extra supply", "추가 보급"), adNote, adBack, adLabel,
              adButton, Ui::Ink);
    adIcon = nullptr;
    Press(
        adBack, [this] { ClaimAd(); }, true);
    return panel;
}

// Sets both buttons from the day's state in Economy; returns early if the store has not been
// built.
void LobbyUi::RefreshStore() {
    if (!freeBack) return;
    if (Economy::DailyFreeReady()) {
        freeLabel->SetText(Loc::T("COLLECT", "받기"));
        freeLabel->color = OnAccent;
        freeBack->color = Ui::Accent;
    } else {
        freeLabel->SetText(Loc::T("Collected · back tomorrow", "받음 · 내일 다시"));
        freeLabel->color = Ui::Dim;
        freeBack->color = Ghost;
    }
    int left = Economy::DailyAdsLeft();
    // The bracket counts what is left, not what was taken: with two of three remaining it reads
    // (2/3).
    adNote->SetText("+" + N(Economy::DailyAdCredits) + "  (" + std::to_string(left) + "/" +
                    std::to_string(Economy::DailyAdClaims) + ")");
    // The button is greyed but can still be tapped; ClaimAd makes its own check.
    if (left <= 0) {
        adLabel->SetText(Loc::T("All collected today", "오늘은 모두 받았어요"));
        adLabel->color = Ui::Dim;
        adBack->color = Ghost;
    } else {
        adLabel->SetText(Loc::T("COLLECT, NO AD", "광고 없이 받기"));
        adLabel->color = OnAccent;
        adBack->color = Ui::Accent;
    }
}

// When the supply was already taken the claim returns false, and the tap passes without sound or
// toast.
void LobbyUi::ClaimFree() {
    if (Economy::ClaimDailyFree()) {
        PlayUi(SoundId::Secure, 0.8f);
        Toast("+" + N(Economy::DailyFreeCredits) + Loc::T(" credits", " 크레딧"));
    }
}

void LobbyUi::ClaimAd() {
    // The remaining count is tested first, so a claim is not even attempted once the day's
    // supplies are used up.
    if (Economy::DailyAdsLeft() > 0 && Economy::ClaimDailyAd()) {
        PlayUi(SoundId::Secure, 0.8f);
        Toast("+" + N(Economy::DailyAdCredits) + Loc::T(" credits", " 크레딧"));
    }
}

/*
 * Drives the game through a script of states in a child process and hands what it measured back to
 * the test as tab-separated lines. Run and English start RunChild under EXPECT_EXIT. RunChild
 * leaves a Checker and a step list in two globals, and Attach gives them to a Director in the
 * scene as it comes up. The Director acts and measures on a fixed frame rhythm and closes with a
 * "done" line. The parent turns the lines into Findings with Read, and BeyondEnglish sets a
 * language's overflows against those of the English run.
 */
#pragma once
// The lobby and the mission HUD built for real in one language, headless, in a child process
// each (one application per process): a script walks their screens and states, and at each
// step every single-line label is measured against its box with the real fonts, the way
// FitWidth fits it (down to 60 % of its designed size, then it overflows), and every glyph is
// checked for the face that drew it. The findings go to a file the parent reads.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/App.h"
#include "engine/render/Camera.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Font.h"
#include "engine/ui/FontFace.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "game/actors/PlayerController.h"
#include "game/core/Game.h"
#include "game/core/GameBootstrap.h"
#include "game/core/GameFlow.h"
#include "game/core/Round.h"
#include "game/lobby/LobbyUi.h"
#include "game/platform/GameMain.h"
#include "game/presentation/FitWidth.h"
#include "game/presentation/Hud.h"
#include "game/presentation/Ui.h"
#include "game/progression/Catalog.h"
#include "game/progression/Loc.h"
#include "game/progression/Profile.h"
#include "game/world/HouseBehaviours.h"
#include "game/world/MapRuntime.h"
#include "support/TestSupport.h"

namespace locrun {

/// The languages the game translates, and English, whose layout the others are held to.
inline const std::vector<std::string>& Languages() {
    // The codes double as file names: HasTable looks for each one but "en" as a table under
    // content/loc.
    static const std::vector<std::string> all = {"en", "ja", "zh-Hans", "zh-Hant", "es", "pt", "ru",
                                                 "tr", "id", "th",      "vi",      "de", "fr"};
    return all;
}

// The root's own name is left out, since the walk stops at a node without a parent. Siblings with
// the same name share one path, so findings and the English baseline treat them as one place.
inline std::string Path(const Node& n) {
    std::string p = n.Name();
    for (const Node* q = n.Parent(); q && q->Parent(); q = q->Parent()) p = q->Name() + "/" + p;
    return p;
}

/// The English key a shown text comes from: the longest table entry whose translation it
/// holds (shown texts are often a translation with a number or a name joined on).
inline std::string KeyOf(const std::string& text) {
    // Without a table the shown text is its own key, which is the case in English.
    const Loc::Table* table = Loc::CurrentTable();
    if (!table) return text;
    // Length counts in bytes and must grow strictly, so an empty translation never matches and the
    // first of two equally long ones stays. A translation holding a placeholder such as {0} is no
    // longer found once the number is filled in; then a shorter entry or the text itself is
    // returned.
    std::string best;
    size_t bestLen = 0;
    for (const auto& [en, tr] : *table)
        if (tr.size() > bestLen && text.find(tr) != std::string::npos) best = en, bestLen = tr.size();
    return best.empty() ? text : best;
}

inline bool Between(char32_t c, char32_t a, char32_t b) { return c >= a && c <= b; }
inline bool IsHan(char32_t c) {
    return Between(c, 0x4E00, 0x9FFF) || Between(c, 0x3400, 0x4DBF) || Between(c, 0xF900, 0xFAFF) ||
           Between(c, 0x20000, 0x2FFFF);
}
inline bool IsKana(char32_t c) { return Between(c, 0x3040, 0x30FF) || Between(c, 0x31F0, 0x31FF); }
inline bool IsHangul(char32_t c) { return Between(c, 0xAC00, 0xD7A3) || Between(c, 0x1100, 0x11FF); }
inline bool IsThai(char32_t c) { return Between(c, 0x0E00, 0x0E7F); }
// The second range is the half-width and full-width forms, so a full-width Latin letter or a
// half-width kana is judged by the punctuation rule in Glyphs and not as Latin or kana.
inline bool IsCjkPunct(char32_t c) { return Between(c, 0x3000, 0x303F) || Between(c, 0xFF00, 0xFFEF); }
/// Latin letters (with Vietnamese and Turkish marks) and Cyrillic: the game's own faces draw them.
inline bool IsOwnScript(char32_t c) {
    // Digits and ASCII punctuation lie outside these ranges, so Glyphs only checks that they do
    // not draw as a box.
    return Between(c, 'A', 'Z') || Between(c, 'a', 'z') || Between(c, 0x00C0, 0x024F) || Between(c, 0x1E00, 0x1EFF) ||
           Between(c, 0x0400, 0x04FF);
}

/// The faces of a font at every weight the game draws.
inline std::set<const FontFace*> FacesOf(Font* f) {
    std::set<const FontFace*> out;
    if (!f) return out;
    // Several weights may give the same face; the set keeps one of each. A weight without a font
    // or a face adds nothing.
    for (int w : {300, 400, 500, 600, 700, 800})
        if (Font* at = f->AtWeight(w); at && at->Face()) out.insert(at->Face());
    if (f->Face()) out.insert(f->Face());
    return out;
}

// Lives in the child and writes each finding as one line: the kind, a tab, then columns that Read
// takes apart by position. Changing the order of columns here means changing Read too.
struct Checker {
    std::string lang;
    std::ofstream out;
    std::set<std::string> seen;   // one line per finding
    std::set<const FontFace*> own, thai, korean;
    // Counts measurements, not distinct labels: a label measured in five steps, or probed with
    // five texts, adds five.
    int labels = 0;

    explicit Checker(const std::string& file) : out(file) {}

    std::set<const FontFace*> ja, sc, tc, anyCjk;

    // Must run before the first measurement. With the sets still empty, every letter of a checked
    // script would be reported as drawn by the wrong face.
    void Faces() {
        for (FontRole r : {FontRole::Display, FontRole::Body, FontRole::Mono}) {
            auto f = FacesOf(Font::ForRole(r));
            own.insert(f.begin(), f.end());
        }
        ja = FacesOf(Font::ForScript(FontScript::Japanese));
        sc = FacesOf(Font::ForScript(FontScript::ChineseSimplified));
        tc = FacesOf(Font::ForScript(FontScript::ChineseTraditional));
        thai = FacesOf(Font::ForScript(FontScript::Thai));
        korean = FacesOf(Font::ForScript(FontScript::Korean));
        // Korean faces count as CJK faces here, Thai ones do not.
        for (const auto* set : {&ja, &sc, &tc, &korean}) anyCjk.insert(set->begin(), set->end());
    }

    /// The faces Han characters must come from in a label of language `l`.
    const std::set<const FontFace*>& HanFaces(const std::string& l) const {
        // The three CJK languages and Korean are held to their own faces, because Han characters
        // share code points but are drawn differently. In a label of another language, say German,
        // any of the CJK faces will do.
        return l == "ja" ? ja : l == "zh-Hans" ? sc : l == "zh-Hant" ? tc : l == "ko" ? korean : anyCjk;
    }

    /// One line per finding; `once` names it across steps (the same label, text and fault).
    void Say(const std::string& kind, const std::string& line, const std::string& once) {
        // The step is not part of `once` as the callers build it, so a fault that lasts over
        // several steps is written only for the first step that showed it.
        if (seen.insert(kind + once).second) out << kind << '\t' << line << '\n';
    }

    /// The text on `l` (or `text` in its place), fitted as FitWidth fits it.
    void Measure(const std::string& step, Label& l, const std::string* text = nullptr) {
        RectTransform* r = l.Rect();
        FitWidth* fit = l.GetNode().GetComponent<FitWidth>();
        // Only single-line labels with a FitWidth are held to their box; the others return here,
        // uncounted and with their glyphs unchecked.
        if (!r || !fit || l.WordWrap()) return;
        std::string saved = l.Text();
        float savedSize = l.FontSize();
        bool autoSize = l.AutoSize();
        // Refers to the caller's text or to the saved copy, never to the label's own string, so it
        // stays valid while the text is swapped below.
        const std::string& shown = text ? *text : saved;
        if (shown.empty()) return;
        float width = r->Rect().width;
        if (width <= 0) return;
        ++labels;
        if (text) l.SetText(*text);
        // FitWidth may already have shrunk the label, so its recorded size comes first and the
        // current font size is used only when it holds none.
        float designed = fit->size > 0 ? fit->size : savedSize;
        float size = designed;
        // Auto-sizing is switched off for the measurement, or it could change the size being
        // measured. Such a label gets no further shrinking, so the message gives 100% of its
        // minimum size.
        if (autoSize) {   // sizes itself down to its minimum: it must fit there
            l.SetAutoSize(false);
            designed = size = l.MinSize();
        }
        l.SetFontSize(designed);
        float preferred = l.PreferredSize().x;
        // Text that needs 125 in a box of 100 at size 20 is set to 16 and fits. Text that needs
        // 200 would ask for size 10, but the floor holds it at 12, where it still needs about 120
        // and is about 20 over.
        if (!autoSize && preferred > width) {
            size = std::max(designed * 0.6f, designed * width / preferred);
            l.SetFontSize(size);
            preferred = l.PreferredSize().x;
        }
        float over = preferred - width;
        // Up to one unit over passes as rounding. The columns are step, path and overshoot for
        // Read to use, then the message, which begins at the language.
        if (over > 1.0f)
            Say("overflow",
                fmt::format("{}\t{}\t{:.1f}\t{}\t{}\t{}: \"{}\" (key \"{}\") needs {:.0f} in its {:.0f} box at "
                            "{:.0f}% of size {:.0f}: {:.0f} over",
                            step, Path(l.GetNode()), over, lang, step, Path(l.GetNode()), shown, KeyOf(shown),
                            preferred, width, 100 * size / designed, designed, over),
                Path(l.GetNode()) + shown);
        // Has to come before the label is restored, because it reads the layout of the text and
        // size just measured.
        Glyphs(step, l, shown);
        // The label goes back to the state it had, so measuring leaves no trace in later steps.
        l.SetAutoSize(autoSize);
        l.SetFontSize(savedSize);
        if (text) l.SetText(saved);
    }

    void Glyphs(const std::string& step, Label& l, const std::string& shown) {
        const TextLayout& layout = l.Layout();
        // A label that names its own language is judged by that one and not by the language of the
        // run.
        std::string script = l.Language().empty() ? lang : l.Language();
        const std::set<const FontFace*>& cjk = HanFaces(script);
        const std::u32string& chars = layout.Characters();
        for (const ShapedGlyph& g : layout.Glyphs()) {
            // The cluster is the index of the character a glyph came from; it ties the face that
            // drew the glyph to the script of the character.
            if (g.cluster >= chars.size()) continue;
            char32_t c = chars[g.cluster];
            // Control characters, spaces and the zero-width space show no ink, so the face behind
            // them does not matter.
            if (c <= 0x20 || c == 0xA0 || c == 0x200B) continue;
            std::string what;
            // Glyph 0 is a font's mark for a missing character. It is tested first, so a character
            // no face has is reported as a box and not as a wrong face. Each glyph gets at most
            // one fault. CJK punctuation may come from any CJK face or from the game's own.
            if (g.glyph == 0)
                what = "draws as a box";
            else if ((IsHan(c) || IsKana(c)) && !cjk.count(g.face))
                what = "is not drawn by the " + script + " CJK face";
            else if (IsCjkPunct(c) && !anyCjk.count(g.face) && !own.count(g.face))
                what = "is drawn by a foreign face";
            else if (IsThai(c) && !thai.count(g.face))
                what = "is not drawn by the Thai face";
            else if (IsHangul(c) && !korean.count(g.face))
                what = "is not drawn by the Korean face";
            else if (IsOwnScript(c) && !own.count(g.face))
                what = "is not drawn by the game's own face";
            if (what.empty()) continue;
            // The code point is part of the name, so a character repeated within one text is
            // reported once.
            Say("glyph",
                fmt::format("{}\t{}\t{}\tU+{:04X} in \"{}\" (key \"{}\") {}", lang, step, Path(l.GetNode()),
                            static_cast<uint32_t>(c), shown, KeyOf(shown), what),
                Path(l.GetNode()) + shown + std::to_string(static_cast<uint32_t>(c)));
        }
    }

    void All(const std::string& step, Scene& scene) {
        for (Label* l : scene.FindComponents<Label>())
            if (l->GetNode().ActiveInHierarchy()) Measure(step, *l);
    }

    /// The label at `path` (node names from the canvas down) with each text in turn.
    void Probe(const std::string& step, Scene& scene, const std::string& path, const std::vector<std::string>& texts,
               float spacing = -1) {
        // The path is compared with the end of each label's path, so "Toast/Text" finds the toast
        // under any canvas. The first match is used. Unlike All, this does not ask whether the
        // label is active, so a text can be tried while its label is hidden.
        for (Label* l : scene.FindComponents<Label>()) {
            std::string p = Path(l->GetNode());
            if (p.size() < path.size() || p.compare(p.size() - path.size(), path.size(), path) != 0) continue;
            float saved = l->CharacterSpacing();
            // A negative spacing leaves the label's own in place.
            if (spacing >= 0) l->SetCharacterSpacing(spacing);
            for (const std::string& t : texts) Measure(step, *l, &t);
            l->SetCharacterSpacing(saved);
            return;
        }
        // A renamed node would otherwise end its checks without a word; this line makes the test
        // fail instead.
        Say("missing", fmt::format("{}\t{}\tno label {}", lang, step, path), path);
    }
};

/// One script step: what to do, then (three frames later, once FitWidth has run) what to measure.
struct Step {
    // Goes into the findings to tell where a fault showed; several steps may share a name.
    std::string name;
    std::function<void(Scene&)> act;
    std::function<void(Checker&, Scene&)> measure;   ///< default: every active label
};

class Director final : public Component {
public:
    void Update() override {
        // The fonts are looked up on the first frame, ahead of the first measurement on frame 3.
        if (frame == 0) checker->Faces();
        // Pictures show the interface alone: the world is left undrawn, so a change to the
        // house, the figures or the lighting never moves them.
        if (pictureOnly)
            if (Camera* cam = Camera::Main()) cam->cullingMask = 0, cam->postProcessing = false;
        // Each step owns four frames: it acts on the first and measures on the last. Frame 13, for
        // example, is phase 1 of step 3, where nothing is done.
        size_t i = static_cast<size_t>(frame / 4);
        int phase = frame % 4;
        if (i < steps.size() && scene) {
            if (phase == 0 && steps[i].act) steps[i].act(*scene);
            if (phase == 3) {
                if (steps[i].measure)
                    steps[i].measure(*checker, *scene);
                else
                    checker->All(steps[i].name, *scene);
                // Flushed after each step, so a child that dies later still leaves the findings it
                // had.
                checker->out.flush();
            }
        }
        // Comes on the first frame after the last step. A file without this line tells the parent
        // that the script was cut short.
        if (i >= steps.size() && !done) {
            done = true;
            checker->out << "done\t" << checker->labels << '\n';
            checker->out.flush();
        }
        ++frame;
    }
    Checker* checker = nullptr;
    Scene* scene = nullptr;
    std::vector<Step> steps;
    int frame = 0;
    bool done = false;
    // Static, because RunChild sets it before a Director exists.
    static inline bool pictureOnly = false;
};

// The second argument of Loc::T is the Korean text, and Korean is not among the languages run
// here, so the English key is simply passed twice.
inline std::vector<std::string> T(std::initializer_list<const char*> en) {
    std::vector<std::string> out;
    for (const char* e : en) out.push_back(Loc::T(e, e));
    return out;
}

// The steps use the result without a null check. That holds because in the lobby run a Director is
// attached only to a scene where a LobbyUi was found.
inline LobbyUi* Lobby(Scene& s) { return s.FindComponent<LobbyUi>(); }

// The steps build on each other: each starts from the tab, overlay and credits the one before
// left, so moving or removing one changes what later ones measure.
inline std::vector<Step> LobbySteps() {
    std::vector<Step> s;
    s.push_back({"lobby ops", [](Scene& sc) { Lobby(sc)->ShowHowTo(false); }, {}});
    s.push_back({"lobby ops, locked operation", [](Scene& sc) { Lobby(sc)->SelectMission(2); }, {}});
    s.push_back({"lobby ops, daily op toast", [](Scene& sc) { Lobby(sc)->SelectDaily(); },
                 [](Checker& c, Scene& sc) {
                     // A measure function replaces the default, so All must be called here to keep
                     // the visible labels checked beside the probed toasts.
                     c.All("lobby ops, daily op toast", sc);
                     c.Probe("lobby toasts", sc, "Toast/Text",
                             {Loc::T("Not enough credits.", ""), Loc::T("EQUIPPED  ", "") + Catalog::Items()[0].Name(),
                              Loc::T("UNLOCKED  ", "") + Catalog::Items()[2].Name(), "+1,500" + Loc::T(" credits", ""),
                              Loc::F("Clear {0} first.", "", std::string("Meridian Offices"))});
                 }});
    // The kind is captured by value, because the step runs long after this loop has ended.
    for (ItemKind k : {ItemKind::Weapon, ItemKind::Muzzle, ItemKind::Outfit, ItemKind::Finish, ItemKind::Laser}) {
        s.push_back({"lobby loadout " + std::to_string(static_cast<int>(k)),
                     [k](Scene& sc) {
                         Lobby(sc)->SelectMission(0);
                         Lobby(sc)->Open(LobbyTab::Loadout, true);
                         Lobby(sc)->SelectKind(k);
                     },
                     {}});
    }
    // Has to stay ahead of the next step, which raises the credits to 100000.
    s.push_back({"lobby loadout, too dear",
                 [](Scene& sc) {
                     Lobby(sc)->SelectKind(ItemKind::Weapon);
                     Lobby(sc)->Select(Catalog::Item("gun.battle"), true);
                 },
                 {}});
    s.push_back({"lobby loadout, tap again to buy",
                 [](Scene& sc) {
                     Profile::Data().credits = 100000;
                     Lobby(sc)->Select(Catalog::Item("gun.smg"), true);
                     // Called once only, so the labels are measured in the state the first tap
                     // leaves.
                     Lobby(sc)->OnAction();
                 },
                 {}});
    s.push_back({"lobby store", [](Scene& sc) { Lobby(sc)->Open(LobbyTab::Store, true); }, {}});
    s.push_back({"lobby store, collected", [](Scene& sc) { Lobby(sc)->ClaimFree(); }, {}});
    s.push_back({"lobby records", [](Scene& sc) { Lobby(sc)->Open(LobbyTab::Records, true); }, {}});
    s.push_back({"lobby settings", [](Scene& sc) { Lobby(sc)->ShowSettings(true); }, {}});
    s.push_back({"lobby language list", [](Scene& sc) { Lobby(sc)->ShowLanguages(true); }, {}});
    s.push_back({"lobby how to play",
                 [](Scene& sc) {
                     // Closes the overlays the two steps before opened, so they do not stay active
                     // under this one.
                     Lobby(sc)->ShowLanguages(false);
                     Lobby(sc)->ShowSettings(false);
                     Lobby(sc)->ShowHowTo(true);
                 },
                 {}});
    s.push_back({"lobby quit",
                 [](Scene& sc) {
                     Lobby(sc)->ShowHowTo(false);
                     Lobby(sc)->ShowQuit(true);
                 },
                 {}});
    return s;
}

inline std::vector<Step> HudSteps() {
    std::vector<Step> s;
    s.push_back({"hud title", {}, {}});
    s.push_back({"hud gameplay",
                 [](Scene&) {
                     if (Game::Flow) Game::Flow->Deploy();
                 },
                 {}});
    // the deploy reveal takes 1.1 s; the hints and the card show in the first seconds
    for (int i = 0; i < 6; ++i) s.push_back({"hud deploying", {}, [](Checker&, Scene&) {}});
    // Deploy ran in step 1 on frame 4, and this step, number 8, measures on frame 35: 31 frames of
    // 0.05 s, or 1.55 s later, when the reveal is over.
    s.push_back({"hud gameplay", {}, [](Checker& c, Scene& sc) {
                     c.All("hud gameplay", sc);
                     c.Probe(
                         "hud round line", sc, "Gameplay/Round",
                         {Loc::T("HOSTAGE ", "") + "0:42", Loc::T("BACKUP ", "") + "0:42", Loc::T("POWER OUT", "")});
                     std::vector<std::string> callouts =
                         T({"POLICE!  GET DOWN!", "TRAP ON THE DOOR", "TRAP DISARMED", "TRAP DETONATED", "TRAP!",
                            "NOTHING IN VIEW", "SUSPECT SURRENDERING  ·  CUFF HIM"});
                     // Joins three parts into one line, a much longer callout than the single
                     // texts above.
                     callouts.push_back(Loc::T("TRAP ON THE DOOR", "") + "  ·  " + Loc::F("{0} HOSTILES", "", 3) +
                                        "  ·  " + Loc::F("{0} HOSTAGES", "", 2));
                     // Both endings are tried with every room of the map, since a long room name
                     // can overflow where the fixed texts fit.
                     if (Game::Map)
                         for (const RoomInfo& room : Game::Map->rooms)
                             for (const char* tail : {"  CLEAR", "  COMPROMISED"})
                                 callouts.push_back(Loc::Room(room) + Loc::T(tail, ""));
                     c.Probe("hud callouts", sc, "Callout/Text", callouts);
                     // The titles are measured with a letter spacing of 14, which widens them; the
                     // lines below them keep their label's own spacing.
                     c.Probe("hud banners", sc, "Banner/Title",
                             T({"HOUSE CLEAR", "SUSPECT ARRESTED", "EXCESSIVE FORCE", "HOSTAGE SECURED",
                                "HOSTAGE KILLED", "POWER CUT", "POWER BACK", "REINFORCEMENTS", "BACK IN THE FIGHT"}),
                             14);
                     c.Probe("hud banner lines", sc, "Banner/Sub",
                             T({"He had already surrendered.", "Check your fire.", "The clock ran out.",
                                "Weapon light only.", "More hostiles are coming in."}));
                 }});
    s.push_back({"hud pause",
                 [](Scene&) {
                     if (Game::Flow) Game::Flow->SetPaused(true);
                 },
                 {}});
    s.push_back({"hud revive offer",
                 [](Scene&) {
                     // The pause from the step before is lifted first, so the hit falls in running
                     // play.
                     if (Game::Flow) Game::Flow->SetPaused(false);
                     HitInfo hit;
                     hit.damage = 500;
                     if (Game::Player) Game::Player->TakeHit(hit);
                 },
                 {}});
    s.push_back({"hud debrief",
                 [](Scene&) {
                     if (Game::Flow) Game::Flow->GiveUp();
                 },
                 [](Checker&, Scene&) {}});
    // An empty function measures nothing, while {} would measure every active label. These twelve
    // steps let 2.4 s pass before the debrief is measured.
    for (int i = 0; i < 12; ++i) s.push_back({"hud debrief", {}, [](Checker&, Scene&) {}});
    s.push_back({"hud debrief", {}, {}});
    return s;
}

/// The picture of the operations tab: the lobby as it opens, settled.
inline std::vector<Step> LobbyPicture() {
    // Seven steps that only let time pass; the first also closes the how-to overlay, and the last
    // gets the default measurement back.
    std::vector<Step> s(7, Step{"lobby ops picture", {}, [](Checker&, Scene&) {}});
    s[0].act = [](Scene& sc) { Lobby(sc)->ShowHowTo(false); };
    s.back().measure = {};
    return s;
}

/// The picture of the mission HUD: deployed, with the mission card typing its briefing, a
/// low magazine, hurt, one throwable kind used up and a callout.
inline std::vector<Step> HudPicture() {
    std::vector<Step> s(10, Step{"hud picture", {}, [](Checker&, Scene&) {}});
    s[0].act = [](Scene&) {
        if (Game::Flow) Game::Flow->Deploy();
    };
    // By step 8 the game has run 1.6 s since Deploy. The measurement falls in step 9, seven frames
    // later, so the HUD has had time to take up the new values.
    s[8].act = [](Scene&) {
        PlayerController* op = Game::Player;
        if (!op || !Game::Hud) return;
        op->Mag = 8;
        op->Health = 34;
        op->throwables = {2, 0, 1};
        Game::Hud->Callout(Loc::T("POLICE!  GET DOWN!", ""), Ui::Ink);
    };
    s.back().measure = {};
    return s;
}

// Hands the checker and the script from RunChild to Attach, which is called from engine callbacks
// that have no place for them. Both point at statics in RunChild, so they stay valid until the
// process ends.
inline Checker* current = nullptr;
inline std::vector<Step>* currentSteps = nullptr;

inline void Attach(Scene& scene) {
    Node* n = scene.CreateNode("LocDirector");
    auto* d = n->AddComponent<Director>();
    d->checker = current;
    d->scene = &scene;
    // The Director takes its own copy of the steps but shares the one checker.
    d->steps = *currentSteps;
}

/// In the child: the game from its own start-up in `lang`, walked through `steps`; findings to `file`.
[[noreturn]] inline void RunChild(const std::string& what, const std::string& lang, const std::string& file,
                                  const std::string& home, const std::string& shot = {}) {
    // Both folders must be set before the settings are reloaded and the profile forgotten, so the
    // child works from an empty temporary home and not from what the parent had loaded.
    setenv("QB_CONFIG_DIR", (home + "/config").c_str(), 1);
    setenv("QB_DATA_DIR", (home + "/data").c_str(), 1);
    SettingsStore::Reload();
    Profile::Forget();
    // A fixed day keeps whatever depends on the date, such as the daily operation, the same in
    // every run.
    Profile::todaySource = [] { return LocalDate{2026, 12, 24}; };
    Loc::Use(lang);
    static Checker checker(file);
    checker.lang = lang;
    current = &checker;
    static std::vector<Step> steps;
    if (shot.empty())
        steps = what == "lobby" ? LobbySteps() : HudSteps();
    else
        steps = what == "lobby" ? LobbyPicture() : HudPicture();
    Director::pictureOnly = !shot.empty();
    currentSteps = &steps;
    // Seven steps fill frames 0 to 27 and the "done" line is written on frame 28, so 7 * 4 + 2 =
    // 30 frames reach it with one to spare.
    int frames = static_cast<int>(steps.size()) * 4 + 2;
    AppConfig config = GameMain::Config();
    // The fixed time step and seed make runs repeatable, and the frame sums in the scripts rely on
    // the 0.05 s.
    std::vector<std::string> words{"quellbrook", "--headless", "--frames", std::to_string(frames),
                                   "--fixed-dt", "0.05",       "--seed",   "7",
                                   "-qblang",    lang};
    if (what == "lobby") {
        setenv("QB_HOUSE_DIR", (home + "/no-houses").c_str(), 1);   // the bare stage
        SceneManager::onSceneActivated = [](Scene& scene) {
            for (Camera* c : scene.FindComponents<Camera>()) c->SetEnabled(false);
            if (scene.FindComponent<LobbyUi>()) Attach(scene);
        };
        words.insert(words.end(), {"--size", "960x540"});
    } else {
        // A fixed seed gives each language the same round to be measured in.
        Round r = Round::FromSeed("harbour_flat", 4242, false);
        Round::SetCurrent(r);
        GameFlow::quickRestart = false;
        auto start = config.onStart;
        config.onStart = [start] {
            // The game's own start-up runs first, so the bootstrap set after it is the one that
            // stays. It builds the usual GameBootstrap and adds the Director to the same scene.
            start();
            HouseBehaviours::SetBootstrap("GameBootstrap", [](Node& node, Camera& camera) {
                node.AddComponent<GameBootstrap>()->mainCamera = &camera;
                if (Scene* scene = node.GetScene()) Attach(*scene);
            });
        };
        words.insert(words.end(), {"--size", "864x540", "--scene", "HarbourFlat"});
    }
    if (!shot.empty()) words.insert(words.end(), {"--screenshot", shot});
    // Points into the strings of `words`, which must not change from here on.
    std::vector<const char*> argv;
    for (auto& w : words) argv.push_back(w.c_str());
    int rc = App::Run(static_cast<int>(argv.size()), argv.data(), config);
    // _exit runs no destructors and flushes no C++ streams, so what is still buffered has to be
    // written here.
    checker.out.flush();
    _exit(rc);
}

struct Overflow {
    std::string where;   ///< the label's node path
    float over = 0;
    std::string message;
};

// The defaults describe a run that left nothing behind: not done and no labels.
struct Findings {
    std::vector<Overflow> overflow;
    std::vector<std::string> glyph, missing;
    bool done = false;
    int labels = 0;
};

// A file that cannot be opened gives empty Findings with `done` false, so a lost run does not pass
// for one without faults.
inline Findings Read(const std::string& file) {
    Findings f;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> cols;
        std::stringstream ss(line);
        for (std::string c; std::getline(ss, c, '\t');) cols.push_back(c);
        if (cols.empty()) continue;
        // The limit covers a line without a tab, where the kind's length plus one would lie past
        // the end.
        std::string rest = line.substr(std::min(line.size(), cols[0].size() + 1));
        if (cols[0] == "overflow" && cols.size() >= 5) {
            size_t at = 0;
            // Steps over four tabs (kind, step, path, overshoot), so the message starts at the
            // language column.
            for (int k = 0; k < 4; ++k) at = line.find('\t', at) + 1;
            std::string message = line.substr(at);
            std::replace(message.begin(), message.end(), '\t', ' ');
            f.overflow.push_back({cols[2], std::strtof(cols[3].c_str(), nullptr), message});
        }
        if (cols[0] == "glyph") f.glyph.push_back(rest);
        if (cols[0] == "missing") f.missing.push_back(rest);
        if (cols[0] == "done" && cols.size() > 1) f.done = true, f.labels = std::atoi(cols[1].c_str());
    }
    return f;
}

/// Runs one child and reads what it found.
inline Findings Run(const std::string& what, const std::string& lang, const std::string& shot = {}) {
    TempDir dir;
    std::string file = dir.File("findings.txt");
    // The statement runs in a process of its own, so the language, environment and globals set
    // there never reach the parent. An exit code other than 0 is recorded as a failure, yet the
    // test goes on and reads whatever was written.
    EXPECT_EXIT({ RunChild(what, lang, file, dir.Path(), shot); },
                [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }, "");
    // Read while `dir` is still in scope, since the file lies in it.
    return Read(file);
}

/// The English run, kept beside the test program until the program is rebuilt: the layout the
/// translations are held to (a box English already overflows may be overflowed as far).
inline Findings English(const std::string& what) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    fs::path cache = exe.parent_path() / ("loc-en-" + what + ".txt");
    // The kept file counts only if it is newer than the running program; on an error or an older
    // file the English run is made again.
    if (!ec && fs::exists(cache, ec) && fs::last_write_time(cache, ec) > fs::last_write_time(exe, ec)) {
        Findings f = Read(cache.string());
        // An unfinished run is not used as a baseline, because overflows missing from it would be
        // blamed on the translations.
        if (f.done) return f;
    }
    TempDir dir;
    std::string file = dir.File("findings.txt");
    EXPECT_EXIT({ RunChild(what, "en", file, dir.Path()); },
                [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }, "");
    // Copied under a name with the process id and then renamed into place, so tests running side
    // by side never read a half-written file. Errors are ignored, because the result comes from
    // this run's own file.
    fs::path tmp = cache;
    tmp += "." + std::to_string(getpid());
    fs::copy_file(file, tmp, fs::copy_options::overwrite_existing, ec);
    fs::rename(tmp, cache, ec);
    return Read(file);
}

/// The overflows beyond what the English layout does at the same node (the English layout
/// itself overflows a few boxes by design: the chips of eight operations with their locks).
inline std::vector<Overflow> BeyondEnglish(const Findings& f, const Findings& english,
                                           std::string* tolerated = nullptr) {
    std::map<std::string, float> baseline;
    // Keeps the largest English overshoot for each path, whichever text or step caused it.
    for (const auto& o : english.overflow) baseline[o.where] = std::max(baseline[o.where], o.over);
    std::vector<Overflow> out;
    for (const auto& o : f.overflow) {
        auto it = baseline.find(o.where);
        // With English 12 over at a node, a translation 12.8 over is tolerated and one 14 over is
        // returned. English held against itself never exceeds its own maximum, so it returns
        // nothing.
        if (it != baseline.end() && o.over <= it->second + 1) {
            if (tolerated) *tolerated += "\n  " + o.message;
            continue;
        }
        out.push_back(o);
    }
    return out;
}

inline bool HasTable(const std::string& lang) {
    // English needs no file, because the keys themselves are its texts.
    return lang == "en" || std::filesystem::exists(std::string(QB_SOURCE_DIR) + "/content/loc/" + lang + ".txt");
}

}   // namespace locrun

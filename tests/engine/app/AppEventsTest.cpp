// SDL events go through App::HandleEvent, the same path the window's event pump takes, and
// App::Frame folds them into the frame's input and runs the scenes in the loop's order.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <filesystem>

#include "engine/app/App.h"
#include "engine/core/Device.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Time.h"
#include "engine/storage/SettingsStore.h"
#include "support/TestSupport.h"

namespace {
using Journal = std::vector<std::string>;

// The event starts zeroed and only the scancode is filled in, so keysym.sym stays 0 and these
// tests rely on keys being told apart by scancode.
SDL_Event KeyPress(SDL_Scancode code, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat;
    return e;
}
// SDL gives finger positions as fractions of the window, 0 to 1 with y growing downwards, so tests
// pass fractions here and expect pixels back from Input.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
SDL_Event Window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// Writes each callback into the test's journal in the order it arrives. The pointer is not
// checked, so it must be set before the first callback runs; the fixture does that in the same
// build step that adds the component.
struct Listener : Component {
    Journal* journal = nullptr;
    void Update() override { journal->push_back("Update"); }
    void LateUpdate() override { journal->push_back("LateUpdate"); }
    void OnApplicationPause(bool paused) override { journal->push_back(paused ? "Pause" : "Resume"); }
};

// Marks the scene service hooks in the same journal as Listener, which lets one comparison cover
// both. A test must set the pointer right after fetching the service, before the next frame calls
// a hook.
struct FrameService : SceneService {
    Journal* journal = nullptr;
    void FixedStep(float) override { journal->push_back("FixedStep"); }
    void AfterLateUpdate() override { journal->push_back("AfterLateUpdate"); }
    void EndOfFrame() override { journal->push_back("EndOfFrame"); }
};

// Modules stay installed for the process, so this one reports to whichever journal is set.
struct FrameModule : AppModule {
    // Static, so a test can redirect or silence the module without holding the instance that App
    // owns. While it is null, Note drops the entry.
    static inline Journal* journal = nullptr;
    const char* Name() const override { return "test"; }
    void BeginFrame() override { Note("Module.BeginFrame"); }
    void Render(const std::vector<Scene*>&) override { Note("Module.Render"); }
    void EndFrame() override { Note("Module.EndFrame"); }
    void OnPause(bool paused) override { Note(paused ? "Module.Pause" : "Module.Resume"); }
    static void Note(const char* what) {
        if (journal) journal->push_back(what);
    }
};

// Waits before it writes, so starting it adds nothing to the journal; each later resume adds one
// entry. The loop has no end of its own.
Sequence Ticks(Journal* j) {
    for (;;) {
        co_await NextFrame();
        j->push_back("Sequence");
    }
}

// Gives each test a fresh "Probe" scene holding one Listener, with App, Input, Time and Screen
// driven by hand. Those are process-wide statics, so the constructor sets a known state and the
// destructor puts it back for the next test. The 1920 by 1080 screen is what the pixel values in
// the tests are computed from.
class AppEvents : public ::testing::Test {
protected:
    AppEvents() {
        Time::Reset();
        Input::Reset();
        Screen::width = 1920;
        Screen::height = 1080;
        // Names other than "Probe" are declined by returning false. The build step captures the
        // fixture, and listener stays null until that step has run.
        SceneManager::AddLoader([this](const std::string& name, SceneBuild& build) {
            if (name != "Probe") return false;
            build.Step([this](Scene& s) {
                listener = s.CreateNode("listener")->AddComponent<Listener>();
                listener->journal = &journal;
            });
            return true;
        });
        SceneManager::Load("Probe");
    }
    ~AppEvents() override {
        // Silenced before the focus event below, which can reach the module. A failed ASSERT
        // leaves the test body early, and the pointer would then still name a journal local to
        // that body.
        FrameModule::journal = nullptr;
        // Ends any pause a test left behind, so the next one starts focused. Listener may still
        // log here, which works because the journal member outlives the destructor body.
        App::HandleEvent(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
        SceneManager::Shutdown(true);
        Input::Reset();
        Time::Reset();
        Device::ClearQuit();
    }
    void Frame() { App::Frame(1.0f / 60.0f); }
    Journal journal;
    Listener* listener = nullptr;
};
}   // namespace

// Events only collect until Frame folds them in, so each check reads the state after a whole
// frame. Down and up are edges that last one frame, while GetKey holds for as long as the key
// does.
TEST_F(AppEvents, KeyGoesDownForOneFrame) {
    App::HandleEvent(KeyPress(SDL_SCANCODE_W, true));
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(Key::W));
    EXPECT_TRUE(Input::GetKey(Key::W));
    App::HandleEvent(KeyPress(SDL_SCANCODE_W, true, true));   // the keyboard's own repeat
    Frame();
    EXPECT_FALSE(Input::GetKeyDown(Key::W));
    EXPECT_TRUE(Input::GetKey(Key::W));
    App::HandleEvent(KeyPress(SDL_SCANCODE_W, false));
    // Pressed and released between two frames: both edges must show in the same frame, or a quick
    // tap would be lost.
    App::HandleEvent(KeyPress(SDL_SCANCODE_ESCAPE, true));
    App::HandleEvent(KeyPress(SDL_SCANCODE_ESCAPE, false));
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(Key::W));
    EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
    EXPECT_TRUE(Input::GetKeyUp(Key::Escape));
    EXPECT_FALSE(Input::GetKey(Key::W));
}

// SDL's finger ids can be any number; Input hands out the lowest free small id instead, so 9001
// becomes 0 and 77 becomes 1. For the first finger x is 0.25 * 1920 = 480 and y is (1 - 0.25) *
// 1080 = 810.
TEST_F(AppEvents, FingersBecomeSmallStableIdsInPixels) {
    App::HandleEvent(Finger(SDL_FINGERDOWN, 9001, 0.25f, 0.25f));
    App::HandleEvent(Finger(SDL_FINGERDOWN, 77, 0.5f, 1.0f));
    Frame();
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(480, 810));   // from the bottom-left
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(1).position, glm::vec2(960, 0));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);

    // A lifted finger stays in the list for one frame as Ended, so finger 77 is still at index 1
    // here. It moves from (960, 0) to (960, 540), hence the delta of 540 upwards.
    App::HandleEvent(Finger(SDL_FINGERUP, 9001, 0.25f, 0.25f));
    App::HandleEvent(Finger(SDL_FINGERMOTION, 77, 0.5f, 0.5f));
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(1).deltaPosition, glm::vec2(0, 540));

    // Index and id are different things: with the first finger gone, 77 slides to index 0 but
    // keeps id 1, and the new finger is appended at index 1 with id 0.
    App::HandleEvent(Finger(SDL_FINGERDOWN, 5, 0.1f, 0.1f));   // takes the freed id 0
    Frame();
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
    App::HandleEvent(Finger(SDL_FINGERUP, 5, 0.1f, 0.1f));
    App::HandleEvent(Finger(SDL_FINGERUP, 77, 0.1f, 0.1f));
    // The first frame still lists both fingers as Ended; the second one drops them.
    Frame();
    Frame();
    EXPECT_EQ(Input::TouchCount(), 0);
}

// SDL can also report a touch as mouse events, marked with SDL_TOUCH_MOUSEID. The finger events
// already carry that touch, so letting these through would count it twice and make a mouse seem
// present.
TEST_F(AppEvents, MouseFromTouchesIsDropped) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.which = SDL_TOUCH_MOUSEID;
    motion.motion.x = 100;
    motion.motion.y = 100;
    App::HandleEvent(motion);
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.which = SDL_TOUCH_MOUSEID;
    click.button.button = SDL_BUTTON_LEFT;
    App::HandleEvent(click);
    Frame();
    EXPECT_FALSE(Input::MousePresent());
    EXPECT_FALSE(Input::GetMouseButtonDown(0));

    // The same click from a real mouse counts. Its position comes from the button event alone,
    // with y flipped: 1080 - 80 = 1000.
    click.button.which = 0;
    click.button.x = 10;
    click.button.y = 80;
    App::HandleEvent(click);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::MousePosition(), glm::vec2(10, 1000));
}

TEST_F(AppEvents, GamepadButtonsAndSticks) {
    InputEvent added;
    added.type = InputEvent::Type::GamepadAdded;
    // Must match the which field of the SDL events below, since that is how they find their pad.
    added.id = 4;
    Input::Push(added);   // opening a real pad needs a device; its events after that are SDL's
    SDL_Event button{};
    button.type = SDL_CONTROLLERBUTTONDOWN;
    button.cbutton.which = 4;
    button.cbutton.button = SDL_CONTROLLER_BUTTON_DPAD_LEFT;
    App::HandleEvent(button);
    SDL_Event axis{};
    axis.type = SDL_CONTROLLERAXISMOTION;
    axis.caxis.which = 4;
    axis.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
    // The negative end of a 16-bit axis reaches one step further than the positive end, 32767, yet
    // full tilt must still read as 1 after the sign flip.
    axis.caxis.value = -32768;   // SDL's sticks point down for positive y
    App::HandleEvent(axis);
    Frame();
    const GamepadState* pad = Input::Gamepad();
    ASSERT_NE(pad, nullptr);
    EXPECT_TRUE(pad->Down(GamepadButton::DpadLeft));
    EXPECT_FLOAT_EQ(pad->Axis(GamepadAxis::LeftY), 1.0f);
}

TEST_F(AppEvents, FocusLossPausesReleasesInputAndSavesSettings) {
    TempDir config;
    setenv("QB_CONFIG_DIR", config.Path().c_str(), 1);
    // Makes the store read from the temporary directory, so the test neither sees nor overwrites
    // the player's real settings.
    SettingsStore::Reload();
    Journal modules;
    FrameModule::journal = &modules;
    // Modules cannot be taken out again, so running this test twice in one process would otherwise
    // install a second one and double every entry.
    static bool installed = false;
    if (!installed) App::AddModule(std::make_unique<FrameModule>());
    installed = true;

    App::HandleEvent(KeyPress(SDL_SCANCODE_SPACE, true));
    App::HandleEvent(Finger(SDL_FINGERDOWN, 31, 0.5f, 0.5f));
    Frame();
    ASSERT_TRUE(Input::GetKey(Key::Space));
    SettingsStore::SetInt("qb.sound", 0);
    journal.clear();
    modules.clear();

    // No frame runs before the checks: pausing and saving have to happen inside the event itself,
    // because a backgrounded app may not get another frame.
    App::HandleEvent(Window(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_FALSE(Device::focused);
    EXPECT_EQ(journal, Journal{"Pause"});
    EXPECT_EQ(modules, Journal{"Module.Pause"});
    EXPECT_TRUE(std::filesystem::exists(config.File("settings.json"))) << "saved on the way to the background";
    App::HandleEvent(Window(SDL_WINDOWEVENT_MINIMIZED));   // already paused: once only
    EXPECT_EQ(journal, Journal{"Pause"});
    // The held key and finger are let go in the next frame, as a key up and a Cancelled touch, so
    // the game sees an ending for both.
    Frame();
    EXPECT_FALSE(Input::GetKey(Key::Space));
    EXPECT_TRUE(Input::GetKeyUp(Key::Space));
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Cancelled);

    // Back again: the old finger is forgotten, a new one gets the first id.
    App::HandleEvent(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_TRUE(Device::focused);
    // The frame in between may have logged loop entries too, so only the pause entries are
    // compared.
    Journal pauses;
    for (auto& e : journal)
        if (e == "Pause" || e == "Resume") pauses.push_back(e);
    EXPECT_EQ(pauses, (Journal{"Pause", "Resume"}));
    // Finger 31 went down before the pause, so its motion must not bring a touch back; only 32
    // counts.
    App::HandleEvent(Finger(SDL_FINGERMOTION, 31, 0.6f, 0.6f));
    App::HandleEvent(Finger(SDL_FINGERDOWN, 32, 0.2f, 0.2f));
    Frame();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    App::HandleEvent(Finger(SDL_FINGERUP, 31, 0.6f, 0.6f));   // the old finger's late lift
    Frame();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary) << "the new finger is not lifted by the old one";

    // Reloading drops the values in memory, and the fallback is 1, so reading 0 proves the setting
    // came from the saved file.
    SettingsStore::Reload();
    EXPECT_EQ(SettingsStore::GetInt("qb.sound", 1), 0);
    SettingsStore::Reload();
    FrameModule::journal = nullptr;
}

// The window events and the mobile lifecycle events must lead to the same pause and resume. No
// frame runs here, so the journal holds nothing else.
TEST_F(AppEvents, MinimisingPausesAndRestoringResumes) {
    auto appEvent = [](Uint32 type) {
        SDL_Event e{};
        e.type = type;
        return e;
    };
    const std::pair<SDL_Event, SDL_Event> cases[] = {
        {Window(SDL_WINDOWEVENT_MINIMIZED), Window(SDL_WINDOWEVENT_RESTORED)},
        {appEvent(SDL_APP_WILLENTERBACKGROUND), appEvent(SDL_APP_DIDENTERFOREGROUND)},
    };
    for (const auto& [away, back] : cases) {
        journal.clear();
        App::HandleEvent(away);
        EXPECT_EQ(journal, Journal{"Pause"}) << away.type;
        App::HandleEvent(back);
        EXPECT_EQ(journal, (Journal{"Pause", "Resume"})) << back.type;
    }
}

TEST_F(AppEvents, QuitFromTheWindow) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    App::HandleEvent(quit);
    EXPECT_TRUE(Device::QuitRequested());
    // Cleared so that the close event has to raise the flag by itself.
    Device::ClearQuit();
    App::HandleEvent(Window(SDL_WINDOWEVENT_CLOSE));
    EXPECT_TRUE(Device::QuitRequested());
}

TEST_F(AppEvents, FrameRunsTheLoopInOrder) {
    Scene* scene = SceneManager::Active();
    ASSERT_NE(scene, nullptr);
    scene->Service<FrameService>().journal = &journal;
    listener->StartSequence(Ticks(&journal));
    // A warm-up frame, so that the sequence is already waiting on NextFrame when the measured
    // frame starts; its own entries are then thrown away.
    Frame();
    journal.clear();
    Time::SetFixedStepAtNormalSpeed(0.125f);
    Time::fixedTimeAccumulator = 0;
    // 0.3125 / 0.125 is 2.5, so two steps run and 0.0625 s is left over. Both numbers are exact in
    // binary, so rounding cannot change the count.
    App::Frame(0.3125f);   // two fixed steps owed
    EXPECT_EQ(journal,
              (Journal{"FixedStep", "FixedStep", "Update", "Sequence", "LateUpdate", "AfterLateUpdate", "EndOfFrame"}));
    journal.clear();
    Time::SetFixedStepAtNormalSpeed(0.001f);
    App::Frame(0.1f);   // 100 owed, but a frame catches up at most 16 and forgets the rest
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "FixedStep"), 16);
    // Dropping the backlog keeps one slow frame from making the following frames slow as well.
    EXPECT_EQ(Time::fixedTimeAccumulator, 0.0f);
    Time::SetFixedStepAtNormalSpeed(0.02f);
}

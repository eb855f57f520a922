#pragma once
// The meeting point with the device's native layer: one receiver node, "QBPlatform", kept
// across scene loads, that the native side addresses with "|"-separated text messages, and
// the convention for calling static methods of the app's own native classes (every class name
// begins with NativePrefix). The first scene to start creates it; that is also when the
// profile's daily counters roll over to today.
//
// Native calls never throw into the game: a failure is one warning. A build without a native
// layer (the desktop) says so once, at the first call, and changes nothing.
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/NativeBridge.h"
#include "engine/scene/Component.h"

class Platform final : public Component {
public:
    static constexpr const char* ReceiverName = "QBPlatform";
    static constexpr const char* NativePrefix = "com.tarnwick.quellbrook.platform.";

    /// Creates the receiver once and rolls the daily counters over; later calls do nothing.
    static Platform* Ensure();
    static Platform* Instance();   ///< null until Ensure ran

    /// A message from the native layer: empty ones and ones of fewer than two fields are
    /// ignored; field 0 picks the channel, the rest are its arguments. Unhandled: dropped.
    void OnNative(const std::string& message);
    void OnDestroy() override;

    /// The app's current activity; false with the reason when it cannot be had.
    static bool Activity(NativeObject& activity, std::string& error);
    /// Calls static `method` of NativePrefix + `cls`; a failure is logged, not returned.
    static void Call(const std::string& cls, const std::string& method, const std::vector<NativeArg>& args = {});
    /// Call with the current activity inserted before `rest`; the activity is released after.
    static void CallWithActivity(const std::string& cls, const std::string& method,
                                 const std::vector<NativeArg>& rest = {});

    /// The fields of a message, split at every "|" (no escaping).
    static std::vector<std::string> Fields(std::string_view message);

    /// A message channel: its handler gets the fields after the channel name. This game
    /// defines none of its own; platform features add theirs.
    using Channel = std::function<void(std::span<const std::string> args)>;
    static void SetChannel(const std::string& name, Channel channel);
    static void RemoveChannel(const std::string& name);

private:
    static void Failed(const std::string& cls, const std::string& method, const std::string& error);
    static inline Weak<Platform> instance;
    static inline bool desktopWarned = false;
};

#pragma once
// The device's native layer as the runtime binds it: static calls into the app's own native
// classes, the app's current activity, and text messages the native side addresses to a
// receiver by name. A platform that has one installs its binding at start-up; a desktop build
// has none, so every call fails with a reason and no message ever arrives.
#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

/// A handle to an object of the native side (an activity); null is none.
struct NativeObject {
    void* handle = nullptr;
    explicit operator bool() const { return handle != nullptr; }
};

/// One argument of a native call.
using NativeArg = std::variant<bool, int32_t, int64_t, float, double, std::string, NativeObject>;

class NativeBridge {
public:
    NativeBridge() = delete;

    /// What a platform's native layer provides. Each call reports failure through `error`.
    struct Binding {
        /// Calls the static method `method` of the class named `cls` (its full name).
        std::function<bool(const std::string& cls, const std::string& method, const std::vector<NativeArg>& args,
                           std::string& error)>
            callStatic;
        std::function<bool(NativeObject& activity, std::string& error)> currentActivity;
        std::function<void(NativeObject object)> release;
    };

    static void Bind(Binding binding);
    static void Unbind();
    static bool Bound();   ///< a native layer is installed

    /// False with the reason in `error` when the call fails or there is no native layer.
    static bool CallStatic(const std::string& cls, const std::string& method, const std::vector<NativeArg>& args,
                           std::string& error);
    static bool CurrentActivity(NativeObject& activity, std::string& error);
    static void Release(NativeObject object);

    // messages from the native side, delivered on the main thread
    using Receiver = std::function<void(const std::string& message)>;
    static void SetReceiver(const std::string& name, Receiver receiver);
    static void RemoveReceiver(const std::string& name);
    static bool HasReceiver(const std::string& name);
    /// Hands `message` to the receiver of that name; false when there is none.
    static bool Send(const std::string& name, const std::string& message);
};

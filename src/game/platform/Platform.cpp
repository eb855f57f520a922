/*
 * Carries traffic between the game and the device's native layer in both directions. Incoming text
 * reaches the live receiver through the bridge's callback, is split into fields and goes to the
 * handler registered under the first field. Outgoing static calls put the class prefix on the name
 * and pass any error to one logging function. Handlers live in a table outside the component, so
 * they can be registered before the receiver exists and remain when it is destroyed.
 */
#include "game/platform/Platform.h"

#include <map>

#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"
#include "game/progression/Profile.h"

namespace {
// Never destroyed: the receiver's node may outlive the other statics at exit.
std::map<std::string, Platform::Channel>& Channels() {
    // Built on first use, so a channel can be registered even during static initialisation.
    static auto* c = new std::map<std::string, Platform::Channel>;
    return *c;
}
}   // namespace

Platform* Platform::Ensure() {
    if (Platform* p = instance.Get()) return p;
    Node* node = SceneManager::Persistent().CreateNode(ReceiverName);
    Platform* p = node->AddComponent<Platform>();
    instance = p;
    // Looks the receiver up again for each message instead of capturing p, so one that arrives
    // after the node is destroyed is dropped rather than sent through a dangling pointer.
    NativeBridge::SetReceiver(ReceiverName, [](const std::string& message) {
        if (Platform* live = instance.Get()) live->OnNative(message);
    });
    Profile::TouchDaily();
    return p;
}

Platform* Platform::Instance() { return instance.Get(); }

void Platform::OnDestroy() {
    // Only the registered instance may unregister; a stray second component going away must not
    // cut off the live one.
    if (instance.Get() == this) {
        NativeBridge::RemoveReceiver(ReceiverName);
        instance = Weak<Platform>();
    }
}

// Gives at least one field and keeps empty ones: "a||b|" becomes "a", "", "b", "".
std::vector<std::string> Platform::Fields(std::string_view message) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        size_t bar = message.find('|', start);
        fields.emplace_back(
            message.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    return fields;
}

void Platform::OnNative(const std::string& message) {
    if (message.empty()) return;
    std::vector<std::string> fields = Fields(message);
    // "name" alone is dropped, while "name|" passes with one empty argument.
    if (fields.size() < 2) return;
    auto it = Channels().find(fields[0]);
    if (it == Channels().end() || !it->second) return;
    // A copy, so a handler that removes or replaces its own channel does not destroy the function
    // being run. Its arguments point into the local fields and are valid only during the call.
    Channel channel = it->second;
    channel(std::span<const std::string>(fields).subspan(1));
}

void Platform::SetChannel(const std::string& name, Channel channel) { Channels()[name] = std::move(channel); }
void Platform::RemoveChannel(const std::string& name) { Channels().erase(name); }

void Platform::Failed(const std::string& cls, const std::string& method, const std::string& error) {
    if (!NativeBridge::Bound()) {
        // The desktop: nothing to call, said once.
        if (desktopWarned) return;
        desktopWarned = true;
    }
    QB_WARN("Platform", "{}.{} failed: {}", cls, method, error);
}

bool Platform::Activity(NativeObject& activity, std::string& error) {
    if (NativeBridge::CurrentActivity(activity, error) && activity) return true;
    // The bridge can succeed and still hand back no activity; this gives the caller a reason to
    // log.
    if (error.empty()) error = "no current activity";
    return false;
}

void Platform::Call(const std::string& cls, const std::string& method, const std::vector<NativeArg>& args) {
    std::string error;
    if (!NativeBridge::CallStatic(NativePrefix + cls, method, args, error)) Failed(cls, method, error);
}

void Platform::CallWithActivity(const std::string& cls, const std::string& method, const std::vector<NativeArg>& rest) {
    NativeObject activity;
    std::string error;
    if (!Activity(activity, error)) {
        Failed(cls, method, error);
        return;
    }
    std::vector<NativeArg> args;
    args.reserve(rest.size() + 1);
    args.emplace_back(activity);
    args.insert(args.end(), rest.begin(), rest.end());
    if (!NativeBridge::CallStatic(NativePrefix + cls, method, args, error)) Failed(cls, method, error);
    // Released after the call, whether it succeeded or not, since the arguments refer to it until
    // then.
    NativeBridge::Release(activity);
}

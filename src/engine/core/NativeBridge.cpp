/*
 * Passes calls out to the installed binding and messages in to receivers looked up by name. Both
 * sit in one static state without a lock, so access must stay on one thread. Receivers do not
 * depend on the binding: Unbind leaves them registered, and Send works without one.
 */
#include "engine/core/NativeBridge.h"

#include <map>

namespace {
struct State {
    NativeBridge::Binding binding;
    // Separate from the functions because a binding may leave some of them empty; the calls test
    // both.
    bool bound = false;
    std::map<std::string, NativeBridge::Receiver> receivers;
};
// Never destroyed: a receiver may be removed while the process's statics are torn down.
State& S() {
    static State* s = new State;
    return *s;
}
constexpr const char* kNone = "no native layer on this platform";
}   // namespace

void NativeBridge::Bind(Binding binding) {
    S().binding = std::move(binding);
    S().bound = true;
}

void NativeBridge::Unbind() {
    S().binding = {};
    S().bound = false;
}

bool NativeBridge::Bound() { return S().bound; }

bool NativeBridge::CallStatic(const std::string& cls, const std::string& method, const std::vector<NativeArg>& args,
                              std::string& error) {
    auto& b = S().binding;
    if (!S().bound || !b.callStatic) {
        error = kNone;
        return false;
    }
    return b.callStatic(cls, method, args, error);
}

bool NativeBridge::CurrentActivity(NativeObject& activity, std::string& error) {
    auto& b = S().binding;
    // Cleared first, so that without a native layer the caller is left with null and not an old
    // handle.
    activity = {};
    if (!S().bound || !b.currentActivity) {
        error = kNone;
        return false;
    }
    return b.currentActivity(activity, error);
}

void NativeBridge::Release(NativeObject object) {
    // Does nothing for a null handle or a binding with no release function, so callers need not
    // test first.
    if (object && S().bound && S().binding.release) S().binding.release(object);
}

void NativeBridge::SetReceiver(const std::string& name, Receiver receiver) {
    S().receivers[name] = std::move(receiver);
}

void NativeBridge::RemoveReceiver(const std::string& name) { S().receivers.erase(name); }

bool NativeBridge::HasReceiver(const std::string& name) { return S().receivers.count(name) > 0; }

bool NativeBridge::Send(const std::string& name, const std::string& message) {
    auto it = S().receivers.find(name);
    // A name may hold an empty receiver: HasReceiver then says true, yet nothing is delivered.
    if (it == S().receivers.end() || !it->second) return false;
    Receiver r = it->second;   // the receiver may remove itself while it runs
    r(message);
    return true;
}

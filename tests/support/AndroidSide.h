#pragma once
// A stand-in for the Android side of the app in tests: it answers the haptics' calls the way a
// phone with a vibrator does, records every call and every pulse, counts the objects it hands
// out and those released, and can be told to fail one call with an error message.
#include <string>
#include <utility>
#include <vector>

#include "game/presentation/AndroidHaptics.h"

class AndroidSide final : public AndroidJava {
public:
    bool CurrentActivity(JavaRef& activity, std::string& error) override {
        calls.push_back("activity");
        return Give(activity, error);
    }
    bool FindClass(const std::string& name, JavaRef& cls, std::string& error) override {
        calls.push_back("class " + name);
        return Give(cls, error);
    }
    bool Call(JavaRef target, const std::string& method, const std::string& signature, std::span<const JavaArg> args,
              JavaRef& result, std::string& error) override {
        calls.push_back(method + signature);
        if (!Alive(target)) return Fail("call on a released object", error);
        if (method == "getSystemService") {
            if (args.size() != 1 || std::get<std::string>(args[0]) != "vibrator") return Fail("bad service", error);
            return Give(result, error);
        }
        if (method == "vibrate" && (args.size() != 1 || !Alive(std::get<JavaRef>(args[0]))))
            return Fail("no effect", error);
        result = 0;
        return Check(error);
    }
    bool CallStatic(JavaRef cls, const std::string& method, const std::string& signature, std::span<const JavaArg> args,
                    JavaRef& result, std::string& error) override {
        calls.push_back(method + signature);
        if (!Alive(cls)) return Fail("call on a released class", error);
        if (method == "createOneShot") {
            if (args.size() != 2) return Fail("bad arguments", error);
            pulses.emplace_back(static_cast<int>(std::get<int64_t>(args[0])), std::get<int32_t>(args[1]));
        }
        return Give(result, error);
    }
    void Release(JavaRef ref) override { released.push_back(ref); }

    /// Objects handed out and not released.
    int Held() const {
        int n = 0;
        for (JavaRef r = 1; r < nextRef; ++r)
            if (Alive(r)) ++n;
        return n;
    }

    std::vector<std::string> calls;
    std::vector<std::pair<int, int>> pulses;   ///< (ms, amplitude) of every one-shot effect made
    std::vector<JavaRef> released;
    std::string failCall;   ///< the call (as recorded) that fails with `failMessage`
    std::string failMessage = "java.lang.UnsupportedOperationException";

private:
    bool Alive(JavaRef r) const {
        if (r == 0 || r >= nextRef) return false;
        for (JavaRef x : released)
            if (x == r) return false;
        return true;
    }
    bool Check(std::string& error) {
        if (calls.back() != failCall) return true;
        error = failMessage;
        return false;
    }
    bool Fail(const char* why, std::string& error) {
        error = why;
        return false;
    }
    bool Give(JavaRef& ref, std::string& error) {
        if (!Check(error)) return false;
        ref = nextRef++;
        return true;
    }
    JavaRef nextRef = 1;
};

#pragma once
// Work that spans frames, written as a C++20 coroutine and owned by a component:
//
//     Sequence GameFlow::Reveal() {
//         co_await Seconds(1.1f);          // game time: stretches in bullet time, stops at scale 0
//         co_await RealSeconds(0.25f);     // real time: runs while paused
//         co_await Until([this] { return ready; });
//         co_await NextFrame();
//         co_await OtherSequence();        // runs the other to its end, then continues
//     }
//     StartSequence(Reveal());
//
// A started sequence runs at once up to its first wait; after that it resumes in the frame's
// sequence pass (after Update, before LateUpdate). Stopping it, disabling or destroying its
// owner, or unloading the scene ends it and frees its frame.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

enum class WaitKind : uint8_t { None, Frame, GameTime, RealTime, Predicate };

struct SequenceWait {
    WaitKind kind = WaitKind::None;
    int64_t frame = 0;   ///< the frame it began; no wait ends in that frame
    double until = 0;    ///< GameTime / RealTime: resume at this clock reading
    std::function<bool()> predicate;
};

class Sequence {
public:
    struct promise_type {
        Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto next = h.promise().continuation;
                return next ? std::coroutine_handle<>(next) : std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }   // sequences do not throw

        // The outermost sequence of a chain keeps the wait and the innermost suspended frame.
        promise_type* root = this;
        std::coroutine_handle<promise_type> continuation;
        std::coroutine_handle<promise_type> leaf;
        SequenceWait wait;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    Sequence(Sequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Sequence& operator=(Sequence&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    bool Done() const { return !handle_ || handle_.done(); }

    // Awaiting a sequence from another runs it as a part of the caller.
    bool await_ready() const noexcept { return Done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept {
        auto& p = handle_.promise();
        p.continuation = parent;
        p.root = parent.promise().root;
        return handle_;
    }
    void await_resume() const noexcept {}

    /// For the scheduler: runs the chain until it waits or ends.
    void Resume();
    const SequenceWait& Wait() const { return handle_.promise().wait; }
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }

private:
    explicit Sequence(Handle h) : handle_(h) {}
    Handle handle_;
};

namespace detail {
struct WaitAwaiter {
    SequenceWait wait;
    bool ready = false;
    bool await_ready() const noexcept { return ready; }
    void await_suspend(Sequence::Handle h) {
        auto* root = h.promise().root;
        root->wait = std::move(wait);
        root->leaf = h;
    }
    void await_resume() const noexcept {}
};
}   // namespace detail

detail::WaitAwaiter NextFrame();
detail::WaitAwaiter Seconds(float seconds);                   ///< game time
detail::WaitAwaiter RealSeconds(float seconds);               ///< unscaled time
detail::WaitAwaiter Until(std::function<bool()> predicate);   ///< checked now, then once a frame

/*
 * Resumes suspended sequence chains and builds the waits they suspend on, each stamped with the
 * current frame and, if timed, the clock reading to reach.
 */
#include "engine/scene/Sequence.h"

#include "engine/scene/Time.h"

void Sequence::Resume() {
    if (Done()) return;
    auto& p = handle_.promise();
    auto target = p.leaf ? p.leaf : handle_;
    // Cleared before resuming, because the resumed code stores its next leaf and wait in these
    // same fields.
    p.leaf = {};
    p.wait = {};
    target.resume();
}

detail::WaitAwaiter NextFrame() {
    SequenceWait w;
    w.kind = WaitKind::Frame;
    w.frame = Time::frameCount;
    return {std::move(w), false};
}

detail::WaitAwaiter Seconds(float seconds) {
    SequenceWait w;
    w.kind = WaitKind::GameTime;
    w.frame = Time::frameCount;
    w.until = Time::time + seconds;
    return {std::move(w), false};
}

detail::WaitAwaiter RealSeconds(float seconds) {
    SequenceWait w;
    w.kind = WaitKind::RealTime;
    w.frame = Time::frameCount;
    w.until = Time::unscaledTime + seconds;
    return {std::move(w), false};
}

detail::WaitAwaiter Until(std::function<bool()> predicate) {
    // If it already holds, the sequence carries on without suspending.
    bool ready = predicate && predicate();
    SequenceWait w;
    w.kind = WaitKind::Predicate;
    w.frame = Time::frameCount;
    w.predicate = std::move(predicate);
    return {std::move(w), ready};
}

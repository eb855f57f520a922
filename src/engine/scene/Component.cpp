/*
 * Turns the enabled flag, the node's active state and the destroying flag into paired OnEnable and
 * OnDisable calls, and passes sequence requests to the scene with this component as their owner.
 */
#include "engine/scene/Component.h"

#include "engine/scene/Scene.h"

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    RefreshEnabled();
}

void Component::RefreshEnabled() {
    bool should = awoken_ && ActiveAndEnabled();
    if (should && !wasActive_) {
        // Recorded before the hook runs, so a SetEnabled call made inside the hook compares
        // against the new state and does not repeat it.
        wasActive_ = true;
        OnEnable();
    } else if (!should && wasActive_) {
        wasActive_ = false;
        GetScene().StopSequences(this);
        OnDisable();
    }
}

Component::SequenceId Component::StartSequence(Sequence sequence) {
    return GetScene().StartSequence(this, std::move(sequence));
}

void Component::StopSequence(SequenceId id) { GetScene().StopSequence(this, id); }

void Component::StopAllSequences() { GetScene().StopSequences(this); }

bool Component::SequenceRunning(SequenceId id) const { return GetScene().SequenceRunning(id); }

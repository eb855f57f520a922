#pragma once
// Time spent per system and frame, for --stats. A system is a label ("physics", "render",
// "vision"...); components get theirs from a table of component types that the program fills
// once at start-up (Label), and the scene times each component's Update and LateUpdate under
// it. Everything here compiles to nothing without QB_SYSTEM_TIMING, and reads no clock unless
// timing was switched on (Enable).
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string_view>
#include <typeindex>

class SystemTimes {
public:
    static constexpr int None = -1;

    /// The id of a label, made on first use.
    static int Label(std::string_view name);
    /// Labels every component of type `type` (the program's one table calls this).
    static void LabelType(std::type_index type, std::string_view name);
    template <typename T>
    static void LabelType(std::string_view name) {
        LabelType(std::type_index(typeid(T)), name);
    }
    /// The label of a component's dynamic type, or None.
    static int LabelOf(std::type_index type);

    static void Enable(bool on);
    static bool Enabled() { return enabled_; }
    /// Adds time to a label's total of the running frame.
    static void Add(int label, double milliseconds);
    /// Closes the frame: each label that ran so far gets this frame's total (0 when idle).
    static void EndFrame();
    /// {"label": {"p50": ms, "p99": ms}, ...} per frame, over every closed frame.
    static void Report(nlohmann::json& out);
    static void Reset();   ///< forgets the samples (tests)
    /// The running frame's total of `label` so far, ms (0 for None or an unknown label).
    static double Running(int label);
    /// The label of the innermost scope timer running now, or None: what a counting allocator
    /// charges an allocation to.
    static int Current() { return current_; }

private:
    friend class ScopeTimer;
    static inline bool enabled_ = false;
    static inline int current_ = None;
};

#ifdef QB_SYSTEM_TIMING
/// Adds the time of its scope to `label` (nothing when timing is off or the label is None).
class ScopeTimer {
public:
    explicit ScopeTimer(int label) : label_(SystemTimes::Enabled() ? label : SystemTimes::None) {
        if (label_ == SystemTimes::None) return;
        outer_ = SystemTimes::current_;
        SystemTimes::current_ = label_;
        start_ = Now();
    }
    ~ScopeTimer() {
        if (label_ == SystemTimes::None) return;
        SystemTimes::Add(label_, Now() - start_);
        SystemTimes::current_ = outer_;
    }
    ScopeTimer(const ScopeTimer&) = delete;
    ScopeTimer& operator=(const ScopeTimer&) = delete;

private:
    static double Now();   // ms, monotonic
    int label_;
    int outer_ = SystemTimes::None;
    double start_ = 0;
};
#define QB_TIME_CONCAT2(a, b) a##b
#define QB_TIME_CONCAT(a, b) QB_TIME_CONCAT2(a, b)
#define QB_TIME_SCOPE(label) ::ScopeTimer QB_TIME_CONCAT(qbScopeTimer, __LINE__)(label)
#else
#define QB_TIME_SCOPE(label) ((void)0)
#endif

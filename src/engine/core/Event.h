#pragma once
// A multicast callback held by its sender. Handlers run in the order they were added.
// A handler may remove itself or others, or add new ones, while the event is being invoked:
// removed handlers are not called again, added ones first run on the next Invoke.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Id = uint64_t;   ///< 0 is never a valid id

    Id Add(Handler handler, const void* owner = nullptr) {
        Id id = ++lastId_;
        entries_.push_back({id, owner, std::move(handler)});
        return id;
    }
    /// Binds a member function; RemoveAll(object) takes every binding of that object off.
    template <typename T>
    Id Add(T* object, void (T::*method)(Args...)) {
        return Add([object, method](Args... args) { (object->*method)(args...); }, object);
    }
    void Remove(Id id) {
        for (auto& e : entries_)
            if (e.id == id) Drop(e);
        Compact();
    }
    void RemoveAll(const void* owner) {
        for (auto& e : entries_)
            if (e.owner == owner && owner) Drop(e);
        Compact();
    }
    void Clear() {
        for (auto& e : entries_) Drop(e);
        Compact();
    }

    void Invoke(Args... args) {
        ++depth_;
        size_t count = entries_.size();   // handlers added during this call wait for the next
        for (size_t i = 0; i < count; ++i) {
            if (entries_[i].id == 0) continue;
            Handler h = entries_[i].handler;   // the entry may be dropped while it runs
            h(args...);
        }
        --depth_;
        Compact();
    }
    void operator()(Args... args) { Invoke(args...); }

    size_t Count() const {
        size_t n = 0;
        for (auto& e : entries_) n += e.id != 0;
        return n;
    }
    bool Empty() const { return Count() == 0; }

private:
    struct Entry {
        Id id;
        const void* owner;
        Handler handler;
    };
    void Drop(Entry& e) {
        e.id = 0;
        e.owner = nullptr;
    }
    void Compact() {
        if (depth_ == 0) std::erase_if(entries_, [](const Entry& e) { return e.id == 0; });
    }

    std::vector<Entry> entries_;
    Id lastId_ = 0;
    int depth_ = 0;
};

#pragma once
// The enabled render components of every scene, kept by kind, so that a frame need not search
// the scenes. A component adds itself when enabled and removes itself when disabled.
#include <cstddef>
#include <vector>

template <typename T>
class Registry {
public:
    static void Add(T* item, int& index) {
        if (index >= 0) return;
        index = static_cast<int>(Items().size());
        Items().push_back(item);
    }
    static void Remove(T* item, int& index) {
        auto& v = Items();
        if (index < 0 || static_cast<size_t>(index) >= v.size() || v[static_cast<size_t>(index)] != item) {
            index = -1;
            return;
        }
        // Keep registration order: later items move down by one.
        v.erase(v.begin() + index);
        for (size_t i = static_cast<size_t>(index); i < v.size(); ++i) v[i]->registryIndex_ = static_cast<int>(i);
        index = -1;
    }
    static std::vector<T*>& Items() {
        // Room for every renderer a fight enables at once (muzzle flashes, shells, debris), so
        // that switching one on never grows the list in a steady frame.
        static std::vector<T*> items = [] {
            std::vector<T*> v;
            v.reserve(4096);
            return v;
        }();
        return items;
    }
};

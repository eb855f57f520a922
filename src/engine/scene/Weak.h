#pragma once
// A non-owning reference that reads null once its object is gone. Nodes and components
// hand these out through Weak<T>(ptr); the object keeps the token alive while it lives.
#include <memory>

class Lifetime {
public:
    std::weak_ptr<void> Token() const { return token_; }

private:
    std::shared_ptr<void> token_ = std::make_shared<char>(0);
};

template <typename T>
class Weak {
public:
    Weak() = default;
    Weak(T* object) : ptr_(object), token_(object ? object->Token() : std::weak_ptr<void>{}) {}   // NOLINT
    T* Get() const { return token_.expired() ? nullptr : ptr_; }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const T* other) const { return Get() == other; }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<void> token_;
};

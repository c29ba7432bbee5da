// Identity and liveness shared by game objects, components and asset records,
// and the Ref<T> handle: code that remembers an object across frames keeps a
// Ref, which reads as empty once the object has been destroyed.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace rt {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint64_t instanceId() const { return id_; }
    // False once destroyed (the memory may already be gone: ask through a Ref).
    bool alive() const { return static_cast<bool>(token_); }
    const std::shared_ptr<int>& lifeToken() const { return token_; }

protected:
    // Called just before the object is freed; every Ref to it reads empty from here on.
    void expireHandles() { token_.reset(); }

private:
    uint64_t id_;
    std::shared_ptr<int> token_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p) {
        if (p) token_ = static_cast<const Object*>(p)->lifeToken();
    }
    Ref(T& p) : Ref(&p) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : ptr_(o.get()) {
        if (ptr_) token_ = static_cast<const Object*>(ptr_)->lifeToken();
    }

    T* get() const { return token_.expired() ? nullptr : ptr_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() { ptr_ = nullptr; token_.reset(); }

    // Compares targets; two empty (or destroyed) handles are equal.
    template <class U>
    bool operator==(const Ref<U>& o) const { return get() == o.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* p) const { return get() == p; }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<int> token_;
};

} // namespace rt

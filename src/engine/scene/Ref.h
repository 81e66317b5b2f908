#pragma once
// engine::Ref<T>: the only way to hold another object or component across frames.
// It reads empty once its target has been destroyed (at the frame's destruction
// point), so "if it still exists" is `if (ref)`.
#include <memory>
#include <type_traits>

namespace engine {

// Shared liveness flag of one object or component; cleared when it is destroyed.
struct LifeToken {
    bool alive = true;
};
using LifeTokenPtr = std::shared_ptr<LifeToken>;

class SceneObject;
class Component;

template <class T> class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target);
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other)
        : _ptr(other.GetUnchecked()), _token(other.Token()) {}

    // The target, or nullptr when it was never set or has been destroyed.
    T* Get() const { return (_token && _token->alive) ? _ptr : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    void Reset() {
        _ptr = nullptr;
        _token.reset();
    }

    T* GetUnchecked() const { return _ptr; }
    const LifeTokenPtr& Token() const { return _token; }

  private:
    T* _ptr = nullptr;
    LifeTokenPtr _token;
};

template <class T> Ref<T>::Ref(T* target) : _ptr(target), _token(target ? target->lifeToken() : nullptr) {}

} // namespace engine

#pragma once
// engine::Ref<T>: the only way to hold another object or component across frames,
// and the one liveness guard of the tree for callbacks that may outlive their owner.
// It reads empty once its target's life token is cleared: a component's or object's
// at the frame's destruction point, so "if it still exists" is `if (ref)`. A
// callback captures a Ref to its owner and returns at once when it reads empty.
// Owners that are not scene objects (an ad unit, a set of subscriptions) keep a
// LifeToken of their own, clear it when they go or when what they started must no
// longer reach them, and take a fresh one for what comes next. Tokens are read and
// cleared on the main thread; a Ref may be copied on any thread.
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
    // A target guarded by a token its owner clears (for owners that are not
    // components: the token need not be the target's own).
    Ref(T* target, LifeTokenPtr token) : _ptr(target), _token(target ? std::move(token) : nullptr) {}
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

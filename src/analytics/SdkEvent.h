#pragma once
// A parameterless callback list that an SDK thread may raise while the main thread
// subscribes. Thread-safe. A copy starts with no subscribers (components copied by
// Clone do not inherit listeners). Raising calls a snapshot taken under the lock,
// so callbacks may subscribe or unsubscribe (taking effect on the next raise).
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class SdkEvent {
  public:
    using Handle = std::uint64_t;

    // The list itself. Share() hands it to code that may outlive the event's owner
    // (an SDK thread raising it, a subscriber leaving after the owner is gone).
    class List {
      public:
        Handle Subscribe(std::function<void()> callback) {
            std::lock_guard lock(_mutex);
            Handle h = _next++;
            _callbacks.emplace_back(h, std::move(callback));
            return h;
        }
        void Unsubscribe(Handle handle) {
            std::lock_guard lock(_mutex);
            std::erase_if(_callbacks, [handle](const auto& entry) { return entry.first == handle; });
        }
        void Invoke() {
            std::vector<std::pair<Handle, std::function<void()>>> snapshot;
            {
                std::lock_guard lock(_mutex);
                snapshot = _callbacks;
            }
            for (auto& entry : snapshot)
                entry.second();
        }
        std::size_t Count() {
            std::lock_guard lock(_mutex);
            return _callbacks.size();
        }

      private:
        std::mutex _mutex;
        std::vector<std::pair<Handle, std::function<void()>>> _callbacks;
        Handle _next = 1;
    };

    SdkEvent() : _list(std::make_shared<List>()) {}
    SdkEvent(const SdkEvent&) : _list(std::make_shared<List>()) {}
    SdkEvent& operator=(const SdkEvent&) = delete;

    // Returns the handle for Unsubscribe (never 0).
    Handle Subscribe(std::function<void()> callback) const { return _list->Subscribe(std::move(callback)); }
    void Unsubscribe(Handle handle) const { _list->Unsubscribe(handle); }
    // Calls every current subscriber on the calling thread.
    void Invoke() const { _list->Invoke(); }
    std::size_t Count() const { return _list->Count(); }
    std::shared_ptr<List> Share() const { return _list; }

  private:
    std::shared_ptr<List> _list;
};

#pragma once
// A parameterless callback list that an SDK thread may raise while the main thread
// subscribes. Thread-safe. A copy starts with no subscribers (components copied by
// Clone do not inherit listeners). Raising calls a snapshot taken under the lock,
// so callbacks may subscribe or unsubscribe (taking effect on the next raise).
#include "engine/sdk/SdkEventList.h"

#include <functional>
#include <memory>
#include <utility>

class SdkEvent {
  public:
    // The list itself. Share() hands it to code that may outlive the event's owner
    // (an SDK thread raising it, a subscriber leaving after the owner is gone).
    using List = engine::sdk::SdkEventList<>;
    using Handle = List::Handle;

    SdkEvent() : _list(std::make_shared<List>()) {}
    SdkEvent(const SdkEvent&) : _list(std::make_shared<List>()) {}
    SdkEvent& operator=(const SdkEvent&) = delete;

    // Returns the handle for Unsubscribe (never 0).
    Handle Subscribe(std::function<void()> callback) const { return _list->Subscribe(std::move(callback)); }
    void Unsubscribe(Handle handle) const { _list->Unsubscribe(handle); }
    // Calls every current subscriber on the calling thread.
    void Invoke() const { _list->Raise(); }
    std::size_t Count() const { return _list->Count(); }
    std::shared_ptr<List> Share() const { return _list; }

  private:
    std::shared_ptr<List> _list;
};

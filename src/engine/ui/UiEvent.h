#pragma once
// A list of callbacks without arguments (a button's click, press and release).
// Main thread only. Listeners may add or remove listeners while the event runs;
// such changes apply from the next Invoke.
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace engine::ui {

class UiEvent {
  public:
    using Listener = std::function<void()>;

    // Returns an id for RemoveListener; an empty listener is ignored (id 0).
    int AddListener(Listener listener) {
        if (!listener) return 0;
        _listeners.emplace_back(_nextId, std::move(listener));
        return _nextId++;
    }
    void RemoveListener(int id) {
        std::erase_if(_listeners, [id](const auto& l) { return l.first == id; });
    }
    void RemoveAllListeners() { _listeners.clear(); }
    // Calls the listeners in the order they were added.
    void Invoke() const {
        auto snapshot = _listeners;
        for (auto& l : snapshot)
            l.second();
    }
    size_t listenerCount() const { return _listeners.size(); }

  private:
    std::vector<std::pair<int, Listener>> _listeners;
    int _nextId = 1;
};

} // namespace engine::ui

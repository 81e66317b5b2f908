#pragma once
// The keys of the automation script's `state` line. Each subsystem registers a
// provider for its own keys; the script runner merges them into one JSON object in
// registration order. Main thread only.
#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace engine {

class StateReport {
  public:
    using Provider = std::function<void(nlohmann::ordered_json& state)>;
    // Returns a handle for Remove. A provider adds its keys to `state`.
    static int Add(std::string owner, Provider provider);
    static void Remove(int handle);
    static nlohmann::ordered_json Collect();
};

} // namespace engine

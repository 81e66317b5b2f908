#pragma once
// A scene-configured reaction to the fetched values: `action` runs once, on the main
// thread, when the key's text after the fetch equals `valueCheck`.
#include <functional>
#include <string>

struct OnInitAction {
    std::string key;
    std::string valueCheck;
    std::function<void()> action;
};

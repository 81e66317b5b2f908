#pragma once
// One extra remote default a scene registers: `key` with the text `value`.
#include <string>

struct FirebaseRemoteDefaultData {
    std::string key;
    std::string value;
};

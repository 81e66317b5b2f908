/*
 * Keeps the registered providers in one list and lets each write its keys into a shared JSON
 * object, in order of registration.
 */
#include "engine/runtime/StateReport.h"

#include <vector>

namespace engine {
namespace {
struct Entry {
    int id;
    std::string owner;
    StateReport::Provider provider;
};
std::vector<Entry>& Entries() {
    static std::vector<Entry> e;
    return e;
}
int g_next = 1;
} // namespace

int StateReport::Add(std::string owner, Provider provider) {
    int id = g_next++;
    Entries().push_back({id, std::move(owner), std::move(provider)});
    return id;
}

void StateReport::Remove(int handle) {
    std::erase_if(Entries(), [handle](const Entry& e) { return e.id == handle; });
}

nlohmann::ordered_json StateReport::Collect() {
    nlohmann::ordered_json state = nlohmann::ordered_json::object();
    // Iterates over a copy, so a provider may call Add or Remove meanwhile.
    auto entries = Entries();
    for (auto& e : entries)
        if (e.provider) e.provider(state);
    return state;
}

} // namespace engine

/*
 * Holds process-wide state for the game's requests to its host: configuration, logs of opened
 * addresses and launched packages, and a registry of classes found by name. Apart from the quit
 * flag, that state sits behind one mutex, which methods hold only while they read or change it;
 * readers get copies. Browser calls and registered handlers therefore run with the mutex released.
 * A class goes in through RegisterClass, comes out of FindClass as a copy, and its members are
 * then used through that copy.
 */
#include "engine/platform/Platform.h"

#include "engine/Log.h"
#include "engine/net/Url.h"
#include "engine/os/QuitSignals.h"
#include "engine/platform/SystemUi.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

namespace engine {
namespace {
constexpr const char* LOG_PREFIX = "Platform: ";

struct PlatformState {
    std::mutex mutex;
    PlatformConfig config;
    std::vector<std::string> openedUrls;
    std::vector<std::string> launchedPackages;
    std::map<std::string, RegisteredClass> classes;
};
// Built on first use, which C++ makes thread-safe. The caller must lock `mutex` before touching
// the other fields.
PlatformState& State() {
    static PlatformState s;
    return s;
}
// Kept outside PlatformState so that polling for a quit takes no lock.
std::atomic<bool> g_quitRequested{false};
} // namespace

// Both lambdas own the same holder and guard, so copies of the member, such as those FindClass
// returns, read and write one value. It lives until the last copy is gone.
StaticMember StaticMember::Value(Json initial) {
    auto holder = std::make_shared<Json>(std::move(initial));
    auto guard = std::make_shared<std::mutex>();
    return Property(
        [holder, guard] {
            std::lock_guard lock(*guard);
            return *holder;
        },
        [holder, guard](const Json& value) {
            std::lock_guard lock(*guard);
            *holder = value;
        });
}

StaticMember StaticMember::Property(std::function<Json()> get, std::function<void(const Json&)> set) {
    StaticMember m;
    m.get = std::move(get);
    m.set = std::move(set);
    return m;
}

StaticMember StaticMember::Method(std::function<Json(const Json&)> method) {
    StaticMember m;
    m.invoke = std::move(method);
    return m;
}

// The wrapper takes a Json argument, so this call picks the other overload instead of recursing.
// Arguments are ignored and the result is a null Json; an empty `method` still counts as invocable
// and does nothing.
StaticMember StaticMember::Method(std::function<void()> method) {
    return Method([method = std::move(method)](const Json&) {
        if (method) method();
        return Json();
    });
}

// nullopt means the member is missing or has no getter; a getter that yields JSON null gives a
// filled optional. Testing `get` first matters because calling an empty std::function throws.
std::optional<Json> RegisteredClass::GetStatic(const std::string& name) const {
    auto it = staticMembers.find(name);
    if (it == staticMembers.end() || !it->second.get) {
        LogWarning(std::string(LOG_PREFIX) + fullName + " has no readable static member " + name);
        return std::nullopt;
    }
    return it->second.get();
}

std::optional<std::int64_t> RegisteredClass::GetStaticInt(const std::string& name) const {
    auto value = GetStatic(name);
    if (!value) return std::nullopt;
    return JsonToInt64(*value);
}

bool RegisteredClass::SetStatic(const std::string& name, const Json& value) const {
    auto it = staticMembers.find(name);
    if (it == staticMembers.end() || !it->second.set) {
        LogWarning(std::string(LOG_PREFIX) + fullName + " has no writable static member " + name);
        return false;
    }
    it->second.set(value);
    return true;
}

std::optional<Json> RegisteredClass::InvokeStatic(const std::string& name, const Json& arguments) const {
    auto it = staticMembers.find(name);
    if (it == staticMembers.end() || !it->second.invoke) {
        LogWarning(std::string(LOG_PREFIX) + fullName + " has no static method " + name);
        return std::nullopt;
    }
    return it->second.invoke(arguments);
}

void Platform::PrepareProcess() {
    InstallQuitSignals();
    IgnoreFileSizeSignal();
}

void Platform::Configure(PlatformConfig config) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.config = std::move(config);
}

std::string Platform::PackageIdentifier() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.config.packageIdentifier;
}

void Platform::RequestQuit() {
    // exchange returns the previous value, so repeated requests log one line until Reset clears
    // the flag.
    if (!g_quitRequested.exchange(true)) LogInfo(std::string(LOG_PREFIX) + "quit requested");
}

bool Platform::IsQuitRequested() {
    return g_quitRequested.load();
}

bool Platform::OpenURL(const std::string& url) {
    // Only web pages go to the system: another scheme could start any handler.
    if (auto origin = Url::Origin(url); !origin) {
        LogError(std::string(LOG_PREFIX) + "not opening " + url +
                 ": only http and https addresses are opened");
        return false;
    }
    bool launch;
    {
        // The address is recorded before any launch, so it stays in the list even if the browser
        // fails to start. The lock ends with this block, so a slow launch doesn't block other
        // threads.
        auto& s = State();
        std::lock_guard lock(s.mutex);
        s.openedUrls.push_back(url);
        launch = s.config.openUrlsInBrowser;
    }
    LogInfo(std::string(LOG_PREFIX) + "open URL " + url);
    if (!launch) return true;
    if (std::string why; !systemui::OpenInBrowser(url, why)) {
        LogError(std::string(LOG_PREFIX) + "cannot open " + url + ": " + why);
        return false;
    }
    return true;
}

void Platform::ShowStartupError(const std::string& title, const std::string& message) {
    // The system's message box does not wrap: break the text at spaces into short lines.
    constexpr size_t WIDTH = 60;
    std::string wrapped;
    size_t lineStart = 0;
    for (size_t i = 0; i < message.size();) {
        size_t end = message.find(' ', i);
        if (end == std::string::npos) end = message.size();
        // The 1 is the joining space. With 55 characters on the line, a 4-letter word makes 55 + 4
        // + 1 = 60 and stays, while a 5-letter word makes 61 and starts a new line. The first test
        // prevents a break on an empty line, so a word longer than WIDTH stands whole on its own
        // line.
        if (wrapped.size() > lineStart && wrapped.size() - lineStart + (end - i) + 1 > WIDTH) {
            wrapped += '\n';
            lineStart = wrapped.size();
        } else if (wrapped.size() > lineStart) {
            wrapped += ' ';
        }
        wrapped.append(message, i, end - i);
        // Skips the space; after the last word this passes the end and stops the loop.
        i = end + 1;
    }
    if (std::string why; !systemui::ShowErrorBox(title, wrapped, why))
        LogWarning(std::string(LOG_PREFIX) + "cannot show the message box: " + why);
}

std::vector<std::string> Platform::OpenedUrls() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.openedUrls;
}

std::vector<std::string> Platform::InstalledPackages() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.config.installedPackages;
}

bool Platform::IsInstalled(const std::string& packageName) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    const auto& list = s.config.installedPackages;
    // An empty name is never installed, even if the configured list contains one.
    return !packageName.empty() && std::find(list.begin(), list.end(), packageName) != list.end();
}

bool Platform::LaunchPackage(const std::string& packageName) {
    // IsInstalled takes the state mutex itself, and std::mutex is not recursive, so this must come
    // before the lock below.
    if (!IsInstalled(packageName)) {
        LogInfo(std::string(LOG_PREFIX) + "cannot launch " + packageName + ": not installed");
        return false;
    }
    {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        s.launchedPackages.push_back(packageName);
    }
    LogInfo(std::string(LOG_PREFIX) + "launch " + packageName);
    return true;
}

std::vector<std::string> Platform::LaunchedPackages() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.launchedPackages;
}

void Platform::RegisterClass(const std::string& fullName, std::map<std::string, StaticMember> staticMembers) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.classes[fullName] = RegisteredClass{fullName, std::move(staticMembers)};
}

void Platform::UnregisterClass(const std::string& fullName) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.classes.erase(fullName);
}

// The copy stays usable after UnregisterClass or a replacement. Its handlers run without the state
// mutex, so they may call Platform themselves.
std::optional<RegisteredClass> Platform::FindClass(const std::string& fullName) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    auto it = s.classes.find(fullName);
    if (it == s.classes.end()) return std::nullopt;
    return it->second;
}

void Platform::Reset() {
    g_quitRequested = false;
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.openedUrls.clear();
    s.launchedPackages.clear();
}

} // namespace engine

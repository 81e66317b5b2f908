#pragma once
// What the game asks of the device around it: its own package identifier,
// quitting, opening addresses in the browser or store, the other installed
// applications, and classes of a host application looked up by name.
// Thread-safe.
#include "engine/json/Json.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct PlatformConfig {
    std::string packageIdentifier;
    // Packages that count as installed (the partner applications of the settings).
    std::vector<std::string> installedPackages;
    // Hand opened addresses to the desktop's browser (through SDL, only once video is up).
    // Off for headless runs and tests: addresses are then only logged and recorded.
    bool openUrlsInBrowser = false;
};

// One public static member of a registered class: a property (get, maybe set)
// or a method (invoke). Values travel as JSON values.
struct StaticMember {
    std::function<Json()> get;
    std::function<void(const Json&)> set;
    std::function<Json(const Json& arguments)> invoke;

    // A stored value that Set can change.
    static StaticMember Value(Json initial);
    static StaticMember Property(std::function<Json()> get, std::function<void(const Json&)> set = {});
    static StaticMember Method(std::function<Json(const Json& arguments)> method);
    static StaticMember Method(std::function<void()> method);
};

// A class found by name; copies share the members' state.
struct RegisteredClass {
    std::string fullName;
    std::map<std::string, StaticMember> staticMembers;

    // nullopt (and logged) when there is no such readable member.
    std::optional<Json> GetStatic(const std::string& name) const;
    std::optional<std::int64_t> GetStaticInt(const std::string& name) const;
    bool SetStatic(const std::string& name, const Json& value) const;
    // nullopt (and logged) when there is no such method.
    std::optional<Json> InvokeStatic(const std::string& name, const Json& arguments = Json::array()) const;
};

class Platform {
  public:
    // First thing in main, before anything else runs: quit signals are handled
    // (engine/os/QuitSignals), and a file-size limit makes a write fail with
    // an error the writer handles instead of killing the process (SIGXFSZ ignored).
    static void PrepareProcess();
    static void Configure(PlatformConfig config);
    static std::string PackageIdentifier();

    // Asks the runtime to end after the current frame.
    static void RequestQuit();
    static bool IsQuitRequested();

    // Logs and records the address; opens it in the browser when configured to.
    // Returns false only when the browser could not be started.
    static bool OpenURL(const std::string& url);
    // A message box for an error that stops the program before its window opens
    // (desktop runs only; callers also print it). Blocks until dismissed.
    static void ShowStartupError(const std::string& title, const std::string& message);
    // Every address passed to OpenURL, oldest first.
    static std::vector<std::string> OpenedUrls();

    static std::vector<std::string> InstalledPackages();
    static bool IsInstalled(const std::string& packageName);
    // Starts an installed package (records and logs it); false when it is not installed.
    static bool LaunchPackage(const std::string& packageName);
    static std::vector<std::string> LaunchedPackages();

    // Makes a class findable by its full name ("Namespace.Class"), replacing an earlier one.
    static void RegisterClass(const std::string& fullName, std::map<std::string, StaticMember> staticMembers);
    static void UnregisterClass(const std::string& fullName);
    // nullopt when no class of that name is registered.
    static std::optional<RegisteredClass> FindClass(const std::string& fullName);

    // Clears the quit request and the recorded addresses and launches (the
    // configuration and the classes stay).
    static void Reset();
};

} // namespace engine

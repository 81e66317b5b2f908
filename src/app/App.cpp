#include "app/App.h"

#include "analytics/NetworkStatsSender.h"
#include "app/Autoplay.h"
#include "app/CommandLine.h"
#include "app/GameScene.h"
#include "app/Settings.h"
#include "app/SplashScene.h"
#include "app/StandIns.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/io/ReadFile.h"
#include "engine/net/HttpClient.h"
#include "engine/os/Environment.h"
#include "engine/platform/DataDirLock.h"
#include "engine/platform/LogFiles.h"
#include "engine/platform/Platform.h"
#include "engine/platform/PrivateFiles.h"
#include "engine/platform/SystemUi.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/PageScript.h"
#include "engine/runtime/ScriptRunner.h"
#include "engine/runtime/StateReport.h"
#include "engine/sdk/dialogs/NativeDialogs.h"
#include "engine/sdl/OffscreenPresenter.h"
#include "engine/sdl/SdlPresenter.h"
#include "engine/time/UtcClock.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "ui/splash/AppInstallChecker.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The exit status of a run whose last progress could not be saved.
constexpr int EXIT_PROGRESS_NOT_SAVED = 5;

// Prints the message and hands back status 2, so a caller can either return it at once or keep it
// in a status and carry on to the cleanup.
int Fail(const std::string& message) {
    std::cerr << "zentrix: " << message << "\n";
    return 2;
}

fs::path DefaultDataDir() {
    if (const fs::path home = engine::os::UserDataHome(); !home.empty()) return home / "zentrix";
    return fs::path(".zentrix");
}

// Whether an existing folder looks like a data directory of ours (empty, or holding
// our files), so that making it private takes nothing from anyone else's files.
bool LooksLikeOurDataDir(const fs::path& dir) {
    std::error_code ec;
    if (fs::is_empty(dir, ec)) return true;
    for (const char* name : {engine::PrefsStore::FILE_NAME, engine::DataDirLock::FILE_NAME, "advertising-id"})
        if (fs::exists(dir / name, ec)) return true;
    return false;
}

// Creates the directory (for the user alone), makes what an older version left
// readable private, and proves a file can be written there.
bool PrepareDataDir(const fs::path& dir, std::string& error) {
    std::string why;
    if (!engine::PrivateFiles::CreateDirectory(dir, why)) {
        error = "the data directory '" + dir.string() + "' cannot be created: " + why;
        return false;
    }
    if (LooksLikeOurDataDir(dir)) {
        engine::PrivateFiles::MakePrivate(dir);
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(dir, ec))
            if (entry.is_regular_file(ec)) engine::PrivateFiles::MakePrivate(entry.path());
    }
    // A full disk or a file-size limit shows here, before anything is half written.
    const fs::path probe = dir / ".write-test";
    if (!engine::PrivateFiles::WriteAtomically(probe, "ok", why)) {
        error = "the data directory '" + dir.string() + "' cannot be written (" + why + ")";
        return false;
    }
    std::error_code ec;
    fs::remove(probe, ec);
    return true;
}

// The state log for info lines, and the --log copy. False only for a --log file that
// cannot be written (the user asked for it); a state folder that cannot be used is a
// warning.
bool OpenLogs(const CommandLine& cl, std::string& error) {
    engine::SetConsoleLevel(cl.verbose ? engine::LogLevel::info : engine::LogLevel::warning);
    std::string why;
    if (const fs::path dir = engine::LogFiles::StateDirectory(); dir.empty()) {
        engine::LogWarning("No log file: neither XDG_STATE_HOME nor HOME is set");
    } else if (!engine::LogFiles::OpenStateLog(dir, why)) {
        engine::LogWarning("The log file cannot be kept in " + dir.string() + ": " + why);
    }
    if (!cl.logFile.empty() && !engine::LogFiles::OpenCopy(cl.logFile, why)) {
        error = "the log file '" + cl.logFile + "' cannot be written: " + why;
        return false;
    }
    return true;
}

// While saving fails, the player is told once (one dialog per spell of failures).
class SaveFailureNotice {
  public:
    void Update(const engine::PrefsStore& prefs) {
        if (!prefs.SaveFailing()) {
            _shown = false;
            return;
        }
        if (_shown) return;
        _shown = true;
        engine::LogError("Progress cannot be saved (" + prefs.lastSaveError() + "); telling the player");
        engine::sdk::DialogRequest request;
        request.title = "Progress not saved";
        request.message = "Zentrix cannot save your progress (" + prefs.lastSaveError() +
                          "): the disk may be full. Free some space; the game keeps trying to save.";
        request.buttons.push_back({"OK", {}});
        engine::sdk::NativeDialogs().Show(std::move(request));
    }

  private:
    bool _shown = false;
};

bool HasDisplay() {
    return engine::systemui::HasDisplay();
}

// The window's last place is kept with the player's data (window coordinates).
constexpr const char* WINDOW_KEYS[] = {"windowX", "windowY", "windowWidth", "windowHeight"};

// All or nothing: with any of the four keys absent, as on a first start, the window stays where it
// was opened.
void RestoreWindowPlace(const engine::PrefsStore& prefs, engine::SdlPresenter& window) {
    for (const char* key : WINDOW_KEYS)
        if (!prefs.HasKey(key)) return;
    engine::WindowPlace place{prefs.GetInt(WINDOW_KEYS[0]), prefs.GetInt(WINDOW_KEYS[1]),
                              prefs.GetInt(WINDOW_KEYS[2]), prefs.GetInt(WINDOW_KEYS[3])};
    if (!window.MoveTo(place))
        engine::LogInfo("The window's last place is on no display now; it opens centred");
}

void StoreWindowPlace(engine::PrefsStore& prefs, const engine::SdlPresenter& window) {
    const engine::WindowPlace place = window.place();
    // A place without a real size is not stored, so the values from an earlier run stay in the
    // store.
    if (place.width <= 0 || place.height <= 0) return;
    // Same order as WINDOW_KEYS, since the loop pairs the two arrays by index.
    const int values[] = {place.x, place.y, place.width, place.height};
    for (int i = 0; i < 4; ++i)
        prefs.SetInt(WINDOW_KEYS[i], values[i]);
}

} // namespace

int RunZentrix(const std::vector<std::string>& args) {
    CommandLine cl;
    std::string error;
    if (!CommandLine::Parse(args, cl, error)) return Fail(error);
    if (cl.help) {
        std::cout << CommandLine::Usage();
        return 0;
    }
    if (cl.version) {
        std::cout << "zentrix " << ZENTRIX_VERSION << "\n";
        return 0;
    }

    if (!OpenLogs(cl, error)) return Fail(error);
    struct CloseLogs {
        ~CloseLogs() { engine::LogFiles::Close(); }
    } closeLogs;
    engine::LogInfo(std::string("Zentrix ") + ZENTRIX_VERSION);

    auto settings = Settings::Load(cl.settingsFiles, cl.overrides, error);
    if (!settings) return Fail(error);
    Settings::SetCurrent(&*settings);

    // The stand-ins are made here, before anything reaches them.
    const StandInSet standIns = StandInSet::Process();
    if (!ConfigureStandIns(standIns, *settings, error)) return Fail(error);

    fs::path dataDir = cl.dataDir.empty() ? DefaultDataDir() : fs::path(cl.dataDir);
    if (!PrepareDataDir(dataDir, error)) return Fail(error);
    const bool headless = cl.headless || !HasDisplay();
    if (cl.clockStart && !headless)
        return Fail(
            "--clock-start sets a headless run's clock; a window keeps the system clock (add --headless)");
    // Everything that reads UTC (daily ad caps, the review prompt, progress reports)
    // reads this clock: in a headless run, the start instant plus the engine's real time.
    struct SystemClockAtExit {
        ~SystemClockAtExit() { engine::UtcClock::Install(nullptr); }
    } systemClockAtExit;
    if (headless) {
        const auto start = cl.clockStart ? *cl.clockStart : engine::UtcClock::SystemNow();
        engine::UtcClock::StartSimulated(start);
        engine::LogInfo("Clock: simulated UTC from " + engine::UtcClock::Format(start) +
                        (cl.clockStart ? " (--clock-start)" : " (the system time at start)"));
    }
    engine::DataDirLock dataLock;
    if (!dataLock.Acquire(dataDir, error)) {
        // Started from a desktop menu, nobody reads standard error.
        if (!headless) engine::Platform::ShowStartupError("Zentrix", "Zentrix cannot start: " + error + ".");
        return Fail(error);
    }

    if (!ConfigureAdvertisingId(standIns, *settings, dataDir, error)) return Fail(error);
    ConfigureReports(standIns, dataDir);
    NetworkStatsSender::SetStoreFile(dataDir / ProgressReportQueue::FILE_NAME);

    engine::PrefsStore prefs;
    engine::PrefsOpenResult opened = prefs.Open(dataDir);
    if (!opened.ok) return Fail(opened.message);
    engine::PrefsStore::SetCurrent(&prefs);

    if (!cl.headless && !HasDisplay())
        engine::LogInfo("No display found (DISPLAY is not set): running headless");

    engine::EngineConfig config;
    // The game is portrait: a wider display shows it in a 9:16 column.
    config.screenMaxAspect = engine::Screen::PORTRAIT_ASPECT;
    config.headless = headless;
    if (headless) {
        config.screenWidth = settings->GetInt("screen.width", 1080);
        config.screenHeight = settings->GetInt("screen.height", 1920);
    } else {
        config.screenWidth = settings->GetInt("window.width", 450);
        config.screenHeight = settings->GetInt("window.height", 800);
    }
    if (cl.screen) {
        config.screenWidth = cl.screen->first;
        config.screenHeight = cl.screen->second;
    }
    config.dpi = cl.dpi ? *cl.dpi : settings->GetFloat("screen.dpi", 420);
    // Safe area in pixels, origin bottom left; a zero size means the whole screen.
    config.safeArea = {settings->GetFloat("screen.safeArea.x", 0), settings->GetFloat("screen.safeArea.y", 0),
                       settings->GetFloat("screen.safeArea.width", 0),
                       settings->GetFloat("screen.safeArea.height", 0)};
    if (const engine::Rect& area = config.safeArea;
        area.width > 0 && area.height > 0 &&
        (area.x + area.width > config.screenWidth || area.y + area.height > config.screenHeight))
        return Fail(
            "the safe area (screen.safeArea: x " + std::to_string(std::lround(area.x)) + ", y " +
            std::to_string(std::lround(area.y)) + ", width " + std::to_string(std::lround(area.width)) +
            ", height " + std::to_string(std::lround(area.height)) + ") does not fit in the " +
            std::to_string(config.screenWidth) + "x" + std::to_string(config.screenHeight) + " screen");
    config.fixedStep = settings->GetFloat("physics.fixedStep", 1.0f / 60.0f);
    config.seed = cl.seed ? *cl.seed : 1;

    ConfigureEngineServices(*settings, headless);
    ConfigureStandInsForRun(standIns, headless);

    int status = 0;
    {
        engine::Engine eng(config);
        eng.onFlush = [&prefs] { prefs.Flush(); };
        if (headless) {
            eng.SetPresenter(engine::CreateOffscreenPresenter());
        } else {
            auto window = engine::CreateWindowPresenter(eng, config.screenWidth, config.screenHeight, error);
            if (!window) return Fail("the window cannot be opened (" + error + "); try --headless");
            // The window opens where the player left it, unless --screen asks for a size.
            if (auto* sdl = dynamic_cast<engine::SdlPresenter*>(window.get()); sdl && !cl.screen)
                RestoreWindowPlace(prefs, *sdl);
            eng.SetPresenter(std::move(window));
        }
        Zentrix::Scripts::MervixAPI::AppInstallChecker::SetStoreAddress(
            settings->GetString("urls.store", "https://play.google.com"));
        Zentrix::Scripts::RegisterGameScene();
        Zentrix::Scripts::RegisterSplashScene();
        // Off by default: the main menu's Play button starts a game. On, a run starts
        // playing at once (a saved game resumes either way).
        Zentrix::Scripts::SetGameAutoStart(settings->GetBool("game.autoStart", false));
        Zentrix::Scripts::SetGameVolley(settings->GetInt("game.startBalls", 1),
                                        static_cast<float>(settings->GetDouble("game.shootInterval", 0)));
        // The splash fades for at least 5 s of game time while the game scene loads.
        if (!eng.scene().LoadSceneNow("Splash")) return Fail("the splash scene cannot be built");
        int buttonsKey = engine::StateReport::Add("ui", [](nlohmann::ordered_json& state) {
            state["buttons"] = engine::ui::EventSystem::VisibleButtonNames();
            // The display, in whose pixels a script points (the game may use a column of it).
            state["screen"] = {engine::Screen::displayWidth(), engine::Screen::displayHeight()};
        });
        eng.onFrameEnd = [&eng, &prefs, frame = 0, notice = SaveFailureNotice()]() mutable {
            if (engine::Platform::IsQuitRequested()) eng.Quit();
            // A save that found the store locked by another program, or could not write,
            // is tried again about once a second, never waiting.
            if ((prefs.SaveDeferred() || prefs.SaveFailing()) && ++frame % 60 == 0) prefs.Save();
            notice.Update(prefs);
        };

        engine::ScriptRunner::Hooks hooks;
        hooks.findButton = [](const std::string& name) -> std::optional<engine::Vector2> {
            if (auto* b = engine::ui::EventSystem::FindActiveButton(name)) return b->screenCenter();
            return std::nullopt;
        };
        hooks.aimPoint = [&eng](float degrees) {
            return Zentrix::Scripts::AimScreenPoint(eng.scene(), degrees);
        };
        if (!cl.script.empty()) {
            engine::ScriptRunner runner(eng, hooks, std::cout);
            bool ok;
            if (cl.script == "-") {
                ok = runner.Run(std::cin, "<stdin>", error);
            } else {
                std::string text, why;
                if (!engine::ReadFileBounded(cl.script, engine::ScriptRunner::MAX_SCRIPT_BYTES, text, why))
                    return Fail("the script '" + cl.script + "' cannot be read: " + why);
                std::istringstream in(text);
                ok = runner.Run(in, cl.script, error);
            }
            if (!ok) status = Fail(error);
        } else if (cl.frames) {
            eng.StepFrames(static_cast<long>(*cl.frames));
        } else if (cl.autoplayGames) {
            // The bot starts once the splash has handed over to the game scene.
            for (int i = 0; i < 60 * 30 && eng.scene().activeSceneName() != "Game" && !eng.quitRequested();
                 ++i)
                eng.Step();
            if (eng.scene().activeSceneName() != "Game") {
                status = Fail("the game scene did not load");
            } else {
                int rc = Zentrix::Scripts::RunAutoplay(eng, *cl.autoplayGames, std::cout);
                if (rc != 0) status = rc;
            }
        } else if (headless) {
            status = Fail("a headless run needs --frames, --script or --autoplay");
        } else {
            // A host driving the running program from inside (the browser page's tests).
            engine::PageScript::SetRunner([&eng, hooks](const std::string& script) {
                std::ostringstream out;
                engine::ScriptRunner runner(eng, hooks, out);
                std::istringstream in(script);
                std::string why;
                if (!runner.Run(in, "<page>", why)) out << "error: " << why << "\n";
                return out.str();
            });
            eng.Run();
            engine::PageScript::SetRunner(nullptr);
        }
        if (!cl.screenshot.empty() && eng.presenter()) {
            if (!eng.presenter()->DrawFrame(eng.scene(), eng.physicsAlpha(), cl.screenshot) && status == 0)
                status = Fail("the screenshot '" + cl.screenshot + "' cannot be written");
        }
        if (auto* sdl = dynamic_cast<engine::SdlPresenter*>(eng.presenter())) StoreWindowPlace(prefs, *sdl);
        eng.Quit();
        engine::StateReport::Remove(buttonsKey);
        // Reports on the wire get a moment to be answered (one that is not stays stored
        // and goes at the next start); then nothing waits on the network: every transfer,
        // the stand-ins' own included, ends now, whatever the server does.
        NetworkStatsSender::SettleBeforeExit(std::chrono::milliseconds(250));
        engine::HttpClient::CloseAll();
        engine::HttpClient::Shutdown();
    }
    ShutdownStandIns(standIns);
    engine::HttpClient::Reopen();
    NetworkStatsSender::SetStoreFile({});
    // Leaving, a few seconds of waiting for a store another program holds are fine.
    if (!prefs.Flush(std::chrono::seconds(3))) {
        // Committed but not checkpointed is kept (the journal is replayed at the next start).
        if (prefs.HasUnsavedChanges()) {
            Fail(
                "your progress since the last save could not be kept: " +
                (prefs.lastSaveError().empty() ? std::string("the store is locked") : prefs.lastSaveError()));
            if (status == 0) status = EXIT_PROGRESS_NOT_SAVED;
        } else {
            engine::LogWarning("The preference store is saved but could not be synced to the disk");
        }
    }
    engine::PrefsStore::SetCurrent(nullptr);
    return status;
}

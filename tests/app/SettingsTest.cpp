/*
 * Checks how Settings builds one tree from a defaults file, further JSON files and key=value
 * assignments, and how it refuses bad input. Most tests write small files into a temporary folder
 * and go through the fixture's Load, which returns either the settings or an empty optional with a
 * message in error. A few work on a Settings object directly, to see what typed reads record and
 * what a refused layer leaves behind. The last group loads the data folder of the source tree, so
 * that the shipped defaults are held to the same rules.
 */
#include "app/Settings.h"

#include "engine/net/HttpClient.h"
#include "engine/net/Network.h"
#include "engine/platform/Platform.h"

#include "TempDir.h"
#include "TestEngine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

using testing_support::TempDir;
namespace fs = std::filesystem;

// A data folder with a small defaults file, plus helpers to write layer files.
class SettingsTest : public ::testing::Test {
  protected:
    // Writes the defaults that the layers of most tests are checked against. A "$ranges" object
    // sits beside the numbers it limits, the key has the 86 characters the loader insists on, and
    // "extra" is an open object that accepts keys not listed here.
    void SetUp() override {
        Write("settings.json", R"({
          "app": {"packageIdentifier": "com.zentrix.game", "store": "google"},
          "sdk": {"key": ")" + std::string(86, 'k') +
                                   R"("},
          "ads": {"units": {"banner": "b1"}},
          "screen": {"width": 1080, "height": 1920, "safeArea": {"x": 0, "y": 0,
                     "$ranges": {"x": [0, 8192], "y": [0, 8192]}},
                     "$ranges": {"width": [64, 8192], "height": [64, 8192]}},
          "physics": {"fixedStep": 0.016666667, "$ranges": {"fixedStep": [0.001, 0.1]}},
          "net": {"connectTimeoutSeconds": 5.0, "totalTimeoutSeconds": 15.0,
                  "$ranges": {"connectTimeoutSeconds": [0.01, 300], "totalTimeoutSeconds": [0.01, 300]}},
          "platform": {"installedPackages": [], "openUrlsInBrowser": true},
          "standins": {"network": {"reachable": true, "extraInterfaces": []}, "extra": {}}
        })");
    }
    // Replaces a file of the same name and returns its path, so a call can stand directly in a
    // layer list or a case table. The temporary stream closes at the end of its statement, so the
    // text is on disk before the path is handed out.
    std::string Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    }
    // Clears the message first, so what a test finds in error comes from this call and not from an
    // earlier one. The temporary folder takes the place of the data folder, which makes its
    // settings.json the lowest layer.
    std::optional<Settings> Load(const std::vector<std::string>& files,
                                 const std::vector<std::string>& sets) {
        error.clear();
        return Settings::Load(files, sets, error, dir.path());
    }

    // Each test gets its own fixture object and with it a new folder, so files from one test are
    // not seen by another.
    TempDir dir;
    std::string error;
};

// Layers apply as defaults, a, b, then assignments. The width goes 1080, 720, 800, while the safe
// area takes y = 40 from a and keeps x = 0 from the defaults, because objects merge key by key.
TEST_F(SettingsTest, LayersMergeObjectsAndReplaceOtherValuesInOrder) {
    auto a =
        Write("a.json", R"({"screen": {"width": 720, "safeArea": {"y": 40}}, "app": {"store": "amazon"}})");
    auto b = Write("b.json",
                   R"({"screen": {"width": 800}, "standins": {"network": {"extraInterfaces": ["tun0"]}}})");
    auto s = Load({a, b}, {"screen.height=1600", "standins.network.extraInterfaces=[\"ppp0\",\"tun1\"]"});
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->GetInt("screen.width"), 800);
    EXPECT_EQ(s->GetInt("screen.height"), 1600);
    // The fallback of -1 tells a key that was lost in the merge from one that really holds 0.
    EXPECT_EQ(s->GetInt("screen.safeArea.x", -1), 0);
    EXPECT_EQ(s->GetInt("screen.safeArea.y", -1), 40);
    EXPECT_EQ(s->GetString("app.store"), "amazon");
    EXPECT_EQ(s->GetString("app.packageIdentifier"), "com.zentrix.game");
    // A list is replaced whole: the assignment leaves "ppp0" and "tun1", and the "tun0" of layer b
    // is gone.
    EXPECT_EQ(s->GetStringList("standins.network.extraInterfaces"),
              (std::vector<std::string>{"ppp0", "tun1"}));
    // The source is kept for each key and names the last layer that set it, so keys of the same
    // object can have different sources.
    EXPECT_EQ(s->SourceOf("screen.width"), b);
    EXPECT_EQ(s->SourceOf("screen.height"), "--set screen.height");
    EXPECT_EQ(s->SourceOf("app.packageIdentifier"), (dir / "settings.json").string());
}

// The type of the default also has a say: 1234 parses as a number, yet the banner is a text
// setting, so it is stored as the text "1234".
TEST_F(SettingsTest, SetValuesAreJsonWhenTheyParseAndTextOtherwise) {
    struct Case {
        const char* assignment;
        const char* path;
        engine::Json expected;
    };
    // The split is at the first equals sign, so "com.other=x" keeps its second one. Quotes around
    // a JSON text are dropped, and a whole number is accepted where the default is a fraction.
    const Case cases[] = {
        {"screen.width=720", "screen.width", 720},
        {"physics.fixedStep=0.02", "physics.fixedStep", 0.02},
        {"net.totalTimeoutSeconds=1", "net.totalTimeoutSeconds", 1},
        {"standins.network.reachable=false", "standins.network.reachable", false},
        {"app.store=amazon", "app.store", "amazon"},
        {"app.packageIdentifier=com.other=x", "app.packageIdentifier", "com.other=x"},
        {"ads.units.banner=1234", "ads.units.banner", "1234"},
        {"ads.units.banner=\"quoted\"", "ads.units.banner", "quoted"},
        {"ads.units.banner=", "ads.units.banner", ""},
        {"standins.extra.anything={\"a\":1}", "standins.extra.anything", engine::Json{{"a", 1}}},
    };
    for (const auto& c : cases) {
        auto s = Load({}, {c.assignment});
        // ASSERT, because the next line dereferences the result.
        ASSERT_TRUE(s) << c.assignment << ": " << error;
        EXPECT_EQ(s->GetJson(c.path), c.expected) << c.assignment;
    }
}

TEST_F(SettingsTest, BadLayersNameTheLayerTheKeyAndWhatWasExpected) {
    // A case fills in either file or set and leaves the other empty. Every part in mustContain has
    // to occur in the message, in no particular order.
    struct Case {
        const char* name;
        std::string file;
        std::string set;
        std::vector<std::string> mustContain;
    };
    const std::string missing = (dir / "missing.json").string();
    // The Write calls run while the table is built, so all the files exist before the first load.
    // The endless file and the 90000 nested brackets check that reading stops at a limit instead
    // of exhausting memory or the stack.
    const Case cases[] = {
        {"not json", Write("bad.json", "{\"screen\": {"), "", {"bad.json", "not valid JSON"}},
        {"missing file", missing, "", {"missing.json", "cannot be read"}},
        {"top level array", Write("arr.json", "[1]"), "", {"arr.json", "object at the top level"}},
        {"wrong type in file",
         Write("w.json", R"({"screen": {"width": "wide"}})"),
         "",
         {"w.json", "screen.width", "expected an integer", "found a string"}},
        {"float for int",
         Write("f.json", R"({"screen": {"height": 19.5}})"),
         "",
         {"f.json", "screen.height"}},
        {"unknown key",
         Write("u.json", R"({"screen": {"widht": 5}})"),
         "",
         {"u.json", "unknown key", "screen.widht"}},
        {"object for scalar", "", "screen.width.x=1", {"--set screen.width", "screen.width", "an integer"}},
        {"bad set value", "", "screen.width=abc", {"--set screen.width", "expected an integer"}},
        {"bool expected",
         "",
         "standins.network.reachable=yes",
         {"standins.network.reachable", "true or false"}},
        {"no equals", "", "screen.width", {"--set screen.width", "key.path=value"}},
        {"empty segment", "", "screen..width=1", {"key.path=value"}},
        {"short sdk key", "", "sdk.key=abc", {"--set sdk.key", "sdk.key", "86"}},
        {"endless timeout",
         "",
         "net.totalTimeoutSeconds=0",
         {"--set net.totalTimeoutSeconds", "expected a number from 0.01 to 300"}},
        {"range in a file",
         Write("r.json", R"({"screen": {"safeArea": {"y": 99999}}})"),
         "",
         {"r.json", "screen.safeArea.y", "expected an integer from 0 to 8192", "found 99999"}},
        {"ranges are not settings", "", "physics.$ranges={}", {"unknown key", "physics.$ranges"}},
        {"nested too deep",
         Write("deep.json", "{\"standins\": {\"extra\": {\"x\": " + std::string(90000, '[') +
                                std::string(90000, ']') + "}}}"),
         "",
         {"deep.json", "nested deeper than 256 levels"}},
        {"endless file", "/dev/zero", "", {"/dev/zero", "cannot be read", "larger than"}},
        {"a directory", dir.path().string(), "", {"cannot be read", "is a directory"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> files, sets;
        // An empty field means that the case has no layer of that sort; passing it on would add a
        // second error.
        if (!c.file.empty()) files.push_back(c.file);
        if (!c.set.empty()) sets.push_back(c.set);
        EXPECT_FALSE(Load(files, sets)) << c.name;
        for (const auto& part : c.mustContain)
            EXPECT_NE(error.find(part), std::string::npos) << c.name << ": " << error;
    }
}

// Here the defaults file itself is at fault: a number without a range, a default of 9 in a range
// of 0 to 5, a range beside a text, and pairs that are reversed or incomplete.
TEST_F(SettingsTest, EveryNumberOfTheDefaultsCarriesARangeThatHoldsIt) {
    struct Case {
        const char* name;
        const char* defaults;
        const char* mustContain;
    };
    const Case cases[] = {
        {"no range", R"({"a": {"n": 1, "m": 2, "$ranges": {"n": [0, 5]}}})", "'a.m' has no range"},
        {"default outside", R"({"a": {"n": 9, "$ranges": {"n": [0, 5]}}})", "from 0 to 5, found 9"},
        {"range of a string", R"({"a": {"s": "x", "$ranges": {"s": [0, 5]}}})", "not a number beside it"},
        {"reversed", R"({"a": {"n": 1, "$ranges": {"n": [5, 0]}}})", "min <= max"},
        {"not a pair", R"({"a": {"n": 1, "$ranges": {"n": [0]}}})", "min <= max"},
    };
    for (const auto& c : cases) {
        // Overwrites the file from SetUp, so loading without further layers can fail only on these
        // defaults.
        Write("settings.json", c.defaults);
        EXPECT_FALSE(Load({}, {})) << c.name;
        EXPECT_NE(error.find(c.mustContain), std::string::npos) << c.name << ": " << error;
    }
    Write("settings.json", R"({"a": {"n": 1, "f": 0.5, "$ranges": {"n": [0, 5], "f": [0, 1]}}, "open": {}})");
    // The open object has no ranges, so even 1e300 is accepted there.
    auto s = Load({}, {"open.any=1e300"});
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->Dump().find("$ranges"), std::string::npos);
    ASSERT_TRUE(s->RangeOf("a.n"));
    // The default decides whether a setting is whole: both ranges are written with whole bounds,
    // but n defaults to 1 and f to 0.5.
    EXPECT_TRUE(s->RangeOf("a.n")->integer);
    EXPECT_FALSE(s->RangeOf("a.f")->integer);
    EXPECT_DOUBLE_EQ(s->RangeOf("a.f")->max, 1.0);
}

// A valid key must be readable through GetString and nowhere else: not in the dump, not in an
// error and not in the log.
TEST_F(SettingsTest, TheSdkKeyNeverAppearsInDumpsOrMessages) {
    // Five characters and 81 repeats give the required 86. The long run of one letter lets the
    // checks below find even a fragment of the key.
    const std::string secret = "Zz9_-" + std::string(81, 'q');
    testing_support::LogCapture log;
    auto s = Load({}, {"sdk.key=" + secret});
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->GetString("sdk.key"), secret);
    EXPECT_EQ(s->Dump().find(secret), std::string::npos);
    // Shows that the dump has content, so the absence of the key above means something.
    EXPECT_NE(s->Dump().find("com.zentrix.game"), std::string::npos);

    // Three refused forms that still carry the key: one character too many, a list instead of a
    // text, and a text in place of the whole "sdk" object.
    for (const std::string& bad :
         {"sdk.key=" + secret + "!", "sdk.key=[\"" + secret + "\"]", "sdk=\"" + secret + "\""}) {
        EXPECT_FALSE(Load({}, {bad})) << bad;
        // Looks for four repeated letters rather than the full key, so a shortened quotation is
        // caught too.
        EXPECT_EQ(error.find("qqqq"), std::string::npos) << error;
    }
    for (const auto& [level, text] : log.Lines())
        EXPECT_EQ(text.find("qqqq"), std::string::npos) << text;
}

// A missing key gives the fallback silently, and the whole number 2 reads as a float. Only a value
// that cannot be given in the requested type is recorded as an error.
TEST_F(SettingsTest, TypedReadsGiveDefaultsForMissingKeysAndRecordWrongTypes) {
    Settings s; // no defaults file: any layer goes, so types are checked on read
    ASSERT_TRUE(s.MergeJson({{"a", {{"n", 5000000000LL}, {"t", "x"}, {"f", 2}}}}, "layer.json", error))
        << error;
    EXPECT_EQ(s.GetInt("missing.key", 7), 7);
    EXPECT_EQ(s.GetFloat("a.f"), 2.0f);
    EXPECT_TRUE(s.Errors().empty());
    // 5000000000 is above 2147483647, the largest 32-bit int, so the fallback of 1 comes back
    // instead of a cut-off number.
    EXPECT_EQ(s.GetInt("a.n", 1), 1);
    EXPECT_EQ(s.GetBool("a.t", true), true);
    // The size is asserted first because the following lines index the list; errors stand in the
    // order of the reads.
    ASSERT_EQ(s.Errors().size(), 2u);
    EXPECT_NE(s.Errors()[0].find("layer.json"), std::string::npos);
    EXPECT_NE(s.Errors()[0].find("a.n"), std::string::npos);
    EXPECT_NE(s.Errors()[1].find("true or false"), std::string::npos);
}

// Both refused layers go to the same object that holds the defaults, so a value written before the
// refusal would show up in the reads below.
TEST_F(SettingsTest, AFailedLayerLeavesTheSettingsAsTheyWere) {
    Settings s;
    ASSERT_TRUE(s.LoadDefaults(dir / "settings.json", error)) << error;
    EXPECT_FALSE(s.ApplyOverride("screen.width=wide", error));
    EXPECT_FALSE(s.MergeJson({{"screen", {{"height", 1}, {"width", "x"}}}}, "x", error));
    EXPECT_EQ(s.GetInt("screen.width"), 1080);
    EXPECT_EQ(s.GetInt("screen.height"), 1920);
}

// Passes one set of settings to the engine's static services and reads it back through their own
// interfaces.
TEST_F(SettingsTest, ConfiguresThePlatformNetworkAndHttpServices) {
    auto s = Load({}, {"platform.installedPackages=[\"com.pelora.app\"]", "standins.network.reachable=false",
                       "standins.network.extraInterfaces=[\"tun0\"]", "net.totalTimeoutSeconds=2.5"});
    ASSERT_TRUE(s) << error;
    ConfigureEngineServices(*s, true);
    EXPECT_EQ(engine::Platform::PackageIdentifier(), "com.zentrix.game");
    EXPECT_TRUE(engine::Platform::IsInstalled("com.pelora.app"));
    EXPECT_FALSE(engine::Network::IsReachable());
    auto names = engine::Network::NetworkInterfaces();
    // Configured interfaces are added after those of the machine, whose number varies, so only the
    // last name is compared.
    EXPECT_EQ(names.back(), "tun0");
    EXPECT_EQ(engine::HttpClient::DefaultTimeouts().total, std::chrono::milliseconds(2500));

    // The services are shared by the whole process, so this also keeps the values above away from
    // later tests. An empty Settings has no timeout, which leaves the built-in 15 seconds.
    ConfigureEngineServices(Settings(), true); // back to the plain defaults
    EXPECT_TRUE(engine::Network::IsReachable());
    EXPECT_EQ(engine::HttpClient::DefaultTimeouts().total, std::chrono::milliseconds(15000));
}

TEST(SettingsDataTest, TheShippedSettingsLoadAndHoldTheBuildSettings) {
    std::string error;
    auto s = Settings::Load({}, {}, error, fs::path(ZENTRIX_SOURCE_DIR) / "data");
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->GetString("app.packageIdentifier"), "com.zentrix.game");
    // Request paths are appended directly to this address, so it has to bring its own slash.
    EXPECT_EQ(s->GetString("urls.stats").back(), '/');
    EXPECT_EQ(s->GetString("urls.consent"), "http://127.0.0.1:8765/") << "the development server";
    EXPECT_FALSE(s->GetString("ads.units.rewarded").empty());
    EXPECT_FLOAT_EQ(s->GetFloat("physics.fixedStep"), 1.0f / 60.0f);
    // Comes last on purpose: the typed reads above would have recorded a value of the wrong type
    // here.
    EXPECT_TRUE(s->Errors().empty());
}

// The shipped defaults: numbers outside a real range stop the start with the range.
TEST(SettingsDataTest, TheShippedSettingsRefuseNumbersOutsideTheirRanges) {
    struct Case {
        const char* set;
        const char* mustContain;
    };
    // Covers both ends of the ranges, including 1e-45, which is positive but far below 0.001. The
    // address cases show that plain http is bound to this machine and that other schemes are
    // refused even there.
    const Case cases[] = {
        {"physics.fixedStep=0", "from 0.001 to 0.1"},
        {"physics.fixedStep=-0.016", "from 0.001 to 0.1"},
        {"physics.fixedStep=1e-45", "from 0.001 to 0.1"},
        {"screen.width=-100", "an integer from 64 to 8192"},
        {"screen.safeArea.height=99999", "an integer from 0 to 8192"},
        {"window.height=0", "from 64 to 8192"},
        {"screen.dpi=0", "from 30 to 2000"},
        {"standins.ads.fillRate=2", "a number from 0 to 1"},
        {"standins.ads.loadFailureRate=-0.5", "from 0 to 1"},
        {"standins.analytics.dependencyFailures=-1", "from 0 to 1000"},
        {"net.connectTimeoutSeconds=1e300", "from 0.01 to 300"},
        {"net.totalTimeoutSeconds=301", "from 0.01 to 300"},
        {"urls.stats=http://stats.example.com/", "plain http is allowed only to this machine"},
        {"urls.consent=javascript:alert(1)", "not an http or https address"},
        {"standins.remoteConfig.source=http://config.example.com/x.json", "plain http is allowed only"},
        {"standins.remoteConfig.source=ftp://127.0.0.1/x.json", "not an http or https address"},
        {"standins.remoteConfig.fetchSeconds=1e9", "from 0 to 300"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Settings::Load({}, {c.set}, error, fs::path(ZENTRIX_SOURCE_DIR) / "data")) << c.set;
        // Takes the part before the first equals sign, so "screen.width=-100" must produce a
        // message with 'screen.width' in quotes.
        std::string key = std::string(c.set).substr(0, std::string(c.set).find('='));
        EXPECT_NE(error.find("'" + key + "'"), std::string::npos) << error;
        EXPECT_NE(error.find(c.mustContain), std::string::npos) << error;
    }
}

// The variable is read on each call: once it is unset, the same function finds the folder beside
// the program. Those two paths are compared in canonical form, since they may reach one folder by
// different routes.
TEST(SettingsDataTest, TheDataFolderCanComeFromTheEnvironment) {
    ::setenv("ZENTRIX_DATA_DIR", "/tmp/zentrix-elsewhere", 1);
    EXPECT_EQ(Settings::FindDataFolder(), fs::path("/tmp/zentrix-elsewhere"));
    ::unsetenv("ZENTRIX_DATA_DIR");
    // The build puts the data next to each program it makes.
    EXPECT_EQ(fs::canonical(Settings::FindDataFolder()),
              fs::canonical(fs::path(ZENTRIX_SOURCE_DIR) / "data"));
}

} // namespace

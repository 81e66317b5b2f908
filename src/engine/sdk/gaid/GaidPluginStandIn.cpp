/*
 * Answers identifier requests with a delay and makes the identifier itself. GetGaid settles the
 * answer at once from the configuration and the request count, both under _mutex, then passes it
 * through the plugin's thread to the main thread, where it becomes an engine message. Separately,
 * the static DeviceIdentifier reads a stored UUID or makes and stores a new one; it does not touch
 * the configuration, so its result has to be handed over through Configure.
 */
#include "engine/sdk/gaid/GaidPluginStandIn.h"

#include "engine/Log.h"
#include "engine/io/ReadFile.h"
#include "engine/platform/PrivateFiles.h"
#include "engine/runtime/MainThreadQueue.h"
#include "engine/runtime/StandInThread.h"
#include "engine/sdk/EngineMessages.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <system_error>

namespace engine::sdk {
namespace {

StandInThread& PluginThread() {
    static StandInThread thread("gaid-plugin");
    return thread;
}

// Leading and trailing white space (an edited file may end with a line break).
std::string Trimmed(const std::string& text) {
    // For "\tab\n" first is 1 and the last kept character is at 2, giving a length of 2 - 1 + 1 =
    // 2. Text of white space alone must return early, since substr throws on a start of npos.
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

IGaidPlugin& GaidPlugin() {
    return GaidPluginStandIn::Instance();
}

GaidPluginStandIn& GaidPluginStandIn::Instance() {
    static GaidPluginStandIn plugin;
    return plugin;
}

void GaidPluginStandIn::Configure(const GaidPluginStandInConfig& config) {
    std::lock_guard lock(_mutex);
    _config = config;
    _requests = 0;
}

GaidPluginStandInConfig GaidPluginStandIn::config() const {
    std::lock_guard lock(_mutex);
    return _config;
}

int GaidPluginStandIn::requestCount() const {
    std::lock_guard lock(_mutex);
    return _requests;
}

void GaidPluginStandIn::GetGaid(const std::string& receiverObjectName) {
    std::string method, argument;
    double delay = 0;
    {
        std::lock_guard lock(_mutex);
        // The count is tested before it is raised: with errors = 2, requests 0 and 1 fail and the
        // third succeeds. An empty identifier fails whatever the count.
        const bool fail = _requests < _config.errors || _config.identifier.empty();
        ++_requests;
        method = fail ? "SubmitError" : "SubmitGaid";
        argument = fail ? ERROR_TEXT : _config.identifier;
        delay = _config.answerSeconds;
    }
    // The answer is made on the plugin's thread, as the device's would be, and
    // delivered on the main thread as an engine message.
    PluginThread().Post(
        [receiverObjectName, method, argument] {
            PostToMainThread([receiverObjectName, method, argument] {
                SendEngineMessage(receiverObjectName, method, argument);
            });
        },
        delay);
}

void GaidPluginStandIn::Shutdown() {
    PluginThread().Shutdown();
}

std::string GaidPluginStandIn::RandomUuid() {
    std::random_device device;
    // Drawn as unsigned, because the standard does not allow character types for this
    // distribution.
    std::uniform_int_distribution<unsigned> byte(0, 255);
    unsigned char b[16];
    for (auto& x : b)
        x = static_cast<unsigned char>(byte(device));
    // Only the marked bits are forced: 0xA7 becomes 0x47 here, and 0xFF becomes 0xBF in the next
    // line, so the digit after the third dash is 8, 9, a or b.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40); // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80); // RFC 4122 variant
    // 32 hex digits, 4 dashes and the closing zero.
    char text[37];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                  b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    return text;
}

// Checks the form alone: dashes at the four fixed places and hex digits of either case elsewhere.
// The version and variant bits are not looked at, so a UUID of another version passes too.
bool GaidPluginStandIn::IsUuid(const std::string& text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

std::string GaidPluginStandIn::DeviceIdentifier(const std::filesystem::path& dataDir, std::string& error) {
    const auto file = dataDir / FILE_NAME;
    std::string text, readError;
    if (ReadFileBounded(file, 256, text, readError)) {
        // A stored identifier is returned as written, letter case included, with only the
        // surrounding white space removed.
        if (IsUuid(Trimmed(text))) return Trimmed(text);
        LogWarning("GaidPlugin: " + file.string() +
                   " does not hold an advertising identifier; making a new one");
    }
    const std::string id = RandomUuid();
    // Written whole to a side file first, so a crash never leaves half an identifier,
    // and a full disk leaves no side file.
    std::string why;
    // When the write fails the new identifier is dropped, so the caller does not use one that the
    // next run could not find again.
    if (!PrivateFiles::WriteAtomically(dataDir / FILE_NAME, id + "\n", why)) {
        error = why;
        return {};
    }
    return id;
}

} // namespace engine::sdk

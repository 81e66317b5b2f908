#include "analytics/NetworkStatsSender.h"

#include "engine/Log.h"

namespace {
IProgressStats* g_currentProgressStats = nullptr;
} // namespace

IProgressStats* IProgressStats::Current() {
    if (g_currentProgressStats) return g_currentProgressStats;
    return NetworkStatsSender::instance();
}

void IProgressStats::SetCurrent(IProgressStats* stats) {
    g_currentProgressStats = stats;
}

void NetworkStatsSender::SubmitScore(int score, bool isNewRecord) {
    engine::LogInfo(std::string(LOG_PREFIX) + "report " + ScoreParameters(score, isNewRecord) +
                    " (not sent: no stats connection yet)");
}

std::string NetworkStatsSender::ScoreParameters(int score, bool isNewRecord) {
    return "&score=" + std::to_string(score) + "&is_new_record=" + (isNewRecord ? "True" : "False");
}

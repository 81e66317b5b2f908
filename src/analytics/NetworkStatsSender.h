#pragma once
// Reports the player's progress to the stats server. For now it only writes the
// report it is asked to send to the log; the request itself comes with the stats
// connection. Lives for the whole run; main thread only.
#include "analytics/IProgressStats.h"
#include "core/SingletonMono.h"

#include <string>

class NetworkStatsSender : public SingletonMono<NetworkStatsSender>, public IProgressStats {
  public:
    static constexpr const char* LOG_PREFIX = "Analytics [NetworkStatsSender]: ";

    // Reports `score` (the coin balance, from the coin pickup) with the record flag.
    void SubmitScore(int score, bool isNewRecord) override;

    // The parameter part of a score report: "&score=<score>&is_new_record=True|False".
    static std::string ScoreParameters(int score, bool isNewRecord);
};

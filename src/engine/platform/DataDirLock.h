#pragma once
// One process owns a data directory at a time: an exclusive lock on
// "<dir>/zentrix.lock" held for the life of the object (the system drops it when
// the process ends, however it ends). A second program on the same directory would
// keep its own copy of the progress and the last writer would win.
#include <filesystem>
#include <string>

namespace engine {

class DataDirLock {
  public:
    static constexpr const char* FILE_NAME = "zentrix.lock";

    DataDirLock() = default;
    ~DataDirLock() { Release(); }
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    // Takes the lock without waiting. False with a message for the user when another
    // process holds it (naming its process id) or the lock file cannot be made.
    bool Acquire(const std::filesystem::path& dataDir, std::string& error);
    void Release();
    bool held() const { return _fd >= 0; }

  private:
    int _fd = -1;
};

} // namespace engine

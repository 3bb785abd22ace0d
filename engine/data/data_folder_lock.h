// One process per data folder. The game and the simulator hold the folder
// with an advisory lock (flock on "<folder>/.snakehunt.lock") from before
// the preferences are read until after the last save; a second process on
// the same folder cannot take it and stops with one line instead of writing
// over the first one's progress. The lock goes with the process (a crash or
// a kill releases it), so a stale lock file never locks anyone out.
//
//   std::string error;
//   auto lock = eng::DataFolderLock::Acquire(dataDir, error);
//   if (!lock) { print error; return 2; }
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace eng {

class DataFolderLock {
public:
    // The lock file's name inside the data folder.
    static constexpr const char* kFileName = ".snakehunt.lock";

    // Takes the folder (which must exist) without waiting. Null with `error`
    // set when another process holds it ("the data folder D is in use by
    // another process (pid N)") or the lock file cannot be made. Once held,
    // temporary files that a killed writer left beside prefs.json are removed.
    static std::unique_ptr<DataFolderLock> Acquire(const std::filesystem::path& folder, std::string& error);

    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    const std::filesystem::path& folder() const { return folder_; }

private:
    DataFolderLock(std::filesystem::path folder, int fd) : folder_(std::move(folder)), fd_(fd) {}

    std::filesystem::path folder_;
    int fd_ = -1;
};

}  // namespace eng

// The file that a local SDK backend keeps: one JSON object per line, each
// appended and flushed on its own, so a crash loses no recorded call and a
// half-written line can only be the last one.
#pragma once

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

namespace eng {

class JsonLinesFile {
public:
    // Nothing is opened until the first line is written. An empty path makes
    // a file that writes nothing and reports that once.
    explicit JsonLinesFile(std::filesystem::path path, std::string what);

    // Appends `line` as one line of compact JSON (invalid UTF-8 in texts is
    // replaced, never thrown) and flushes it. A file that cannot be opened or
    // written is reported once with an error naming it; later lines are
    // tried again.
    void Append(const nlohmann::ordered_json& line);

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    std::string what_;
    std::ofstream out_;
    bool reported_ = false;
    std::mutex mutex_;
};

// A new random run identifier: 32 lower-case hex digits in the usual
// 8-4-4-4-12 grouping (a version 4 identifier).
std::string NewSessionId();

// The current UTC time as "YYYY-MM-DDTHH:MM:SS.mmmZ".
std::string UtcTimestamp();

}  // namespace eng

/*
 * Appends JSON objects to a file, one per line, and also provides random session ids and UTC
 * timestamps. Append opens the file on first use, keeps it open between calls and logs a run of
 * failures once; its mutex covers both the stream and the reported_ flag.
 */
#include "engine/sdk/event_file.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <random>

#include "engine/core/log.h"

namespace eng {

JsonLinesFile::JsonLinesFile(std::filesystem::path path, std::string what)
    : path_(std::move(path)), what_(std::move(what)) {}

void JsonLinesFile::Append(const nlohmann::ordered_json& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (path_.empty()) {
        if (!reported_) {
            Log::Error(what_ + ": no data directory is set, so its calls are not written to a file");
            reported_ = true;
        }
        return;
    }
    if (!out_.is_open()) {
        out_.clear();
        out_.open(path_, std::ios::out | std::ios::app | std::ios::binary);
    }
    if (out_.is_open()) {
        // An indent of -1 keeps the object on one line, and the replace handler turns invalid
        // UTF-8 into U+FFFD where dump would otherwise throw.
        out_ << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
        out_.flush();
    }
    if (!out_.is_open() || !out_.good()) {
        if (!reported_) {
            Log::Error(what_ + ": cannot write " + path_.string() + "; its calls are not recorded");
            reported_ = true;
        }
        // Closing makes the next Append try to open the file again.
        out_.close();
        return;
    }
    // A good write rearms the report, so a later failure is logged again.
    reported_ = false;
}

std::string NewSessionId() {
    std::random_device device;
    std::mt19937_64 generator((static_cast<std::uint64_t>(device()) << 32) ^ device() ^
                              static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); i += 8) {
        const std::uint64_t r = generator();
        for (std::size_t k = 0; k < 8; ++k) bytes[i + k] = static_cast<std::uint8_t>(r >> (8 * k));
    }
    // Keeps the low four bits and sets the high four to 4: 0xAB becomes 0x4B.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // variant 1
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Dashes before these bytes give groups of 8-4-4-4-12 digits.
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text;
}

std::string UtcTimestamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // Taken from the same now as the seconds, so the two parts cannot fall on different sides of a
    // second boundary.
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
    return buffer;
}

}  // namespace eng

/*
 * Formats log entries and hands them to stderr and to the registered sinks. The level shortcuts
 * and LogCurrentException all end in Log::Write, which filters by the minimum level and then works
 * from a snapshot of one process-wide state guarded by a mutex. CaptureSink keeps its entries
 * under a mutex of its own, and ScopedLogCapture registers such a sink for the length of a scope.
 */
#include "engine/core/log.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "engine/core/object.h"

namespace eng {
namespace {

struct LogState {
    std::mutex mutex;
    std::vector<std::shared_ptr<LogSink>> sinks;
    LogLevel minLevel = LogLevel::Info;
    bool stderrEnabled = true;
};

// Built on the first call, so logging works from static initialisers in other files, whatever
// order they run in.
LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
        case LogLevel::Exception: return "exception";
    }
    return "info";
}

// `level` is written only on a match: "WARN" gives Warning and true, "debug" gives false and
// leaves it as it was.
bool ParseLogLevel(const std::string& text, LogLevel& level) {
    std::string t = text;
    // Takes unsigned char because std::tolower is undefined for the negative values a plain char
    // can hold.
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
    if (t == "info") level = LogLevel::Info;
    else if (t == "warning" || t == "warn") level = LogLevel::Warning;
    else if (t == "error") level = LogLevel::Error;
    else if (t == "exception") level = LogLevel::Exception;
    else return false;
    return true;
}

void CaptureSink::Write(const LogEntry& entry) {
    std::lock_guard lock(mutex_);
    entries_.push_back(entry);
}

// Returns a copy, so the caller can walk it while other threads go on writing.
std::vector<LogEntry> CaptureSink::entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

bool CaptureSink::Contains(const std::string& text) const {
    std::lock_guard lock(mutex_);
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const LogEntry& e) { return e.message.find(text) != std::string::npos; });
}

bool CaptureSink::Contains(LogLevel level, const std::string& text) const {
    std::lock_guard lock(mutex_);
    return std::any_of(entries_.begin(), entries_.end(), [&](const LogEntry& e) {
        return e.level == level && e.message.find(text) != std::string::npos;
    });
}

std::size_t CaptureSink::Count(LogLevel level) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [&](const LogEntry& e) { return e.level == level; }));
}

void CaptureSink::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

void Log::Write(LogLevel level, const std::string& message, const Object* context) {
    LogState& s = State();
    std::vector<std::shared_ptr<LogSink>> sinks;
    bool toStderr = false;
    {
        // The lock covers only the filter and the snapshot. Sinks run after it is released, so a
        // sink may call Log itself without deadlocking on this non-recursive mutex. The copied
        // shared_ptrs keep a sink alive when RemoveSink drops it meanwhile; it may then still get
        // this entry.
        std::lock_guard lock(s.mutex);
        if (level < s.minLevel) return;
        sinks = s.sinks;
        toStderr = s.stderrEnabled;
    }
    LogEntry entry{level, message, context && context->alive() ? context->LogName() : std::string()};
    if (toStderr) {
        // An error "no mesh" with context "Door" becomes "error: no mesh (Door)".
        std::string line = std::string(LogLevelName(level)) + ": " + message;
        if (!entry.context.empty()) line += " (" + entry.context + ")";
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    }
    for (const auto& sink : sinks) sink->Write(entry);
}

void Log::Info(const std::string& m, const Object* c) { Write(LogLevel::Info, m, c); }
void Log::Warning(const std::string& m, const Object* c) { Write(LogLevel::Warning, m, c); }
void Log::Error(const std::string& m, const Object* c) { Write(LogLevel::Error, m, c); }
void Log::Exception(const std::exception& e, const Object* c) { Write(LogLevel::Exception, e.what(), c); }
void Log::Exception(const std::string& m, const Object* c) { Write(LogLevel::Exception, m, c); }

void Log::SetMinLevel(LogLevel level) {
    std::lock_guard lock(State().mutex);
    State().minLevel = level;
}

LogLevel Log::minLevel() {
    std::lock_guard lock(State().mutex);
    return State().minLevel;
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
    std::lock_guard lock(State().mutex);
    State().sinks.push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    std::lock_guard lock(State().mutex);
    auto& sinks = State().sinks;
    // Drops every registration of this sink; one added twice gets each entry twice until then.
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

void Log::SetStderrEnabled(bool enabled) {
    std::lock_guard lock(State().mutex);
    State().stderrEnabled = enabled;
}

void LogCurrentException(const std::string& where, const Object* context) {
    try {
        // Rethrows the exception being handled only to sort it by type. With none being handled, a
        // bare throw ends in std::terminate.
        throw;
    } catch (const std::exception& e) {
        Log::Exception(e, context);
    } catch (...) {
        Log::Exception("unknown exception in " + where, context);
    }
}

ScopedLogCapture::ScopedLogCapture(bool silenceStderr)
    : sink_(std::make_shared<CaptureSink>()), silenced_(silenceStderr) {
    Log::AddSink(sink_);
    if (silenced_) Log::SetStderrEnabled(false);
}

ScopedLogCapture::~ScopedLogCapture() {
    Log::RemoveSink(sink_);
    if (silenced_) Log::SetStderrEnabled(true);
}

}  // namespace eng

// The engine log: four levels, an optional context object, pluggable sinks.
// By default lines go to stderr as "LEVEL: message [context]".
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace eng {

class Object;

enum class LogLevel { Info = 0, Warning = 1, Error = 2, Exception = 3 };

// "info", "warning", "error", "exception"; parsing is case-insensitive and
// accepts "warn"; false for anything else.
const char* LogLevelName(LogLevel level);
bool ParseLogLevel(const std::string& text, LogLevel& level);

struct LogEntry {
    LogLevel level;
    std::string message;
    std::string context;  // the context object's name, "" without one
};

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(const LogEntry& entry) = 0;
};

// Keeps every entry in memory (tests).
class CaptureSink : public LogSink {
public:
    void Write(const LogEntry& entry) override;
    std::vector<LogEntry> entries() const;
    // True when some entry of `level` contains `text`.
    bool Contains(const std::string& text) const;
    bool Contains(LogLevel level, const std::string& text) const;
    std::size_t Count(LogLevel level) const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<LogEntry> entries_;
};

class Log {
public:
    static void Info(const std::string& message, const Object* context = nullptr);
    static void Warning(const std::string& message, const Object* context = nullptr);
    static void Error(const std::string& message, const Object* context = nullptr);
    static void Exception(const std::exception& error, const Object* context = nullptr);
    static void Exception(const std::string& message, const Object* context = nullptr);
    static void Write(LogLevel level, const std::string& message, const Object* context = nullptr);

    // Entries below `level` are dropped before they reach any sink.
    static void SetMinLevel(LogLevel level);
    static LogLevel minLevel();

    // The stderr sink is installed at start; AddSink adds, RemoveSink removes.
    static void AddSink(std::shared_ptr<LogSink> sink);
    static void RemoveSink(const std::shared_ptr<LogSink>& sink);
    static void SetStderrEnabled(bool enabled);
};

// Logs the exception being handled at exception level; call it only inside a
// catch block. `where` names what threw when the exception is not a
// std::exception ("a tween", "a timer handler").
void LogCurrentException(const std::string& where, const Object* context = nullptr);

// Adds a capture sink for the scope of a test and removes it afterwards.
class ScopedLogCapture {
public:
    explicit ScopedLogCapture(bool silenceStderr = true);
    ~ScopedLogCapture();
    CaptureSink& operator*() { return *sink_; }
    CaptureSink* operator->() { return sink_.get(); }

private:
    std::shared_ptr<CaptureSink> sink_;
    bool silenced_;
};

}  // namespace eng

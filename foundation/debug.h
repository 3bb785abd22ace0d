// The logging facade: the system's one road for diagnostic lines, written to
// eng::Log.
//
//   tev::debug::Log("Eaten: ", ...);                  // any value with a text form
//   tev::debug::LogWarningFormat(this, "{0} of {1}", eaten, total);
//
// Message forms take any value (see ToText in text.h), turn it into text and
// end it with the platform's new line; the context object, where given, is
// attached to the entry (second in the message forms, first in the format
// forms). The format forms format themselves ({0}, {1}, "{{" and "}}") and
// add the new line. The one-argument LogWarning hands its message's text on
// without a new line. The exception forms add nothing. A missing message (a
// null pointer or an empty optional) raises NullReferenceException before
// anything is written, except in the one-argument LogWarning, which writes
// "Null". A bad format raises FormatException and writes nothing.
//
// devdebug offers the same operations for development and editor builds
// only. Write its calls through the TEV_DEVDEBUG macro:
//
//   TEV_DEVDEBUG::Log(ExpensiveReport());
//
// In a build that defines neither DEVELOPMENT_BUILD nor ENGINE_EDITOR the
// call is dropped where it is written, together with the evaluation of its
// arguments.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/log.h"
#include "foundation/errors.h"
#include "foundation/language_ext.h"
#include "foundation/text.h"

namespace tev {

namespace detail {

template <class M>
bool IsMissingMessage(const M& message) {
    using D = std::decay_t<M>;
    if constexpr (std::is_array_v<M>) {
        return false;
    } else if constexpr (std::is_pointer_v<D> || std::is_same_v<D, std::nullptr_t>) {
        return message == nullptr;
    } else if constexpr (requires { message.has_value(); }) {
        return !message.has_value();
    } else {
        return false;
    }
}

template <class M>
std::string MessageText(const M& message) {
    using D = std::decay_t<M>;
    if (IsMissingMessage(message)) throw NullReferenceException();
    if constexpr (requires {
                      message.has_value();
                      *message;
                  }) {
        return ToText(*message);
    } else if constexpr (std::is_same_v<D, std::nullptr_t>) {
        return std::string();
    } else {
        return ToText(message);
    }
}

// The text followed by the platform's new line.
inline std::string WithNewLine(const std::string& text) { return StringExt::AppendNewLineEnd(text); }

}  // namespace detail

class debug {
public:
    debug() = default;

    template <class M>
    static void Log(const M& message) {
        eng::Log::Info(detail::WithNewLine(detail::MessageText(message)));
    }
    template <class M>
    static void Log(const M& message, const eng::Object* context) {
        eng::Log::Info(detail::WithNewLine(detail::MessageText(message)), context);
    }

    template <class M>
    static void LogError(const M& message) {
        eng::Log::Error(detail::WithNewLine(detail::MessageText(message)));
    }
    template <class M>
    static void LogError(const M& message, const eng::Object* context) {
        eng::Log::Error(detail::WithNewLine(detail::MessageText(message)), context);
    }

    template <class... Args>
    static void LogErrorFormat(std::string_view format, const Args&... args) {
        eng::Log::Error(detail::WithNewLine(Format(format, args...)));
    }
    template <class... Args>
    static void LogErrorFormat(const eng::Object* context, std::string_view format, const Args&... args) {
        eng::Log::Error(detail::WithNewLine(Format(format, args...)), context);
    }

    static void LogException(const std::exception& exception) { eng::Log::Exception(exception); }
    static void LogException(const std::exception& exception, const eng::Object* context) {
        eng::Log::Exception(exception, context);
    }

    template <class... Args>
    static void LogFormat(std::string_view format, const Args&... args) {
        eng::Log::Info(detail::WithNewLine(Format(format, args...)));
    }
    template <class... Args>
    static void LogFormat(const eng::Object* context, std::string_view format, const Args&... args) {
        eng::Log::Info(detail::WithNewLine(Format(format, args...)), context);
    }

    // The message's text, unchanged: no new line ("Null" for a missing message).
    template <class M>
    static void LogWarning(const M& message) {
        if (detail::IsMissingMessage(message)) {
            eng::Log::Warning("Null");
            return;
        }
        eng::Log::Warning(detail::MessageText(message));
    }
    template <class M>
    static void LogWarning(const M& message, const eng::Object* context) {
        eng::Log::Warning(detail::WithNewLine(detail::MessageText(message)), context);
    }

    template <class... Args>
    static void LogWarningFormat(std::string_view format, const Args&... args) {
        eng::Log::Warning(detail::WithNewLine(Format(format, args...)));
    }
    template <class... Args>
    static void LogWarningFormat(const eng::Object* context, std::string_view format, const Args&... args) {
        eng::Log::Warning(detail::WithNewLine(Format(format, args...)), context);
    }
};

// The development-build twin of debug: in a build that defines
// DEVELOPMENT_BUILD or ENGINE_EDITOR every operation forwards to the debug
// operation of the same signature; in any other build it writes nothing, also
// when called directly. Call it through TEV_DEVDEBUG, which drops the
// evaluation of the arguments as well. The two builds' forms are distinct
// types, so translation units of either kind can share one program.
template <bool Enabled>
class basic_devdebug {
public:
    basic_devdebug() = default;

    template <class M>
    static void Log(const M& message) {
        if constexpr (Enabled) debug::Log(message);
    }
    template <class M>
    static void Log(const M& message, const eng::Object* context) {
        if constexpr (Enabled) debug::Log(message, context);
    }
    template <class M>
    static void LogError(const M& message) {
        if constexpr (Enabled) debug::LogError(message);
    }
    template <class M>
    static void LogError(const M& message, const eng::Object* context) {
        if constexpr (Enabled) debug::LogError(message, context);
    }
    template <class... Args>
    static void LogErrorFormat(std::string_view format, const Args&... args) {
        if constexpr (Enabled) debug::LogErrorFormat(format, args...);
    }
    template <class... Args>
    static void LogErrorFormat(const eng::Object* context, std::string_view format, const Args&... args) {
        if constexpr (Enabled) debug::LogErrorFormat(context, format, args...);
    }
    static void LogException(const std::exception& exception) {
        if constexpr (Enabled) debug::LogException(exception);
    }
    static void LogException(const std::exception& exception, const eng::Object* context) {
        if constexpr (Enabled) debug::LogException(exception, context);
    }
    template <class... Args>
    static void LogFormat(std::string_view format, const Args&... args) {
        if constexpr (Enabled) debug::LogFormat(format, args...);
    }
    template <class... Args>
    static void LogFormat(const eng::Object* context, std::string_view format, const Args&... args) {
        if constexpr (Enabled) debug::LogFormat(context, format, args...);
    }
    template <class M>
    static void LogWarning(const M& message) {
        if constexpr (Enabled) debug::LogWarning(message);
    }
    template <class M>
    static void LogWarning(const M& message, const eng::Object* context) {
        if constexpr (Enabled) debug::LogWarning(message, context);
    }
    template <class... Args>
    static void LogWarningFormat(std::string_view format, const Args&... args) {
        if constexpr (Enabled) debug::LogWarningFormat(format, args...);
    }
    template <class... Args>
    static void LogWarningFormat(const eng::Object* context, std::string_view format, const Args&... args) {
        if constexpr (Enabled) debug::LogWarningFormat(context, format, args...);
    }

private:
    // The build symbols under which devdebug calls exist.
    static constexpr std::string_view DevelopmentBuild = "DEVELOPMENT_BUILD";
    static constexpr std::string_view EngineEditor = "ENGINE_EDITOR";
};

#if defined(DEVELOPMENT_BUILD) || defined(ENGINE_EDITOR)
using devdebug = basic_devdebug<true>;
#else
using devdebug = basic_devdebug<false>;
#endif

// A sink for trace output (two text operations).
class TevTraceListener {
public:
    virtual ~TevTraceListener() = default;
    virtual void Write(std::string_view message) = 0;
    virtual void WriteLine(std::string_view message) = 0;
};

// Writes trace output to the engine's info log. Each message is read as a
// composite format without arguments ("{{" gives "{"; any placeholder raises
// FormatException and writes nothing); no new line is added by either
// operation. Nothing registers it.
class EngineDebugTraceListener final : public TevTraceListener {
public:
    // The one listener, made on first use (thread-safe).
    static EngineDebugTraceListener& Instance();

    void Write(std::string_view message) override;
    void WriteLine(std::string_view message) override;

private:
    EngineDebugTraceListener() = default;
};

}  // namespace tev

#if defined(DEVELOPMENT_BUILD) || defined(ENGINE_EDITOR)
#define TEV_DEVDEBUG ::tev::devdebug
#else
// The else branch is compiled (so the call stays checked) but never runs.
#define TEV_DEVDEBUG \
    if (true) {      \
    } else ::tev::devdebug
#endif

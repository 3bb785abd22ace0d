/*
 * Sends trace messages from one shared listener to the engine's info log, running each through
 * FormatComposite with no arguments first.
 */
#include "foundation/debug.h"

namespace tev {

EngineDebugTraceListener& EngineDebugTraceListener::Instance() {
    static EngineDebugTraceListener instance;
    return instance;
}

void EngineDebugTraceListener::Write(std::string_view message) { eng::Log::Info(FormatComposite(message, {})); }

void EngineDebugTraceListener::WriteLine(std::string_view message) { eng::Log::Info(FormatComposite(message, {})); }

}  // namespace tev

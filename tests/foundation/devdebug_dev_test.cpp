// devdebug in a development build: every call writes exactly what the debug
// operation of the same signature writes.
#define DEVELOPMENT_BUILD 1

#include <gtest/gtest.h>

#include <string>

#include "engine/core/core.h"
#include "foundation/debug.h"

namespace {

TEST(DevdebugDevelopmentBuild, CallsWriteWhatDebugWrites) {
    eng::Engine engine;
    eng::ScopedLogCapture log;
    int evaluated = 0;
    TEV_DEVDEBUG::Log((++evaluated, std::string("dev")));
    TEV_DEVDEBUG::LogWarning("plain");
    TEV_DEVDEBUG::LogErrorFormat("{0}-{1}", 1, 2);
    EXPECT_EQ(evaluated, 1);
    const auto entries = log->entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].message, "dev\n");
    EXPECT_EQ(entries[1].message, "plain");
    EXPECT_EQ(entries[2].message, "1-2\n");
    EXPECT_EQ(entries[2].level, eng::LogLevel::Error);
}

}  // namespace

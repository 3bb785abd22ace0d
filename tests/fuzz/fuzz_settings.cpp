// libFuzzer harness: the build settings and layers files. Each input is
// written to a file of its own and read as both; every problem is a
// std::runtime_error naming the file, and what is accepted keeps its rules
// (relative scene paths, layers 0 to 31).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "engine/core/scene.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("snakehunt-fuzz-settings-" + std::to_string(::getpid()) + ".json");
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const std::string name = file.string();
    try {
        for (const std::string& scene : eng::ReadBuildSettings(name)) {
            if (scene.empty() || scene[0] == '/') std::abort();
        }
    } catch (const std::runtime_error& e) {
        if (std::string(e.what()).rfind(name + ": ", 0) != 0) std::abort();
    }
    try {
        for (const auto& [layer, number] : eng::ReadLayerSettings(name)) {
            if (number < 0 || number > 31) std::abort();
        }
    } catch (const std::runtime_error& e) {
        if (std::string(e.what()).rfind(name + ": ", 0) != 0) std::abort();
    }
    return 0;
}

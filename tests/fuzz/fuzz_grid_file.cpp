// libFuzzer harness: the fire grid file reader with its validation. Any text
// either reads as a grid that passes the validation (or as no grid, for
// null) or is refused with an InvalidDataException saying why; a grid that is
// read is written and read back to the very same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "fire/grid_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    tev::TevGridInfoJsonReader reader;
    std::shared_ptr<tev::TevGridInfo> grid;
    try {
        grid = reader.Read(text);
    } catch (const tev::InvalidDataException& e) {
        if (std::string(e.what()).empty()) std::abort();  // a refusal always says why
        return 0;
    }
    if (!grid) return 0;
    tev::TevGridInfoJsonReader::Validate(*grid);  // throws (and so fails the run) when it lets a bad grid through
    const std::string written = tev::TevGridInfoJsonWriter::ToJson(*grid);
    std::shared_ptr<tev::TevGridInfo> again;
    try {
        again = reader.Read(written);
    } catch (const tev::InvalidDataException&) {
        std::abort();  // the writer's text of a valid grid always reads back
    }
    if (!again || tev::TevGridInfoJsonWriter::ToJson(*again) != written) std::abort();
    return 0;
}

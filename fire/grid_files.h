// Grid files: where a scene's fire grid is kept, and its JSON form.
//
//   auto where = std::make_shared<tev::TevPersistentGridInfoJsonFileInfo>(sceneName);
//   std::shared_ptr<tev::TevGridInfo> grid = tev::TevGridInfoJsonReader(where).Read();  // null: no grid
//   if (!grid) ... build one, then tev::TevGridInfoJsonWriter(where).Write(*grid);
//
// Locations, for the scene Level3:
//   default, persistent   (persistent data folder)/Data/GridInfos/Level3.json
//   resources             Data/GridInfos/Level3 (a resource path, no extension; read-only:
//                         a writer given it writes to the persistent location)
// The file name is the scene name made safe: path separators, control
// characters and ".." become "_", so a name never leaves Data/GridInfos.
//
// The file is one compact JSON object with one member per property of
// TevGridInfo, in this order: "IsFireStarted", "Flammable", "BorderEmit",
// "FireSpreaded", "Resolution", "HitPoint", "LifeTime", "MeshBurnAmount",
// "Smoke", "MeshToNodeMapping" ({"0": [cells...], ...}), "FlammableIndexes",
// "FlammableIndexesHashSet", "XLength", "YLength", "ZLength", "BorderIndexes",
// "CellSize", "Maxs", "MaxsMinsDif", "Mins", "PivotPoint", "Positions",
// "ReferencePoint". Vectors are {"x": .., "y": .., "z": ..}; floats are the
// shortest text that reads back to the same 32-bit value, whole ones with
// ".0" (50.0); an empty array is [] (null reads as one too); a float that is
// not finite is written null (and such a file does not read back).
//
// Reading matches member names exactly or else ignoring case, ignores members
// it does not know (in vector objects too) and leaves missing members as a new
// record has them; "null" is no grid. A grid read is validated before use:
// positive lengths whose product is at most TevMaxGridCellCount, every cell
// array with one entry per cell, every cell index in range, a finite positive
// cell size, finite bounds, cells wider than the float spacing at the bounds,
// and 32-bit cell indexes for Maxs and for the grid-space origin (the fire
// component's own place), so that the points the fire looks up have a cell.
// A file that fails any of this is logged as one error line naming the file
// and what is wrong, and reads as no grid.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "fire/fire_grid.h"
#include "foundation/date_time.h"
#include "foundation/errors.h"

namespace tev {

// The largest grid file read (1 GiB): far above the file of any real scene's
// grid (about 100 bytes a cell).
inline constexpr std::size_t TevMaxGridFileBytes = std::size_t{1} << 30;

// The data of a file or text is not what it must be.
class InvalidDataException : public TevException {
public:
    explicit InvalidDataException(const std::string& message) : TevException(message) {}
};

class ITevGridInfoFileInfo {
public:
    virtual ~ITevGridInfoFileInfo() = default;
    virtual std::string DirectoryName() const = 0;
    virtual std::string FileName() const = 0;
    virtual std::string FileNameExtension() const = 0;
    virtual std::string RootDirectoryName() const = 0;
    virtual std::string GetFullDirectoryPath() const = 0;
    virtual std::string GetFullPath() const = 0;
};

// (persistent data folder)/Data/GridInfos/(name).json
class TevDefaultGridInfoJsonFileInfo : public ITevGridInfoFileInfo {
public:
    explicit TevDefaultGridInfoJsonFileInfo(std::string_view fileName);
    std::string DirectoryName() const override { return "GridInfos"; }
    std::string FileName() const override { return fileName; }
    std::string FileNameExtension() const override { return ".json"; }
    std::string RootDirectoryName() const override { return "Data"; }
    std::string GetFullDirectoryPath() const override;
    std::string GetFullPath() const override;

    // `name` with separators, control characters and ".." replaced by "_"
    // ("_" for an empty name or ".").
    static std::string MakeSafeFileName(std::string_view name);

private:
    std::string fileName;
};

// The same place as the default kind.
class TevPersistentGridInfoJsonFileInfo : public TevDefaultGridInfoJsonFileInfo {
public:
    using TevDefaultGridInfoJsonFileInfo::TevDefaultGridInfoJsonFileInfo;
    std::string GetFullDirectoryPath() const override;
};

// Data/GridInfos/(name), a path in the application's read-only resources.
class TevResourcesGridInfoJsonFileInfo : public TevDefaultGridInfoJsonFileInfo {
public:
    using TevDefaultGridInfoJsonFileInfo::TevDefaultGridInfoJsonFileInfo;
    std::string GetFullDirectoryPath() const override;
    std::string GetFullPath() const override;
};

class ITevGridInfoReader {
public:
    virtual ~ITevGridInfoReader() = default;
    virtual std::shared_ptr<ITevGridInfoFileInfo> FileInfo() const = 0;
    virtual std::shared_ptr<TevGridInfo> Read() = 0;
    virtual std::shared_ptr<TevGridInfo> Read(const std::string& text) = 0;
};

class TevGridInfoJsonReader : public ITevGridInfoReader {
public:
    // For Read(text) only.
    TevGridInfoJsonReader() = default;
    explicit TevGridInfoJsonReader(std::shared_ptr<ITevGridInfoFileInfo> fileInfo) : fileInfo(std::move(fileInfo)) {}

    std::shared_ptr<ITevGridInfoFileInfo> FileInfo() const override { return fileInfo; }
    // The grid in the file at FileInfo()'s full path; null when its directory
    // or the file does not exist, and null with one error line (naming the
    // file) when it is not a regular file, is larger than TevMaxGridFileBytes,
    // cannot be read or is not a valid grid. Without a location:
    // InvalidDataException " cannot be 'null'".
    std::shared_ptr<TevGridInfo> Read() override;
    // The grid the text describes, validated; null for "null". Throws
    // InvalidDataException saying what is wrong.
    std::shared_ptr<TevGridInfo> Read(const std::string& text) override;
    // Read(text) for a text from `sourceName` (a resource, say): an invalid
    // text is one error line naming the source, and null.
    std::shared_ptr<TevGridInfo> Read(const std::string& text, const std::string& sourceName);

    // Throws InvalidDataException when `grid` cannot be used safely.
    static void Validate(const TevGridInfo& grid);

private:
    std::shared_ptr<ITevGridInfoFileInfo> fileInfo;
};

class ITevGridInfoWriter {
public:
    virtual ~ITevGridInfoWriter() = default;
    virtual std::shared_ptr<ITevGridInfoFileInfo> FileInfo() const = 0;
    virtual void Write(const TevGridInfo& gridInfo) = 0;
};

class TevGridInfoJsonWriter : public ITevGridInfoWriter {
public:
    explicit TevGridInfoJsonWriter(std::shared_ptr<ITevGridInfoFileInfo> fileInfo) : fileInfo(std::move(fileInfo)) {}
    std::shared_ptr<ITevGridInfoFileInfo> FileInfo() const override { return fileInfo; }
    // Creates the full directory path when missing, then writes the grid's
    // JSON text to the full path, replacing any file there (through a
    // temporary file, so a failed write never leaves half a file). A resources
    // location writes to the persistent location of the same name. Throws
    // std::runtime_error naming the file when the file system refuses.
    void Write(const TevGridInfo& gridInfo) override;
    // The path Write writes to.
    std::string TargetPath() const;

    // The JSON text of `grid`, as written to files.
    static std::string ToJson(const TevGridInfo& grid);

private:
    std::shared_ptr<ITevGridInfoFileInfo> fileInfo;
};

class ITevGridInfoFileNameGenerator {
public:
    virtual ~ITevGridInfoFileNameGenerator() = default;
    virtual std::string Generate(const std::string& name) = 0;
};

// The name unchanged.
class TevGridInfoFileNameGenerator : public ITevGridInfoFileNameGenerator {
public:
    std::string Generate(const std::string& name) override { return name; }
};

// "{0}-{1:yyyy.MM.dd HH.mm}" with the local date and time: Level3-2026.12.18 09.05.
class TevByDateGridInfoFileNameGenerator : public ITevGridInfoFileNameGenerator {
public:
    std::string Generate(const std::string& name) override { return Generate(name, DateTime::Now()); }
    static std::string Generate(const std::string& name, const DateTime& at);
};

struct TevGridInfoJsonStringExt {
    // A reader with a persistent location for `name`, then Read().
    static std::shared_ptr<TevGridInfo> ReadJsonGridInfoByFileName(const std::string& name);
};

}  // namespace tev

// Reading the game's data files (build settings, layers, scenes, templates,
// resources, preferences, input scripts) safely: whatever is on disk, a read
// ends with the text or with one reason, never with a hang, an endless read
// or an escaping exception.
//
//   std::string text, why;
//   if (!eng::ReadDataFile(path, text, why)) Log::Error(path + ": " + why);
//   nlohmann::json doc;
//   if (!eng::ParseJsonText(text, doc, why)) Log::Error(path + ": " + why);
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace eng {

// The largest data file read (16 MiB): far above any scene or save, far
// below what would hurt to hold in memory.
inline constexpr std::size_t kMaxDataFileBytes = std::size_t{16} << 20;
// The deepest nesting of arrays and objects a JSON data file may have: far
// above any real file, low enough that code walking a document recursively
// stays well within the stack.
inline constexpr int kMaxJsonDepth = 2048;

// Reads the whole file into `out`. Only a regular file (or a symlink to one)
// is read, and at most `maxBytes`: a FIFO, a device or a folder, a file that
// cannot be opened and one that is larger fail with `error` saying why
// ("is not a regular file", "is larger than 16777216 bytes", "cannot be read
// (No such file or directory)"), without the file's name. Never blocks on a
// FIFO.
bool ReadDataFile(const std::filesystem::path& file, std::string& out, std::string& error,
                  std::size_t maxBytes = kMaxDataFileBytes);

// Parses JSON text. Every failure of the parser (bad syntax, a number out of
// range such as 1e999, bad UTF-8, nesting deeper than kMaxJsonDepth) returns
// false with `error` saying what and where ("not valid JSON: syntax error
// while parsing value - invalid literal at line 3, column 7"), without the
// text it read there, which may be part of a secret.
bool ParseJsonText(const std::string& text, nlohmann::json& out, std::string& error);
bool ParseJsonText(const std::string& text, nlohmann::ordered_json& out, std::string& error);

// The JSON library's message made fit for a log line: without its
// "[json.exception.…] " tag (wherever it stands) and without the "; last read: '…'" fragment,
// which repeats the text read there (a stored record, part of a key). The
// line and column stay; any other text comes back unchanged.
std::string JsonErrorReason(const std::string& message);

// Creates and opens (write only, close-on-exec, mode 0644) a new file beside
// `file` with a name no other process uses at the same time:
// "<file>.tmp-XXXXXX". Returns the descriptor and sets `tmpPath`, or -1 with
// errno set. Writers fill it, sync it and rename it over `file`.
int OpenUniqueTemporary(const std::filesystem::path& file, std::filesystem::path& tmpPath);
// True for a name OpenUniqueTemporary makes for `fileName` ("prefs.json.tmp-a1B2c3").
bool IsTemporaryOf(const std::string& name, const std::string& fileName);

}  // namespace eng

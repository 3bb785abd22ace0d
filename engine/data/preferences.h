// The preferences store: typed entries (32-bit integer, float, text) by key,
// kept for the whole process and persisted by a backend.
//
// A read under another type than the stored one yields that type's default
// (0, 0.0f, "") while HasKey stays true. Reads and writes go to memory; the
// file backend writes the store out at the end of every frame in which it
// changed (see InstallDataModule), on Save() and at shutdown.
//
// File backend: one JSON object, key -> {"int": 3} | {"float": 0.5} |
// {"string": "text"}, keys sorted, floats that are not finite as "inf",
// "-inf", "nan". Written atomically: a temporary file beside it, under a name
// of its own (prefs.json.tmp-XXXXXX), is written, flushed and synced, then
// renamed over the old one, so a crash at any point leaves either the old or
// the new file. A file that cannot be read as that shape (any parse failure,
// a number out of range, more than kMaxFileBytes) is renamed aside
// (prefs.json.corrupt-YYYYMMDD-HHMMSS), one error line names it and what is
// wrong, and the store starts empty; if it cannot be moved aside, it is left
// untouched and nothing is written over it. Something other than a regular
// file in its place (a FIFO, a device, a folder) is never opened for reading
// as a store: one error line, left alone, nothing saved in that run. The same
// holds when the check for the file fails for any reason but its absence (a
// loop of links, a folder that may not be searched, an I/O error): only a
// file that does not exist is a fresh start. A file that is a symbolic link is
// read and written through it: the temporary file goes beside the link's
// target and is renamed over the target (a broken target is moved aside in
// its own folder), so the link stays where it is.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <variant>

namespace eng {

using PreferenceValue = std::variant<int, float, std::string>;
using PreferenceMap = std::map<std::string, PreferenceValue>;

// Where the store is kept between runs.
class PreferencesBackend {
public:
    virtual ~PreferencesBackend() = default;
    // The stored entries (empty when there are none or they were unreadable).
    virtual PreferenceMap Load() = 0;
    // Writes all entries; false when they could not be written (reported by the backend).
    virtual bool Store(const PreferenceMap& entries) = 0;
};

class MemoryPreferencesBackend : public PreferencesBackend {
public:
    PreferenceMap Load() override { return stored; }
    bool Store(const PreferenceMap& entries) override {
        stored = entries;
        ++storeCount;
        return true;
    }
    PreferenceMap stored;
    int storeCount = 0;
};

class FilePreferencesBackend : public PreferencesBackend {
public:
    explicit FilePreferencesBackend(std::filesystem::path file);
    PreferenceMap Load() override;
    bool Store(const PreferenceMap& entries) override;
    const std::filesystem::path& file() const { return file_; }
    // False after a broken file could not be moved aside: it is never written over.
    bool writable() const { return writable_; }

    // The text written for a set of entries (sorted keys, two-space indent).
    static std::string Format(const PreferenceMap& entries);
    // Parses the file text; false with `error` set when it is not the expected shape.
    static bool Parse(const std::string& text, PreferenceMap& out, std::string& error);
    // The largest file read as a store (1 MiB, thousands of entries); a
    // larger one is broken and moved aside.
    static constexpr std::size_t kMaxFileBytes = std::size_t{1} << 20;
    // Removes temporary files that a killed writer left beside the file. Only
    // for the one process that holds the data folder (see DataFolderLock).
    void RemoveStaleTemporaries() const;

    // Tests: make the next Store stop after this step, as a crash would.
    enum class CrashPoint { None, AfterPartialTemp, BeforeRename };
    void SimulateCrashForTest(CrashPoint point) { crash_ = point; }

private:
    PreferenceMap MoveAside(const std::string& error);
    PreferenceMap LeaveAlone(const std::string& error);

    std::filesystem::path file_;
    bool writable_ = true;
    CrashPoint crash_ = CrashPoint::None;
};

class Preferences {
public:
    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes the store through the backend now (when it changed since the last write).
    static void Save();

    // An empty in-memory store (tests); returns the backend to inspect writes.
    static MemoryPreferencesBackend& UseMemoryBackend();
    // The file backend on `file`: loads it now (moving a broken file aside).
    static FilePreferencesBackend& UseFileBackend(const std::filesystem::path& file);
    static void UseBackend(std::unique_ptr<PreferencesBackend> backend);
    // True once a backend was chosen by one of the Use* calls.
    static bool backendChosen();
    // Back to the start state: an empty memory store, no backend chosen (tests).
    static void ResetForTest();

    // True when something changed since the last write.
    static bool dirty();
    // True when the last write through the backend failed (a full disk, a
    // folder that cannot be written, a file the store leaves alone in this
    // run), so changes since the last good write are not stored; false again
    // once a write succeeds. The programs read it after the quit save to
    // report a run whose progress was not saved in their exit status.
    static bool lastWriteFailed();
    // The whole store (tests, tools).
    static PreferenceMap Snapshot();
};

namespace detail {
// The end-of-frame write (skipped after a failed write until the next change).
void FlushPreferencesAtEndOfFrame();
}  // namespace detail

}  // namespace eng

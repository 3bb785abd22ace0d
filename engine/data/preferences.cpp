#include "engine/data/preferences.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <mutex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/data_file.h"
#include "engine/core/log.h"

namespace eng {
namespace {

struct Store {
    std::mutex mutex;
    PreferenceMap entries;
    std::unique_ptr<PreferencesBackend> backend = std::make_unique<MemoryPreferencesBackend>();
    bool dirty = false;
    // A write failed: the end-of-frame flush waits for the next change (an
    // explicit Save still tries), so a full disk does not log every frame.
    bool retryBlocked = false;
    // The last write through the backend failed (cleared by one that succeeds).
    bool writeFailed = false;
    bool chosen = false;
};

Store& S() {
    static Store store;
    return store;
}

template <class T>
void Set(const std::string& key, T value) {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    auto it = s.entries.find(key);
    if (it != s.entries.end() && std::holds_alternative<T>(it->second) && std::get<T>(it->second) == value) {
        // Floats compare equal for +0/-0 only by value; keep the stored bits then.
        if constexpr (!std::is_same_v<T, float>) return;
        else if (std::signbit(std::get<float>(it->second)) == std::signbit(value)) return;
    }
    s.entries[key] = std::move(value);
    s.dirty = true;
    s.retryBlocked = false;
}

template <class T>
T Get(const std::string& key, const T& defaultValue) {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    auto it = s.entries.find(key);
    if (it == s.entries.end()) return defaultValue;
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    // Stored under another type: that type's default, not the caller's.
    return T{};
}

void WriteLocked(Store& s, bool force) {
    if (!s.dirty) return;
    if (s.retryBlocked && !force) return;
    if (s.backend->Store(s.entries)) {
        s.dirty = false;
        s.retryBlocked = false;
        s.writeFailed = false;
    } else {
        s.retryBlocked = true;
        s.writeFailed = true;
    }
}

nlohmann::json FloatJson(float f) {
    if (std::isnan(f)) return "nan";
    if (std::isinf(f)) return f > 0 ? "inf" : "-inf";
    // The shortest text that reads back as the same float (0.1, not 0.100000001).
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, f);
    *res.ptr = '\0';
    return std::strtod(buf, nullptr);
}

std::string TimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The file that holds the store: `file` itself, or, when it is a symbolic
// link, the file the links lead to (which may not exist yet). False with
// `error` set when a link cannot be read or the links go round in a loop.
bool LinkTarget(const std::filesystem::path& file, std::filesystem::path& target, std::string& error) {
    target = file;
    // As many links as the system itself follows before it gives up.
    for (int hops = 0; hops <= 40; ++hops) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0) {
            if (errno == ENOENT) return true;
            error = std::strerror(errno);
            return false;
        }
        if (!S_ISLNK(st.st_mode)) return true;
        std::error_code ec;
        const std::filesystem::path next = std::filesystem::read_symlink(target, ec);
        if (ec) {
            error = ec.message();
            return false;
        }
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    error = std::strerror(ELOOP);
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// File backend

FilePreferencesBackend::FilePreferencesBackend(std::filesystem::path file) : file_(std::move(file)) {}

std::string FilePreferencesBackend::Format(const PreferenceMap& entries) {
    nlohmann::json doc = nlohmann::json::object();  // std::map underneath: sorted keys
    for (const auto& [key, value] : entries) {
        nlohmann::json entry = nlohmann::json::object();
        if (const int* i = std::get_if<int>(&value)) entry["int"] = *i;
        else if (const float* f = std::get_if<float>(&value)) entry["float"] = FloatJson(*f);
        else entry["string"] = std::get<std::string>(value);
        doc[key] = std::move(entry);
    }
    // Texts that are not valid UTF-8 are written with replacement characters
    // rather than failing the whole write.
    return doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

bool FilePreferencesBackend::Parse(const std::string& text, PreferenceMap& out, std::string& error) {
    nlohmann::json doc;
    bool tooDeep = false;
    // The store is flat: anything nested deeper than an entry is dropped as
    // it is read (memory stays bounded) and refuses the file.
    const nlohmann::json::parser_callback_t flat = [&tooDeep](int depth, nlohmann::json::parse_event_t event,
                                                              nlohmann::json&) {
        if (depth >= 3 && (event == nlohmann::json::parse_event_t::object_start ||
                           event == nlohmann::json::parse_event_t::array_start))
            tooDeep = true;
        return !tooDeep;
    };
    try {
        doc = nlohmann::json::parse(text, flat);
    } catch (const nlohmann::json::parse_error& e) {
        // Byte offset to line and column.
        std::size_t line = 1, column = 1;
        for (std::size_t i = 0; i + 1 < e.byte && i < text.size(); ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        error = "is not valid JSON (line " + std::to_string(line) + ", column " + std::to_string(column) + ")";
        return false;
    } catch (const nlohmann::json::out_of_range&) {
        error = "is not valid JSON (a number is out of range)";
        return false;
    } catch (const nlohmann::json::exception&) {
        // Every other refusal of the parser: the file is broken like any other.
        error = "is not valid JSON";
        return false;
    }
    if (tooDeep) {
        error = "is not a JSON object of entries (it nests deeper than {\"key\": {\"int\": n}})";
        return false;
    }
    if (!doc.is_object()) {
        error = "is not a JSON object of entries";
        return false;
    }
    PreferenceMap entries;
    for (const auto& [key, entry] : doc.items()) {
        const std::string shape = "entry \"" + key + "\" is not {\"int\": n}, {\"float\": x} or {\"string\": \"text\"}";
        if (!entry.is_object() || entry.size() != 1) {
            error = shape;
            return false;
        }
        const std::string kind = entry.begin().key();
        const nlohmann::json& v = entry.begin().value();
        if (kind == "int") {
            // Checked as the number written, before any conversion: an
            // unsigned value above 2^63 must not read as a negative one.
            if (v.is_number_unsigned()) {
                if (v.get<unsigned long long>() <= static_cast<unsigned long long>(std::numeric_limits<int>::max())) {
                    entries[key] = static_cast<int>(v.get<unsigned long long>());
                    continue;
                }
            } else if (v.is_number_integer() && v.get<long long>() >= std::numeric_limits<int>::min() &&
                       v.get<long long>() <= std::numeric_limits<int>::max()) {
                entries[key] = static_cast<int>(v.get<long long>());
                continue;
            }
            error = "entry \"" + key + "\" is not a 32-bit integer";
            return false;
        }
        if (kind == "float") {
            if (v.is_number()) {
                entries[key] = static_cast<float>(v.get<double>());
                continue;
            }
            if (v.is_string()) {
                const std::string t = v.get<std::string>();
                if (t == "nan") entries[key] = std::numeric_limits<float>::quiet_NaN();
                else if (t == "inf") entries[key] = std::numeric_limits<float>::infinity();
                else if (t == "-inf") entries[key] = -std::numeric_limits<float>::infinity();
                if (entries.count(key)) continue;
            }
            error = "entry \"" + key + "\" is not a float";
            return false;
        }
        if (kind == "string" && v.is_string()) {
            entries[key] = v.get<std::string>();
            continue;
        }
        error = shape;
        return false;
    }
    out = std::move(entries);
    return true;
}

PreferenceMap FilePreferencesBackend::Load() {
    writable_ = true;
    struct stat st {};
    // Only a file that is not there is a fresh start. Any other failure of the
    // check (a loop of links, a folder that may not be searched, an I/O error)
    // may hide a stored record, which must not be written over.
    if (::stat(file_.c_str(), &st) != 0) {
        if (errno == ENOENT) return {};
        return LeaveAlone(std::string("cannot be checked (") + std::strerror(errno) + ")");
    }
    std::string text, error;
    // A folder, a FIFO or a device in the file's place is not ours to move:
    // it is left alone and nothing is written over it.
    if (!S_ISREG(st.st_mode)) return LeaveAlone("is not a regular file");
    if (!ReadDataFile(file_, text, error, kMaxFileBytes)) {
        // Far larger than any store: broken, so moved aside like any other broken file.
        if (st.st_size > static_cast<off_t>(kMaxFileBytes)) return MoveAside(error);
        return LeaveAlone(error);
    }
    PreferenceMap entries;
    if (Parse(text, entries, error)) return entries;
    return MoveAside(error);
}

PreferenceMap FilePreferencesBackend::LeaveAlone(const std::string& error) {
    Log::Error("Preferences file '" + file_.string() + "' " + error +
               "; it is left as it is and preferences are not saved in this run");
    writable_ = false;
    return {};
}

PreferenceMap FilePreferencesBackend::MoveAside(const std::string& error) {
    // Keep the broken file: move it aside before anything can be written in
    // its place. Through a link, the file moved is the link's target, in its
    // own folder, and the link stays for the next save.
    std::string reason;
    std::filesystem::path target;
    if (!LinkTarget(file_, target, reason)) {
        Log::Error("Preferences file '" + file_.string() + "' " + error + " and could not be moved aside (" + reason +
                   "); it is left as it is, preferences start empty and are not saved in this run");
        writable_ = false;
        return {};
    }
    std::error_code ec;
    std::filesystem::path aside = target.string() + ".corrupt-" + TimeStamp();
    for (int n = 2; std::filesystem::exists(aside, ec); ++n)
        aside = target.string() + ".corrupt-" + TimeStamp() + "-" + std::to_string(n);
    std::filesystem::rename(target, aside, ec);
    if (ec) {
        Log::Error("Preferences file '" + file_.string() + "' " + error + " and could not be moved aside (" +
                   ec.message() + "); it is left as it is, preferences start empty and are not saved in this run");
        writable_ = false;
        return {};
    }
    Log::Error("Preferences file '" + file_.string() + "' " + error + "; moved it to '" + aside.string() +
               "' and started with empty preferences");
    return {};
}

void FilePreferencesBackend::RemoveStaleTemporaries() const {
    std::error_code ec;
    const std::filesystem::path dir = file_.has_parent_path() ? file_.parent_path() : std::filesystem::path(".");
    const std::string name = file_.filename().string();
    for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        if (IsTemporaryOf(it->path().filename().string(), name)) {
            std::error_code rm;
            std::filesystem::remove(it->path(), rm);
        }
    }
}

bool FilePreferencesBackend::Store(const PreferenceMap& entries) {
    if (!writable_) return false;
    const std::string text = Format(entries);
    // A name of its own for each write: two processes (or two stores) on
    // one folder never write into, or rename away, each other's file.
    std::filesystem::path tmp;
    auto fail = [&](const std::string& what, const std::string& reason) {
        if (!tmp.empty()) ::unlink(tmp.c_str());
        Log::Error("Preferences file '" + file_.string() + "' could not be written (" + what + ": " + reason + ")");
        return false;
    };
    auto failErrno = [&](const std::string& what) { return fail(what, std::strerror(errno)); };
    std::error_code ec;
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
    // Through a symbolic link the file written is the link's target, so that
    // a player who keeps the file elsewhere keeps it there; the temporary
    // file goes beside the target, where the rename is atomic.
    std::filesystem::path target;
    std::string reason;
    if (!LinkTarget(file_, target, reason)) return fail("follow the link", reason);
    const std::string beside = target == file_ ? "beside it" : "beside its target '" + target.string() + "'";

    const int fd = OpenUniqueTemporary(target, tmp);
    if (fd < 0) return failErrno("create a temporary file " + beside);
    if (crash_ == CrashPoint::AfterPartialTemp) {
        crash_ = CrashPoint::None;
        WriteAll(fd, text.data(), text.size() / 2);
        ::close(fd);
        return false;
    }
    if (!WriteAll(fd, text.data(), text.size())) {
        const int error = errno;
        ::close(fd);
        return fail("write", std::strerror(error));
    }
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        return fail("fsync", std::strerror(error));
    }
    if (::close(fd) != 0) return failErrno("close");
    if (crash_ == CrashPoint::BeforeRename) {
        crash_ = CrashPoint::None;
        return false;
    }
    if (::rename(tmp.c_str(), target.c_str()) != 0) return failErrno("rename");
    // Make the rename itself durable.
    const std::string dir = target.has_parent_path() ? target.parent_path().string() : ".";
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Facade

int Preferences::GetInt(const std::string& key, int defaultValue) { return Get<int>(key, defaultValue); }
float Preferences::GetFloat(const std::string& key, float defaultValue) { return Get<float>(key, defaultValue); }
std::string Preferences::GetString(const std::string& key, const std::string& defaultValue) {
    return Get<std::string>(key, defaultValue);
}
void Preferences::SetInt(const std::string& key, int value) { Set<int>(key, value); }
void Preferences::SetFloat(const std::string& key, float value) { Set<float>(key, value); }
void Preferences::SetString(const std::string& key, const std::string& value) { Set<std::string>(key, value); }

bool Preferences::HasKey(const std::string& key) {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    return s.entries.count(key) > 0;
}

void Preferences::DeleteKey(const std::string& key) {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    if (s.entries.erase(key) > 0) {
        s.dirty = true;
        s.retryBlocked = false;
    }
}

void Preferences::DeleteAll() {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    if (s.entries.empty()) return;
    s.entries.clear();
    s.dirty = true;
    s.retryBlocked = false;
}

void Preferences::Save() {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    WriteLocked(s, true);
}

void Preferences::UseBackend(std::unique_ptr<PreferencesBackend> backend) {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    s.backend = std::move(backend);
    s.entries = s.backend->Load();
    s.dirty = false;
    s.retryBlocked = false;
    s.writeFailed = false;
    s.chosen = true;
}

MemoryPreferencesBackend& Preferences::UseMemoryBackend() {
    auto backend = std::make_unique<MemoryPreferencesBackend>();
    MemoryPreferencesBackend& ref = *backend;
    UseBackend(std::move(backend));
    return ref;
}

FilePreferencesBackend& Preferences::UseFileBackend(const std::filesystem::path& file) {
    auto backend = std::make_unique<FilePreferencesBackend>(file);
    FilePreferencesBackend& ref = *backend;
    UseBackend(std::move(backend));
    return ref;
}

bool Preferences::backendChosen() {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    return s.chosen;
}

void Preferences::ResetForTest() {
    UseMemoryBackend();
    Store& s = S();
    std::lock_guard lock(s.mutex);
    s.chosen = false;
}

bool Preferences::dirty() {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    return s.dirty;
}

bool Preferences::lastWriteFailed() {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    return s.writeFailed;
}

PreferenceMap Preferences::Snapshot() {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    return s.entries;
}

namespace detail {
void FlushPreferencesAtEndOfFrame() {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    WriteLocked(s, false);
}
}  // namespace detail

}  // namespace eng

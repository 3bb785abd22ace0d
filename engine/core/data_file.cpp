#include "engine/core/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace eng {

namespace {

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

std::string JsonErrorReason(const std::string& message) {
    std::string what = message;
    if (const auto tag = what.find("[json.exception."); tag != std::string::npos) {
        if (const auto close = what.find("] ", tag); close != std::string::npos) what.erase(tag, close + 2 - tag);
    }
    if (const auto read = what.find("; last read: "); read != std::string::npos) {
        const auto rest = what.find(';', read + 2);
        what.erase(read, rest == std::string::npos ? std::string::npos : rest - read);
    }
    return what;
}

bool ReadDataFile(const std::filesystem::path& file, std::string& out, std::string& error, std::size_t maxBytes) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    Fd in{::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (in.fd < 0) {
        error = std::string("cannot be read (") + std::strerror(errno) + ")";
        return false;
    }
    struct stat st {};
    if (::fstat(in.fd, &st) != 0) {
        error = std::string("cannot be read (") + std::strerror(errno) + ")";
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "is not a regular file";
        return false;
    }
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > maxBytes) {
        error = "is larger than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    // Read up to one byte past the limit: a file that grows (or a regular
    // file of the kernel's that reports no size) is still caught.
    std::string text;
    text.resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t used = 0;
    for (;;) {
        if (used == text.size()) {
            if (text.size() > maxBytes) break;
            text.resize(std::min(maxBytes + 1, text.size() * 2 + 4096));
        }
        const ssize_t n = ::read(in.fd, text.data() + used, text.size() - used);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = std::string("cannot be read (") + std::strerror(errno) + ")";
            return false;
        }
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    if (used > maxBytes) {
        error = "is larger than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    text.resize(used);
    out = std::move(text);
    return true;
}

namespace {

template <class J>
bool ParseBounded(const std::string& text, J& out, std::string& error) {
    bool tooDeep = false;
    // The parser itself keeps its nesting on the heap; the limit protects the
    // code that walks the document afterwards. Anything deeper is dropped as
    // it is read, so memory stays bounded too.
    const typename J::parser_callback_t limit = [&tooDeep](int depth, typename J::parse_event_t event, J&) {
        if (depth >= kMaxJsonDepth &&
            (event == J::parse_event_t::object_start || event == J::parse_event_t::array_start)) {
            tooDeep = true;
            return false;
        }
        return !tooDeep;
    };
    J doc;
    try {
        doc = J::parse(text, limit);
    } catch (const nlohmann::json::parse_error& e) {
        error = "not valid JSON: " + JsonErrorReason(e.what());
        return false;
    } catch (const nlohmann::json::out_of_range& e) {
        // 406: a number too large for a double (1e999); the message would quote it.
        error =
            e.id == 406 ? "not valid JSON: a number is out of range" : "not valid JSON: " + JsonErrorReason(e.what());
        return false;
    } catch (const nlohmann::json::exception& e) {
        error = "not valid JSON: " + JsonErrorReason(e.what());
        return false;
    }
    if (tooDeep) {
        error = "not valid JSON: nested more than " + std::to_string(kMaxJsonDepth) + " levels deep";
        return false;
    }
    out = std::move(doc);
    return true;
}

}  // namespace

bool ParseJsonText(const std::string& text, nlohmann::json& out, std::string& error) {
    return ParseBounded(text, out, error);
}

bool ParseJsonText(const std::string& text, nlohmann::ordered_json& out, std::string& error) {
    return ParseBounded(text, out, error);
}

int OpenUniqueTemporary(const std::filesystem::path& file, std::filesystem::path& tmpPath) {
    std::string name = file.string() + ".tmp-XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    // mkostemp makes the file private; a data file is readable like any other.
    ::fchmod(fd, 0644);
    tmpPath = name;
    return fd;
}

bool IsTemporaryOf(const std::string& name, const std::string& fileName) {
    const std::string head = fileName + ".tmp-";
    return name.size() == head.size() + 6 && name.compare(0, head.size(), head) == 0;
}

}  // namespace eng

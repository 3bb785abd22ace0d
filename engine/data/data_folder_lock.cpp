/*
 * Opens or creates the lock file, takes a non-blocking flock on it and hands the open descriptor
 * to the returned object, whose destructor closes it. The text in the file only feeds the message
 * for a refused caller; the flock alone decides who holds the folder.
 */
#include "engine/data/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/data/preferences.h"

namespace eng {

std::unique_ptr<DataFolderLock> DataFolderLock::Acquire(const std::filesystem::path& folder, std::string& error) {
    const std::filesystem::path file = folder / kFileName;
    // There is no O_TRUNC, because the holder's process id must survive a refused attempt.
    // O_CLOEXEC keeps a program started through exec from inheriting the descriptor and holding
    // the lock on.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        error = "cannot lock the data folder " + folder.string() + " (" + file.filename().string() + ": " +
                std::strerror(errno) + ")";
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        if (why == EWOULDBLOCK) {
            // The holder wrote its process id into the file; say it when it is there.
            char buffer[32] = {};
            const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
            std::string pid = n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
            while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
            const bool digits = !pid.empty() && pid.find_first_not_of("0123456789") == std::string::npos;
            error = "the data folder " + folder.string() + " is in use by another process" +
                    (digits ? " (pid " + pid + ")" : std::string()) +
                    "; only one game or simulator may use a data folder at a time";
        } else {
            error = "cannot lock the data folder " + folder.string() + " (" + std::strerror(why) + ")";
        }
        ::close(fd);
        return nullptr;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    // Emptied first, or a shorter id would leave old digits behind: "678\n" over "12345\n" would
    // read "678\n5\n".
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t n = ::pwrite(fd, pid.data(), pid.size(), 0);
    }
    // Done only under the lock, since before that a temporary file could belong to a running
    // writer.
    FilePreferencesBackend(folder / "prefs.json").RemoveStaleTemporaries();
    return std::unique_ptr<DataFolderLock>(new DataFolderLock(folder, fd));
}

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
}

}  // namespace eng

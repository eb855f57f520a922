/*
 * Reads, writes, copies and removes whole files, built so that a save survives a crash.
 * WriteSynced puts the bytes on disk, RenameSynced moves a file over its target and flushes the
 * folder, and WriteAtomic chains the two through a temporary file. Copy reads the source into
 * memory and ends in WriteAtomic. Failures in the writing functions go through Fail, which returns
 * false so that callers can return its result directly.
 */
#include "engine/storage/Files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/Log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace fs = std::filesystem;

namespace {
/// Reports a failure: into `error` when the caller takes it, else as one warning.
bool Fail(std::string* error, std::string text) {
    if (error)
        *error = std::move(text);
    else
        Log::Warn("Storage", text);
    return false;
}

std::string Reason() { return std::strerror(errno); }

bool SyncFolderOf(const std::string& path) {
#ifdef __EMSCRIPTEN__
    // In the browser the folders live in memory, mirrored to IndexedDB: every finished save
    // (the rename that makes it whole) is written through. The page's qbPersist runs one sync
    // at a time and another once the last is done, so no save is left behind.
    EM_ASM(
        {
            if (Module.qbPersist) Module.qbPersist(UTF8ToString($0));
        },
        path.c_str());
#endif
    fs::path dir = fs::path(path).parent_path();
    // A bare name such as "a.json" has no parent path; its folder is the current one.
    if (dir.empty()) dir = ".";
    // A rename changes the folder, not the file, so the folder needs its own fsync for the new
    // name to survive a power loss.
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    ::fsync(fd);
    ::close(fd);
    return true;
}
}   // namespace

std::optional<std::string> Files::Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return ss.str();
}

bool Files::WriteSynced(const std::string& path, std::string_view bytes, std::string* error) {
    // O_TRUNC empties an existing file at once, so a failure further on leaves it incomplete.
    // WriteAtomic avoids that by passing a temporary path.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return Fail(error, fmt::format("cannot write {}: {}", path, Reason()));
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        // A signal interrupted the call before anything was written; try again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The reason is taken before close, which may change errno.
            std::string why = n < 0 ? Reason() : "nothing written";
            ::close(fd);
            return Fail(error, fmt::format("cannot write {}: {}", path, why));
        }
        // write may accept only part: if it takes 6 of 10 bytes, the next round sends the other 4.
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) {
        std::string why = Reason();
        ::close(fd);
        return Fail(error, fmt::format("cannot flush {}: {}", path, why));
    }
    if (::close(fd) != 0) return Fail(error, fmt::format("cannot close {}: {}", path, Reason()));
    return true;
}

bool Files::RenameSynced(const std::string& from, const std::string& to, std::string* error) {
    if (::rename(from.c_str(), to.c_str()) != 0) return Fail(error, fmt::format("cannot replace {}: {}", to, Reason()));
    SyncFolderOf(to);
    return true;
}

bool Files::WriteAtomic(const std::string& path, std::string_view bytes, std::string* error) {
    // Beside the target, hence normally on the same file system, which rename requires.
    std::string temp = path + ".tmp";
    // The rename runs only once the data is flushed; the other way round, a crash could leave the
    // new name on incomplete contents. If either half fails, the temporary file is removed and the
    // target keeps its old contents.
    if (!WriteSynced(temp, bytes, error) || !RenameSynced(temp, path, error)) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

bool Files::Copy(const std::string& from, const std::string& to, std::string* error) {
    std::ifstream in(from, std::ios::binary);
    if (!in) return Fail(error, fmt::format("cannot read {}: {}", from, Reason()));
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return Fail(error, fmt::format("cannot read {}: {}", from, Reason()));
    return WriteAtomic(to, ss.str(), error);
}

bool Files::Remove(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
#ifdef __EMSCRIPTEN__
    SyncFolderOf(path);
#endif
    // Judged by the outcome, so a file that was not there to begin with counts as removed.
    return !fs::exists(path, ec);
}

bool Files::Exists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool Files::MakeDirs(const std::string& path, std::string* error) {
    std::error_code ec;
    fs::create_directories(path, ec);
    // A separate code keeps the reason from create_directories for the message. The folder check
    // decides the result, so an existing folder is a success and a plain file at that path a
    // failure.
    std::error_code probe;
    if (fs::is_directory(path, probe)) return true;
    return Fail(error, fmt::format("cannot make the folder {}: {}", path, ec ? ec.message() : "not a folder"));
}

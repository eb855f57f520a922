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

namespace fs = std::filesystem;

namespace {
bool SyncFolderOf(const std::string& path) {
    fs::path dir = fs::path(path).parent_path();
    if (dir.empty()) dir = ".";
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

bool Files::WriteSynced(const std::string& path, std::string_view bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        QB_WARN("Storage", "cannot write {}: {}", path, std::strerror(errno));
        return false;
    }
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            QB_WARN("Storage", "cannot write {}: {}", path, std::strerror(errno));
            ::close(fd);
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) {
        QB_WARN("Storage", "cannot flush {}: {}", path, std::strerror(errno));
        ::close(fd);
        return false;
    }
    return ::close(fd) == 0;
}

bool Files::RenameSynced(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        QB_WARN("Storage", "cannot replace {}: {}", to, std::strerror(errno));
        return false;
    }
    SyncFolderOf(to);
    return true;
}

bool Files::WriteAtomic(const std::string& path, std::string_view bytes) {
    std::string temp = path + ".tmp";
    if (!WriteSynced(temp, bytes)) {
        ::unlink(temp.c_str());
        return false;
    }
    if (!RenameSynced(temp, path)) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

bool Files::Copy(const std::string& from, const std::string& to) {
    auto bytes = Read(from);
    if (!bytes) {
        QB_WARN("Storage", "cannot read {}", from);
        return false;
    }
    return WriteAtomic(to, *bytes);
}

bool Files::Remove(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
    return !fs::exists(path, ec);
}

bool Files::Exists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool Files::MakeDirs(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    return fs::is_directory(path, ec);
}

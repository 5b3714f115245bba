#include "platform/FileLock.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>
#if !defined(__EMSCRIPTEN__)
#include <sys/file.h>
#endif

namespace tern {

FileLock::FileLock(const std::string& lockPath, bool blocking) {
    // Not through a link: a link planted there must not make us create or lock another file.
    fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd_ < 0) {
        error_ = errno;
        return;
    }
#if !defined(__EMSCRIPTEN__)
    for (;;) {
        if (::flock(fd_, blocking ? LOCK_EX : LOCK_EX | LOCK_NB) == 0) break;
        if (errno == EINTR) continue;
        // A file system without locks (some network mounts) still saves, as before locks.
        if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS) break;
        error_ = errno;
        break;
    }
#else
    // A browser tab's files live in its own memory; tabs are kept apart around their storage.
    (void)blocking;
#endif
}

FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace tern

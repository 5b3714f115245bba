// An advisory lock on a file beside the one it guards, which every copy of the program holds
// around reading that file again, merging and replacing it, so that two saves never interleave.
// The lock file itself is never removed: removing it would let two copies lock two different
// files. Released on destruction, and by the kernel if the process dies.
#pragma once
#include <string>

namespace tern {

class FileLock {
public:
    /// Opens (making it if need be) the lock file and takes the lock. blocking: wait for another
    /// copy's hold to end; otherwise give up at once when it is held.
    FileLock(const std::string& lockPath, bool blocking);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    /// 0 when held (or when the file system has no locks to take), else the error number.
    int error() const { return error_; }

private:
    int fd_ = -1;
    int error_ = 0;
};

}  // namespace tern

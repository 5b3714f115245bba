/*
 * Makes the per-run data directories and clears away those whose process has gone. make() creates
 * a uniquely named directory and leaves an owner note in it; removeAbandoned() later reads that
 * note and asks ownerOf() to build the string afresh for the same pid. Equal strings mean the
 * maker still runs, so both sides must keep the one format that ownerOf() gives.
 */
#include "replay/ScratchDirectory.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string firstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The process's start in clock ticks after boot (the 22nd field of /proc/PID/stat, counted after
// the command name, which may hold spaces and parentheses); "" when there is no such process.
std::string startTime(long pid) {
    // A process that has gone has no stat file, so firstLine gives "", no parenthesis is found and
    // the result is "".
    const std::string stat = firstLine("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return "";
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    // The text after the parenthesis starts at field 3, so i starts there too and the twentieth
    // word read is field 22.
    for (int i = 3; i <= 22 && (fields >> field); ++i)
        if (i == 22) return field;
    return "";
}

}  // namespace

std::string ScratchDirectory::temporaryFolder() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp && tmp[0] ? tmp : "/tmp";
}

std::string ScratchDirectory::ownerOf(long pid) {
    const std::string started = startTime(pid);
    if (started.empty()) return "";
    // Start ticks count from boot, so pid and ticks alone could recur after a restart; the boot id
    // tells the two apart.
    return std::to_string(pid) + " " + started + " " + firstLine("/proc/sys/kernel/random/boot_id");
}

std::string ScratchDirectory::make(const std::string& parent, std::string* error) {
    std::string pattern = parent + "/" + kPrefix + "XXXXXX";
    // mkdtemp replaces the X's in place, so it needs a writable, null-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) {
        *error = "cannot make a scratch data directory in " + pattern + " (" + std::strerror(errno) + ")";
        return "";
    }
    std::string dir = buffer.data();
    std::ofstream note(dir + "/" + kOwnerFile);
    note << ownerOf(static_cast<long>(::getpid())) << "\n";
    return dir;
}

int ScratchDirectory::removeAbandoned(const std::string& parent) {
    namespace fs = std::filesystem;
    std::error_code ec;
    int removed = 0;
    const std::string prefix = kPrefix;
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string dir = it->path().string();
        // Only this user's own directories, never a link to somewhere else.
        struct stat info {};
        if (::lstat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) continue;
        const std::string note = firstLine(dir + "/" + kOwnerFile);
        if (note.empty()) {
            // make() creates the directory before its note, so a missing note may just mean
            // another run is between those two steps.
            if (std::time(nullptr) - info.st_mtime < kUnownedGraceSeconds) continue;
        } else {
            // strtol stops at the first space and yields the pid. The whole note is then compared:
            // a new process that reuses pid 4242 has another start time, so the old directory
            // still goes.
            const long pid = std::strtol(note.c_str(), nullptr, 10);
            if (pid > 0 && ownerOf(pid) == note) continue;  // still running
        }
        std::error_code removing;
        // remove_all reports failure as the largest uintmax_t; removed counts directories, not the
        // files in them.
        if (fs::remove_all(dir, removing) != static_cast<std::uintmax_t>(-1) && !removing) ++removed;
    }
    return removed;
}

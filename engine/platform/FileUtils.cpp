/*
 * Resolves asset names against an ordered list of folders without duplicates, and picks and
 * creates the folder for user data. The existence check and the reader both go through
 * fullPathForFilename, so they agree on which file a name means. Nothing is cached: a change to
 * the search paths or the localised folder counts from the next lookup.
 */
#include "platform/FileUtils.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace tern {

namespace fs = std::filesystem;

namespace {
// With the error_code overload a failed lookup reads as false instead of throwing.
bool isRegularFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// A lone "/" is kept; "art//" becomes "art", so both spellings count as one search path.
std::string withoutTrailingSlash(std::string directory) {
    while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
    return directory;
}
}  // namespace

FileUtils* FileUtils::getInstance() {
    // Never deleted, so it outlives other statics at exit.
    static FileUtils* instance = new FileUtils();
    return instance;
}

void FileUtils::addSearchPath(const std::string& directory, bool front) {
    std::string dir = withoutTrailingSlash(directory);
    if (dir.empty()) return;
    auto existing = std::find(searchPaths_.begin(), searchPaths_.end(), dir);
    if (existing != searchPaths_.end()) {
        // Asking for the front again moves the path there; a second add at the back is a no-op.
        if (!front) return;
        searchPaths_.erase(existing);
    }
    if (front)
        searchPaths_.insert(searchPaths_.begin(), dir);
    else
        searchPaths_.push_back(dir);
}

void FileUtils::setSearchPaths(const std::vector<std::string>& directories) {
    searchPaths_.clear();
    // List order is lookup priority; a repeated folder keeps its first place.
    for (const std::string& d : directories) addSearchPath(d);
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) return "";
    if (filename.front() == '/') return isRegularFile(filename) ? filename : "";
    // Every localised folder comes before any plain one: paths a and b with "locale/de" try
    // a/locale/de/x, b/locale/de/x, a/x, b/x, then x.
    if (!localisedDirectory_.empty()) {
        for (const std::string& dir : searchPaths_) {
            std::string candidate = dir;
            candidate += '/';
            candidate += localisedDirectory_;
            candidate += '/';
            candidate += filename;
            if (isRegularFile(candidate)) return candidate;
        }
    }
    for (const std::string& dir : searchPaths_) {
        std::string candidate = dir;
        candidate += '/';
        candidate += filename;
        if (isRegularFile(candidate)) return candidate;
    }
    return isRegularFile(filename) ? filename : "";
}

bool FileUtils::staysInsideFolder(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos) return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        if (slash == std::string::npos) slash = name.size();
        // Whole components are compared: "a/../b" fails, "a..b" passes.
        if (name.compare(start, slash - start, "..") == 0) return false;
        start = slash + 1;
    }
    return true;
}

bool FileUtils::isFileExist(const std::string& filename) const { return !fullPathForFilename(filename).empty(); }

bool FileUtils::getContents(const std::string& filename, std::string* contents) const {
    if (!contents) return false;
    std::string path = fullPathForFilename(filename);
    if (path.empty()) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    // An empty file sets failbit on buffer, not on in, so it still succeeds with empty contents.
    if (in.bad()) return false;
    *contents = buffer.str();
    return true;
}

std::string FileUtils::defaultDataDirectory(const std::string& appName) {
    // The XDG rule: a relative XDG_DATA_HOME is invalid and must be ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return withoutTrailingSlash(xdg) + "/" + appName;
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return withoutTrailingSlash(home) + "/.local/share/" + appName;
    // With neither variable usable, the folder is relative to the working directory.
    return appName;
}

bool FileUtils::createDirectories(const std::string& directory) {
    if (directory.empty()) return false;
    std::error_code ec;
    fs::create_directories(directory, ec);
    // create_directories returns false for a folder that already exists, so the result is checked
    // here instead.
    return fs::is_directory(directory, ec);
}

}  // namespace tern

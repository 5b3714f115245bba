// Where files are found (asset search paths) and where the user's data is written.
#pragma once
#include <string>
#include <vector>

namespace tern {

class FileUtils {
public:
    static FileUtils* getInstance();
    void addSearchPath(const std::string& directory, bool front = false);
    void setSearchPaths(const std::vector<std::string>& directories);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }
    /// A folder under each search path looked in first (a language's own pictures, such as
    /// "locale/de"); "" for none.
    void setLocalisedDirectory(const std::string& directory) { localisedDirectory_ = directory; }
    const std::string& getLocalisedDirectory() const { return localisedDirectory_; }
    /// The first search-path hit (in the localised folder first), the name itself when it is an
    /// existing path, else "".
    std::string fullPathForFilename(const std::string& filename) const;
    bool isFileExist(const std::string& filename) const;
    /// Whether a name read from inside an asset file (a font's page, a sheet's image) stays in
    /// the folder it is taken from: relative, without ".." and without NUL bytes.
    static bool staysInsideFolder(const std::string& name);
    /// The whole file; false when it cannot be read.
    bool getContents(const std::string& filename, std::string* contents) const;

    /// Whether some asset files are still on their way: a browser page starts the game before
    /// the later screens' pictures have downloaded. What needs them waits until they arrive.
    void setFilesOnTheirWay(bool coming) { filesOnTheirWay_ = coming; }
    bool filesOnTheirWay() const { return filesOnTheirWay_; }

    /// The directory for the user's data (created on demand); set by the application.
    void setWritablePath(const std::string& directory) { writablePath_ = directory; }
    const std::string& getWritablePath() const { return writablePath_; }
    /// $XDG_DATA_HOME/<app>, else ~/.local/share/<app>.
    static std::string defaultDataDirectory(const std::string& appName);
    /// mkdir -p; true when the directory exists afterwards.
    static bool createDirectories(const std::string& directory);

private:
    std::vector<std::string> searchPaths_;
    std::string writablePath_;
    std::string localisedDirectory_;
    bool filesOnTheirWay_ = false;
};

}  // namespace tern

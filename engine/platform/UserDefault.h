// Persistent integer and boolean settings by key, in one file in the writable directory.
// Every flush replaces the file atomically (write a temporary file, fsync, rename). A missing
// file reads as defaults; a corrupt one reads as defaults with one log line and is kept aside
// under another name.
#pragma once
#include <map>
#include <string>

namespace tern {

class UserDefault {
public:
    static UserDefault* getInstance();
    /// Forgets the loaded values so that the next read loads the file again (tests).
    static void destroyInstance();

    int getIntegerForKey(const std::string& key, int defaultValue);
    bool getBoolForKey(const std::string& key, bool defaultValue);
    void setIntegerForKey(const std::string& key, int value);
    void setBoolForKey(const std::string& key, bool value);
    /// Writes every value to disk; false (with one log line) when the file cannot be written.
    bool flush();

    /// The settings file's full path.
    std::string getFilePath() const;
    static constexpr const char* FILE_NAME = "settings.xml";

private:
    void load();
    std::map<std::string, std::string> values_;
    bool loaded_ = false;
};

}  // namespace tern

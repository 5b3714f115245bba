// A temporary data directory for one test: the settings store reads and writes there, starting
// from an empty directory, as on a fresh install.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tern.h"

class FreshDataDirectory {
public:
    FreshDataDirectory() : previous_(tern::FileUtils::getInstance()->getWritablePath()) {
        char dir[] = "/tmp/quillane-app-test-XXXXXX";
        if (mkdtemp(dir)) path_ = dir;
        tern::FileUtils::getInstance()->setWritablePath(path_);
        tern::UserDefault::destroyInstance();
    }
    ~FreshDataDirectory() {
        tern::UserDefault::destroyInstance();
        tern::FileUtils::getInstance()->setWritablePath(previous_);
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    FreshDataDirectory(const FreshDataDirectory&) = delete;
    FreshDataDirectory& operator=(const FreshDataDirectory&) = delete;

    const std::string& path() const { return path_; }
    std::string settingsFile() const { return path_ + "/" + tern::UserDefault::FILE_NAME; }

private:
    std::string previous_;
    std::string path_;
};

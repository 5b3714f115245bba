// Frames by name, loaded from Apple XML property-list sheets (frames plus one image).
#pragma once
#include <map>
#include <string>

namespace tern {

class SpriteFrame;

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    ~SpriteFrameCache();
    /// Loads every frame of the sheet; the image is the plist's own texture name, else the same
    /// name with .png. A missing or broken sheet is one log line and adds nothing. Returns success.
    bool addSpriteFramesWithFile(const std::string& plistFile);
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    void removeSpriteFrames();
    bool isLoaded(const std::string& plistFile) const;

private:
    std::map<std::string, SpriteFrame*> frames_;
    std::map<std::string, bool> loadedSheets_;
};

}  // namespace tern

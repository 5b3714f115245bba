// A file the game asks for that is not there: the game goes on without it, and the log says so
// once per name however often it is asked for (a sound played at every cut once filled the log).
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tern.h"

namespace {

struct MissingCase {
    const char* name;
    std::function<void(const std::string& file)> use;
    const char* file;
    const char* line;
};

TEST(MissingAsset, IsLoggedOncePerNameAndPlayGoesOn) {
    tern::TestDriver::reset();
    const MissingCase cases[] = {
        {"sound", [](const std::string& f) { tern::AudioEngine::getInstance()->playEffect(f); }, "gone.wav",
         "Sound effect \"gone.wav\" not found"},
        {"sprite", [](const std::string& f) { EXPECT_EQ(tern::Sprite::create(f), nullptr); }, "gone.png",
         "image not found: gone.png"},
        {"sprite frame",
         [](const std::string& f) {
             tern::Sprite* sprite = tern::Sprite::createWithSpriteFrameName(f);
             (void)sprite;
         },
         "gone_frame", "no sprite frame named gone_frame"},
        {"sheet", [](const std::string& f) { tern::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(f); },
         "gone.plist", "sprite sheet not found: gone.plist"},
        {"bitmap font", [](const std::string& f) { tern::LabelBMFont::create("12", f); }, "gone.fnt",
         "BMFont: cannot find font file 'gone.fnt'"},
    };
    for (const MissingCase& c : cases) {
        SCOPED_TRACE(c.name);
        tern::LogCapture log;
        for (int i = 0; i < 24; ++i) c.use(c.file);
        EXPECT_EQ(log.countOf(c.line), 1u);
        EXPECT_EQ(log.lines().size(), 1u) << (log.lines().empty() ? "" : log.lines().back());
    }
    // Another missing name is a new line; a new launch (a reset) reports each name again.
    tern::LogCapture log;
    tern::AudioEngine::getInstance()->playEffect("also-gone.wav");
    tern::AudioEngine::getInstance()->playEffect("gone.wav");
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Sound effect \"also-gone.wav\" not found"});
    tern::TestDriver::reset();
    tern::AudioEngine::getInstance()->playEffect("gone.wav");
    EXPECT_EQ(log.countOf("Sound effect \"gone.wav\" not found"), 1u);
}

}  // namespace

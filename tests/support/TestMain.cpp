// Every test program starts here: a headless engine (offscreen video, dummy audio) with its
// own temporary data directory, so that no test touches a real home or needs a display, and
// the rate button's page handed to a program that opens nothing (no test reaches the network).
// What a launch of the game switches for the rest of the process is put back after each test,
// so that no test's pictures depend on which tests ran before it in the same process.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "app/AppDelegate.h"
#include "app/DesktopHost.h"
#include "tern.h"

namespace {

class HeadlessEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        char dir[] = "/tmp/quillane-test-XXXXXX";
        if (mkdtemp(dir)) dataDir_ = dir;
        setenv("QUILLANE_DATA_DIR", dataDir_.c_str(), 1);
        // The program's log file, for tests that start it.
        setenv("XDG_STATE_HOME", (dataDir_ + "/state").c_str(), 1);
        tern::FileUtils::getInstance()->setWritablePath(dataDir_);
        tern::FileUtils::getInstance()->addSearchPath(QUILLANE_ASSET_DIR);
        tern::setLogToStderr(std::getenv("QUILLANE_TEST_LOG") != nullptr);
        DesktopHost::setPageOpener(kNoOpener);
        const tern::RunOptions game = AppDelegate::runOptions();
        tern::TestDriver::setDesign(game.title, game.designWidth, game.designHeight);
        ASSERT_TRUE(tern::TestDriver::setUpHeadless());
    }
    void TearDown() override {
        tern::TestDriver::reset();
        if (!dataDir_.empty()) std::system(("rm -rf '" + dataDir_ + "'").c_str());
    }

    /// Takes any arguments, does nothing, and succeeds.
    static constexpr const char* kNoOpener = "true";

private:
    std::string dataDir_;
};

/// What one test leaves in the engine that would change the pictures of the next. A test that
/// launches the game leaves textures made 16 bits a pixel by default, as the game wants them,
/// and the cache holding pictures decoded so, while the tests expect the engine's own default
/// (their recorded pictures were drawn with it). A test that wrote pictures leaves them in the
/// texture cache under names a later test may write with other pixels. Either way the default
/// is put back and the cache emptied, so that every picture is decoded again.
class LeftoverState : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo&) override {
        const bool formatChanged = tern::Texture2D::getDefaultAlphaPixelFormat() != kFormat;
        const bool wrotePictures = !test_support::writtenPictures().empty();
        test_support::writtenPictures().clear();
        if (!formatChanged && !wrotePictures) return;
        tern::Texture2D::setDefaultAlphaPixelFormat(kFormat);
        tern::Director::getInstance()->getTextureCache()->removeAllTextures();
    }

private:
    const tern::Texture2D::PixelFormat kFormat = tern::Texture2D::getDefaultAlphaPixelFormat();
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new HeadlessEnvironment);
    ::testing::UnitTest::GetInstance()->listeners().Append(new LeftoverState);
    return RUN_ALL_TESTS();
}

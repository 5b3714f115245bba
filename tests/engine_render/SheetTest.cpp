// Sprite sheets: frames read from a property list, drawn from their rectangle (turned and
// trimmed ones too), shared with a batch node, and broken sheets that add nothing.
#include <filesystem>

#include "RenderFixture.h"

using namespace tern;
using render_test::colorNear;

namespace {

// Values are kept as the text that goes into the property list, so a test can also write malformed
// ones such as "nonsense". An empty offset is written as {0,0}, while an empty sourceSize leaves
// its key out.
struct FrameEntry {
    std::string name, rect;
    bool rotated;
    std::string offset, sourceSize;
};

/// A property list in the layout sheet tools write (format 2), or with the format 3 key names.
std::string plist(const std::vector<FrameEntry>& frames, const std::string& image, bool format3 = false) {
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n<key>frames</key>\n<dict>\n";
    // Names and values are inserted without escaping, so they must not contain characters that
    // mean something in XML.
    for (const FrameEntry& f : frames) {
        s += "<key>" + f.name + "</key>\n<dict>\n";
        // The two formats differ in their key names and format number only; the values are written
        // the same way, so one set of expectations can serve both.
        s += std::string("<key>") + (format3 ? "textureRect" : "frame") + "</key><string>" + f.rect + "</string>\n";
        s += std::string("<key>") + (format3 ? "spriteOffset" : "offset") + "</key><string>" +
             (f.offset.empty() ? "{0,0}" : f.offset) + "</string>\n";
        s += std::string("<key>") + (format3 ? "textureRotated" : "rotated") + "</key>" +
             (f.rotated ? "<true/>" : "<false/>") + "\n";
        // Leaving the key out lets a test check that the original size then falls back on the size
        // of the rectangle.
        if (!f.sourceSize.empty())
            s += std::string("<key>") + (format3 ? "spriteSourceSize" : "sourceSize") + "</key><string>" +
                 f.sourceSize + "</string>\n";
        s += "</dict>\n";
    }
    s += "</dict>\n<key>metadata</key>\n<dict>\n<key>format</key><integer>" + std::string(format3 ? "3" : "2") +
         "</integer>\n";
    // An empty image name omits the key, which makes the loader derive the name from that of the
    // sheet.
    if (!image.empty()) s += "<key>textureFileName</key><string>" + image + "</string>\n";
    s += "</dict>\n</dict>\n</plist>\n";
    return s;
}

class SheetTest : public render_test::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // The frame cache is a singleton shared by all tests, so it is emptied both here and in
        // TearDown; frames of an earlier test could otherwise answer a lookup by name.
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        // Lets the tests name sheets and images by their bare file names.
        FileUtils::getInstance()->addSearchPath(FileUtils::getInstance()->getWritablePath());
        // 64 by 32. A quarter-turned frame at x 16..24, y 0..16 in four colours; a yellow
        // trimmed frame at 32..40; red everywhere else in the top left.
        render_test::writePng("sheet.png", 64, 32, [](int x, int y) {
            // The region is 8 wide and 16 high, with a different colour in each quarter: red and
            // green above, blue and white below. A picture turned the wrong way or mirrored
            // therefore shows up in the corner probes.
            if (x >= 16 && x < 24 && y < 16) {
                if (x < 20) return y < 8 ? Color4B(255, 0, 0, 255) : Color4B(0, 0, 255, 255);
                return y < 8 ? Color4B(0, 255, 0, 255) : Color4B(255, 255, 255, 255);
            }
            if (x >= 32 && x < 40 && y < 8) return Color4B(255, 255, 0, 255);
            return Color4B(255, 0, 0, 255);
        });
        // The turned frame gives its size as it looks upright, {16,8}, although it occupies 8 by
        // 16 pixels of the image.
        render_test::writeFile(render_test::dataPath("sheet.plist"),
                               plist({{"plain", "{{0,0},{16,8}}", false, "", ""},
                                      {"turned", "{{16,0},{16,8}}", true, "", "{16,8}"},
                                      {"trimmed", "{{32,0},{8,8}}", false, "{4,-2}", "{24,16}"}},
                                     "sheet.png"));
    }
    void TearDown() override {
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        RenderFixture::TearDown();
    }
    SpriteFrameCache* frames() { return SpriteFrameCache::getInstance(); }
};

TEST_F(SheetTest, NamedFramesHaveThePlistsRectangles) {
    // What a frame must report after loading; original is the size before trimming.
    struct Expect {
        const char* name;
        Rect rect;
        bool rotated;
        Vec2 offset;
        Size original;
    };
    for (bool format3 : {false, true}) {
        SCOPED_TRACE(format3 ? "format 3 keys" : "format 2 keys");
        // Without this the second pass could find the frames of the first and succeed even if the
        // format 3 keys were not understood.
        frames()->removeSpriteFrames();
        const std::string file = format3 ? "sheet3.plist" : "sheet.plist";
        // The format 2 sheet has already been written by SetUp.
        if (format3)
            render_test::writeFile(render_test::dataPath(file),
                                   plist({{"plain", "{{0,0},{16,8}}", false, "", ""},
                                          {"turned", "{{16,0},{16,8}}", true, "", "{16,8}"},
                                          {"trimmed", "{{32,0},{8,8}}", false, "{4,-2}", "{24,16}"}},
                                         "sheet.png", true));
        ASSERT_TRUE(frames()->addSpriteFramesWithFile(file));
        EXPECT_TRUE(frames()->isLoaded(file));
        // The plain frame names no source size, so its original size must equal its rectangle's,
        // 16 by 8.
        const Expect expected[] = {
            {"plain", Rect(0, 0, 16, 8), false, Vec2(0, 0), Size(16, 8)},
            {"turned", Rect(16, 0, 16, 8), true, Vec2(0, 0), Size(16, 8)},
            {"trimmed", Rect(32, 0, 8, 8), false, Vec2(4, -2), Size(24, 16)},
        };
        for (const Expect& e : expected) {
            SCOPED_TRACE(e.name);
            SpriteFrame* frame = frames()->getSpriteFrameByName(e.name);
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(frame->getRect(), e.rect);
            EXPECT_EQ(frame->isRotated(), e.rotated);
            EXPECT_EQ(frame->getOffset(), e.offset);
            EXPECT_EQ(frame->getOriginalSize(), e.original);
            // Compares pointers: the frames must share the texture that the cache holds for the
            // image, not a copy of their own.
            EXPECT_EQ(frame->getTexture(), Director::getInstance()->getTextureCache()->addImage("sheet.png"));
        }
    }
}

TEST_F(SheetTest, ATurnedFrameIsDrawnUpright) {
    ASSERT_TRUE(frames()->addSpriteFramesWithFile("sheet.plist"));
    Sprite* sprite = Sprite::createWithSpriteFrameName("turned");
    ASSERT_NE(sprite, nullptr);
    // The size is the upright one; 8 by 16 would mean the turn had been left to the caller.
    EXPECT_EQ(sprite->getContentSize(), Size(16, 8));
    // With the anchor in the lower left corner the sprite covers x 100..116 and y 100..108, and
    // the four probes fall one in each quarter.
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setPosition(100, 100);
    scene->addChild(sprite);
    TestDriver::runFrames(1);
    // Stored a quarter turn clockwise: its top is the region's right half, its left the region's top.
    EXPECT_TRUE(colorNear(TestDriver::pixelAt({102, 106}), 0, 255, 0)) << "top left";
    // Turning clockwise takes the top to the right and the right side to the bottom, so the
    // upright top right is stored at the lower right of the region, which is white.
    EXPECT_TRUE(colorNear(TestDriver::pixelAt({114, 106}), 255, 255, 255)) << "top right";
    EXPECT_TRUE(colorNear(TestDriver::pixelAt({102, 102}), 255, 0, 0)) << "bottom left";
    EXPECT_TRUE(colorNear(TestDriver::pixelAt({114, 102}), 0, 0, 255)) << "bottom right";
}

TEST_F(SheetTest, ATrimmedFrameSitsAtItsOffsetInsideItsOriginalSize) {
    ASSERT_TRUE(frames()->addSpriteFramesWithFile("sheet.plist"));
    Sprite* sprite = Sprite::createWithSpriteFrameName("trimmed");
    ASSERT_NE(sprite, nullptr);
    // The content size includes the trimmed margin, so layout treats the sprite as 24 by 16
    // although just 8 by 8 pixels are drawn.
    EXPECT_EQ(sprite->getContentSize(), Size(24, 16));
    sprite->setPosition(300, 300);
    scene->addChild(sprite);
    TestDriver::runFrames(1);
    // The 24 by 16 box is centred on (300, 300); the 8 by 8 picture is 4 right of and 2 below
    // the box's centre: x 300..308, y 294..302.
    EXPECT_TRUE(colorNear(TestDriver::pixelAt({301, 295}), 255, 255, 0));
    // Together with the probe before it this takes opposite corners of the picture, so a shift of
    // two pixels either way would be noticed.
    EXPECT_TRUE(colorNear(TestDriver::pixelAt({307, 301}), 255, 255, 0));
    // This point and the next lie inside the box, which spans x 288..312 and y 292..308, but left
    // of and above the picture; the trimmed margin must draw nothing.
    EXPECT_TRUE(colorNear(TestDriver::pixelAt({298, 298}), 0, 0, 0));
    EXPECT_TRUE(colorNear(TestDriver::pixelAt({304, 303}), 0, 0, 0));
}

TEST_F(SheetTest, FramesOfASheetBatchWithTheSheetsImageUnderAnyName) {
    // The sheet names its image by a bare name; the batch is made from the full path.
    ASSERT_TRUE(frames()->addSpriteFramesWithFile(render_test::dataPath("sheet.plist")));
    SpriteBatchNode* batch = SpriteBatchNode::create(render_test::dataPath("sheet.png"));
    ASSERT_NE(batch, nullptr);
    scene->addChild(batch);
    for (int i = 0; i < 5; ++i) {
        // Alternates two frames with different rectangles: batching depends on the shared texture
        // and not on the part of it that is shown.
        Sprite* sprite = Sprite::createWithSpriteFrameName(i % 2 ? "plain" : "trimmed");
        sprite->setPosition(50 + i * 40.f, 400);
        batch->addChild(sprite);
        // The sprite belongs to the batch only if its texture is the batch's own, so this fails if
        // the bare name and the full path lead to two textures.
        EXPECT_EQ(sprite->getBatchNode(), batch);
    }
    TestDriver::runFrames(1);
    EXPECT_EQ(renderer()->getDrawnBatches(), 1u);
    EXPECT_EQ(renderer()->getDrawnVertices(), 5u * 6);
}

TEST_F(SheetTest, ASpriteOfAnotherTextureInABatchShowsItsOwnPicture) {
    SpriteBatchNode* batch = SpriteBatchNode::create("sheet.png");
    ASSERT_NE(batch, nullptr);
    scene->addChild(batch);
    Sprite* stranger = Sprite::create(render_test::writeSolidPng("stranger.png", 8, 8, Color4B(0, 255, 0, 255)));
    stranger->setPosition(100, 100);
    // Opened after the pictures are loaded, so it counts just the messages that come from adding
    // children.
    LogCapture log;
    // A sprite with a different texture is accepted, at the price of one log line.
    batch->addChild(stranger);
    EXPECT_EQ(log.lines().size(), 1u);
    // Not a sprite at all: refused.
    batch->addChild(Node::create());
    // The count runs on from the first message: one for the stranger, one for the refused node.
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(batch->getChildrenCount(), 1u);
    TestDriver::runFrames(1);
    // Green appears nowhere near this colour by accident: the sprite must have been drawn with its
    // own texture and not with a piece of the sheet.
    EXPECT_TRUE(colorNear(TestDriver::pixelAt({100, 100}), 0, 255, 0));
}

TEST_F(SheetTest, LoadingASheetAgainKeepsItsFrames) {
    ASSERT_TRUE(frames()->addSpriteFramesWithFile("sheet.plist"));
    SpriteFrame* plain = frames()->getSpriteFrameByName("plain");
    LogCapture log;
    EXPECT_TRUE(frames()->addSpriteFramesWithFile("sheet.plist"));
    // The same object and not an equal one, so pointers to the frame taken before the second load
    // still refer to what the cache holds.
    EXPECT_EQ(frames()->getSpriteFrameByName("plain"), plain);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SheetTest, ABrokenSheetIsOneLogLineAndAddsNothing) {
    const std::vector<FrameEntry> one = {{"only", "{{0,0},{4,4}}", false, "", ""}};
    struct Broken {
        const char* file;
        std::string contents;  // empty: the file is not written
    };
    // This image exists but cannot be decoded, which is a different failure from the image that is
    // missing.
    render_test::writeFile(render_test::dataPath("broken_image.png"), "not a png");
    // The cases fail at successive stages: reading the file, parsing it, finding the frames
    // dictionary, loading the image and reading the frames. In the last one the image is good, but
    // an empty rectangle and an unreadable one leave no frame to add.
    const Broken cases[] = {
        {"missing.plist", ""},
        {"not_xml.plist", "this is { not a property list"},
        {"no_frames.plist", "<plist version=\"1.0\"><dict><key>metadata</key><dict/></dict></plist>"},
        {"frames_not_a_dict.plist", "<plist><dict><key>frames</key><string>x</string></dict></plist>"},
        {"image_missing.plist", plist(one, "no_such_sheet.png")},
        {"image_broken.plist", plist(one, "broken_image.png")},
        {"no_usable_frames.plist",
         plist({{"only", "{{0,0},{0,0}}", false, "", ""}, {"bad", "nonsense", false, "", ""}}, "sheet.png")},
    };
    for (const Broken& c : cases) {
        SCOPED_TRACE(c.file);
        if (!c.contents.empty()) render_test::writeFile(render_test::dataPath(c.file), c.contents);
        LogCapture log;
        EXPECT_FALSE(frames()->addSpriteFramesWithFile(c.file));
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_FALSE(frames()->isLoaded(c.file));
        // The sheets that do list frames use this name, so a frame registered before the image
        // failed to load would be caught here.
        EXPECT_EQ(frames()->getSpriteFrameByName("only"), nullptr);
    }
}

TEST_F(SheetTest, AnImageNamedOutsideTheAssetsIsNeverOpened) {
    // A real picture, where the sheet's name would lead if it were followed.
    const std::string picture = render_test::writeSolidPng("elsewhere.png", 8, 8, Color4B(0, 255, 0, 255));
    // The name of the directory that holds the picture; going up one level and back down through
    // it gives a path that climbs out and still ends at a real file.
    const std::string parent = std::filesystem::path(picture).parent_path().filename().string();
    // Tries the path returned by the helper and the climbing one; both must be refused although a
    // picture is there.
    for (const std::string& image : {picture, "../" + parent + "/elsewhere.png"}) {
        SCOPED_TRACE(image);
        render_test::writeFile(render_test::dataPath("outside.plist"),
                               plist({{"far", "{{0,0},{8,8}}", false, "", ""}}, image));
        LogCapture log;
        EXPECT_FALSE(frames()->addSpriteFramesWithFile("outside.plist"));
        // Asserted, because the next line reads the first entry and needs it to exist.
        ASSERT_EQ(log.lines().size(), 1u);
        // The wording matters: a message about a missing file would mean that the name had been
        // followed.
        EXPECT_NE(log.lines()[0].find("outside the assets"), std::string::npos) << log.lines()[0];
        EXPECT_EQ(frames()->getSpriteFrameByName("far"), nullptr);
    }
}

TEST_F(SheetTest, WithoutATextureNameTheSheetUsesItsOwnNameWithPng) {
    render_test::writePng("named_alike.png", 8, 8, [](int, int) { return Color4B(0, 255, 0, 255); });
    // The empty image name leaves textureFileName out, so named_alike.plist must lead to
    // named_alike.png.
    render_test::writeFile(render_test::dataPath("named_alike.plist"),
                           plist({{"alike", "{{0,0},{8,8}}", false, "", ""}}, ""));
    ASSERT_TRUE(frames()->addSpriteFramesWithFile("named_alike.plist"));
    EXPECT_EQ(frames()->getSpriteFrameByName("alike")->getTexture(),
              Director::getInstance()->getTextureCache()->addImage("named_alike.png"));
}

}  // namespace

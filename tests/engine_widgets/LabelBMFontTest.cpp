// Bitmap-font labels from a tiny font written by the test: parsing, glyph placement with
// kerning, alignment of lines and within a box, one draw call, and bad font files.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "WidgetFixture.h"

namespace {

using tern::BMFontConfiguration;
using tern::LabelBMFont;
using tern::Rect;
using tern::Size;
using tern::TextHAlignment;
using tern::TextVAlignment;
using tern::Vec2;
using widgets_test::litArea;

// A 32 x 16 page: "A" is a solid 8 x 10 block at (0, 0), "B" a solid 6 x 10 block at (10, 0).
// Line height 12; both glyphs start 2 below the line's top; "A" sits 1 right of the pen.
const char* const kTinyFnt =
    "info face=\"Tiny Test\" size=12 bold=0 italic=0 charset=\"\" unicode=1 padding=0,0,0,0 spacing=1,1\n"
    "common lineHeight=12 base=10 scaleW=32 scaleH=16 pages=1 packed=0\n"
    "page id=0 file=\"tiny.png\"\n"
    "chars count=3\n"
    "char id=32   x=0  y=0 width=0 height=0  xoffset=0 yoffset=0 xadvance=5  page=0 chnl=15\n"
    "char id=65   x=0  y=0 width=8 height=10 xoffset=1 yoffset=2 xadvance=10 page=0 chnl=15\n"
    "char id=66   x=10 y=0 width=6 height=10 xoffset=0 yoffset=2 xadvance=8  page=0 chnl=15\n"
    "kernings count=1\n"
    "kerning first=65 second=66 amount=-2\n";

// Returns the path it was given, so a caller can write a file and keep its name in one expression.
// Binary mode keeps the bytes as they stand on any platform, and the stream closes on return, so
// the contents are on disk before a label reads them.
std::string writeFile(const std::string& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary);
    out << contents;
    return path;
}

// Writes the font and its picture anew before each test; dir is the folder both lie in and fnt the
// full path of the font file.
class LabelBMFontTest : public widgets_test::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        dir = tern::FileUtils::getInstance()->getWritablePath() + "/tinyfont";
        ASSERT_TRUE(tern::FileUtils::createDirectories(dir));
        // Zeroes are transparent black, so only the two filled blocks can light a pixel. The fill
        // is opaque white, which shows a node colour unchanged when multiplied by it.
        std::vector<unsigned char> rgba(32 * 16 * 4, 0);
        auto fill = [&](int x0, int w) {
            for (int y = 0; y < 10; ++y)
                for (int x = x0; x < x0 + w; ++x)
                    for (int c = 0; c < 4; ++c) rgba[(y * 32 + x) * 4 + c] = 255;
        };
        // These columns must match x and width of chars 65 and 66 in kTinyFnt, or the lit
        // rectangles expected below no longer hold.
        fill(0, 8);
        fill(10, 6);
        tern::Image* page = tern::Image::create();
        ASSERT_TRUE(page->initWithRawData(rgba.data(), 32, 16));
        ASSERT_TRUE(page->saveToPNG(dir + "/tiny.png"));
        fnt = writeFile(dir + "/tiny.fnt", kTinyFnt);
    }

    // With the anchor at the lower-left corner, a glyph's screen position is simply the label's
    // position plus its offset inside the label, which is how the tests work out their rectangles.
    LabelBMFont* place(const std::string& text, Vec2 at) {
        LabelBMFont* label = LabelBMFont::create(text, fnt);
        EXPECT_NE(label, nullptr);
        label->setAnchorPoint(Vec2(0, 0));
        label->setPosition(at);
        scene->addChild(label);
        return label;
    }

    std::string dir, fnt;
};

TEST_F(LabelBMFontTest, ParsesMetricsGlyphsKerningAndFindsThePageNextToTheFile) {
    BMFontConfiguration* font = BMFontConfiguration::getOrLoad(fnt);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->getLineHeight(), 12);
    EXPECT_EQ(font->getBase(), 10);
    EXPECT_EQ(font->getPageFile(), dir + "/tiny.png");
    const tern::BMFontGlyph* b = font->glyph('B');
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->rect, Rect(10, 0, 6, 10));
    EXPECT_EQ(b->yOffset, 2);
    EXPECT_EQ(b->xAdvance, 8);
    EXPECT_EQ(font->glyph('Z'), nullptr);
    EXPECT_EQ(font->kerning('A', 'B'), -2);
    // Kerning belongs to an ordered pair: the file lists only 65 before 66, so the reverse gives
    // 0.
    EXPECT_EQ(font->kerning('B', 'A'), 0);
    EXPECT_EQ(BMFontConfiguration::getOrLoad(fnt), font) << "loaded once per file";
}

TEST_F(LabelBMFontTest, GlyphsLandAtPenPlusOffsetWithKerningInTheNodeColour) {
    struct Case {
        const char* text;
        Rect lit;  // relative to the label's lower-left corner
        Size content;
    };
    // "AB" traced: A is lit from 1 to 9 and moves the pen to 10, kerning pulls it back to 8, and B
    // is lit from 8 to 14. That is 13 lit columns from 1, and a content width of 8 + 8 = 16.
    // Vertically, 12 - 2 - 10 leaves the glyphs on the label's bottom edge, hence y 0.
    const Case cases[] = {
        {"A", Rect(1, 0, 8, 10), Size(10, 12)},
        {"AB", Rect(1, 0, 13, 10), Size(16, 12)},               // B at pen 10 - 2
        {"A B", Rect(1, 0, 20, 10), Size(23, 12)},              // the space is pen 10 to 15, no kerning
        {"A\xE2\x9C\x93?A", Rect(1, 0, 18, 10), Size(20, 12)},  // glyphs the font lacks are skipped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LabelBMFont* label = place(c.text, Vec2(100, 200));
        EXPECT_TRUE(label->getContentSize() == c.content);
        tern::TestDriver::runFrames(1);
        EXPECT_EQ(litArea(), Rect(100 + c.lit.origin.x, 200 + c.lit.origin.y, c.lit.size.width, c.lit.size.height));
        // The lit area is measured over the screen, so a label left in the scene would widen the
        // next case's rectangle.
        label->removeFromParent();
    }

    LabelBMFont* red = place("AB", Vec2(100, 200));
    red->setColor(tern::Color3B(255, 0, 0));
    tern::TestDriver::runFrames(1);
    EXPECT_EQ(widgets_test::brightest(0), 255);
    EXPECT_EQ(widgets_test::brightest(1), 0);
    // Both glyphs come from the same page, so two letters still count as one batch.
    EXPECT_EQ(tern::Director::getInstance()->getRenderer()->getDrawnBatches(), 1u) << "one quad command for the text";
}

TEST_F(LabelBMFontTest, LinesAlignWithinTheWidestLine) {
    // "AB" (16 wide) on the upper line, "A" (10 wide) below it; the lower line moves.
    struct Case {
        TextHAlignment align;
        float lowerLeft;
    };
    // The lower line has 16 - 10 = 6 to spare: none, half or all of it goes to its left, and A's
    // own offset adds 1.
    const Case cases[] = {{TextHAlignment::LEFT, 1}, {TextHAlignment::CENTER, 3 + 1}, {TextHAlignment::RIGHT, 6 + 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        LabelBMFont* label = place("AB\nA", Vec2(100, 200));
        label->setAlignment(c.align);
        EXPECT_TRUE(label->getContentSize() == Size(16, 24));
        tern::TestDriver::runFrames(1);
        // Lines are 12 high, so the upper one fills 212 to 224 and the lower one 200 to 212;
        // measuring each band alone keeps the two rectangles from merging.
        EXPECT_EQ(litArea(0, 212, 224), Rect(101, 212, 13, 10)) << "the widest line does not move";
        EXPECT_EQ(litArea(0, 200, 210), Rect(100 + c.lowerLeft, 200, 8, 10));
        label->removeFromParent();
    }
}

TEST_F(LabelBMFontTest, AMaximumLineWidthWrapsAtSpaces) {
    // "A A" is 25 wide: with at most 20, every word gets a line of its own; 30 keeps two together.
    struct Case {
        float maxWidth;
        Size content;
    };
    // A maximum of 0 means no limit: 10 + 5 + 10 + 5 + 10 = 40 on one line. The space at a break
    // adds no width, so 20 gives lines of 10, not 15, and 30 gives 25 for the wider line.
    const Case cases[] = {{0, Size(40, 12)}, {20, Size(10, 36)}, {30, Size(25, 24)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxWidth);
        LabelBMFont* label = LabelBMFont::create("A A A", fnt, TextHAlignment::LEFT, c.maxWidth);
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->getContentSize() == c.content)
            << label->getContentSize().width << " x " << label->getContentSize().height;
    }
}

TEST_F(LabelBMFontTest, TextSitsInABoxByBothAlignments) {
    const Size box(100, 40);  // "A" is a 10 x 12 block: 90 and 28 to spare
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
        float blockLeft, blockBottom;
    };
    // Offsets count from the box's lower-left corner, so TOP has the full 28 below the block and
    // BOTTOM none; centring halves the spare room to 45 and 14.
    const Case cases[] = {
        {TextHAlignment::LEFT, TextVAlignment::TOP, 0, 28},
        {TextHAlignment::CENTER, TextVAlignment::TOP, 45, 28},
        {TextHAlignment::RIGHT, TextVAlignment::TOP, 90, 28},
        {TextHAlignment::LEFT, TextVAlignment::CENTER, 0, 14},
        {TextHAlignment::CENTER, TextVAlignment::CENTER, 45, 14},
        {TextHAlignment::RIGHT, TextVAlignment::CENTER, 90, 14},
        {TextHAlignment::LEFT, TextVAlignment::BOTTOM, 0, 0},
        {TextHAlignment::CENTER, TextVAlignment::BOTTOM, 45, 0},
        {TextHAlignment::RIGHT, TextVAlignment::BOTTOM, 90, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "h " << static_cast<int>(c.h) << " v " << static_cast<int>(c.v));
        LabelBMFont* label = place("A", Vec2(100, 200));
        label->setAlignment(c.h);
        label->setDimensions(box, c.v);
        EXPECT_TRUE(label->getContentSize() == box);
        EXPECT_EQ(label->getTextRect(), Rect(c.blockLeft, c.blockBottom, 10, 12));
        tern::TestDriver::runFrames(1);
        // The text rectangle is the whole 10 x 12 block, while the lit part is only the glyph: 1
        // further right, 8 wide and 10 high.
        EXPECT_EQ(litArea(), Rect(100 + c.blockLeft + 1, 200 + c.blockBottom, 8, 10));
        label->removeFromParent();
    }
}

TEST_F(LabelBMFontTest, LaysOutAgainOnlyWhenSomethingChanges) {
    LabelBMFont* label = place("A", Vec2(100, 200));
    const unsigned first = label->getRenderCount();
    tern::TestDriver::runFrames(2);
    // Setting what the label already has must not cost a layout, and neither must a new colour,
    // which moves no glyph.
    label->setString("A");
    label->setAlignment(TextHAlignment::LEFT);
    label->setDimensions(Size(), TextVAlignment::TOP);
    label->setColor(tern::Color3B::GREEN);
    EXPECT_EQ(label->getRenderCount(), first);
    // Counts are compared with the first reading, not with fixed numbers, and no frame runs in
    // between: the new layout shows up without drawing.
    label->setString("AB");
    EXPECT_EQ(label->getRenderCount(), first + 1);
    label->setDimensions(Size(50, 50), TextVAlignment::TOP);
    EXPECT_EQ(label->getRenderCount(), first + 2);
}

TEST_F(LabelBMFontTest, BadFontFilesAreOneLogLineAndTheLabelDrawsNothing) {
    struct Case {
        const char* name;
        const char* contents;  // null: no file at all
    };
    // Each file fails in its own way; the last has sound metrics and a sound glyph, so only its
    // missing picture can stop it.
    const Case cases[] = {
        {"absent.fnt", nullptr},
        {"no-common.fnt", "info face=\"x\"\npage id=0 file=\"tiny.png\"\nchar id=65 x=0 y=0 width=8 height=10\n"},
        {"no-page.fnt", "common lineHeight=12 base=10\nchar id=65 x=0 y=0 width=8 height=10\n"},
        {"garbage.fnt", "\x01\x02 = = \"\n\"common lineHeight=\"\nchar id=\n"},
        {"lost-page.fnt",
         "common lineHeight=12 base=10\npage id=0 file=\"nowhere.png\"\nchar id=65 x=0 y=0 width=8 height=10 "
         "xadvance=10\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir + "/" + c.name;
        if (c.contents) writeFile(path, c.contents);
        tern::LogCapture capture;
        LabelBMFont* label = LabelBMFont::create("AAA", path);
        ASSERT_NE(label, nullptr);
        // Three letters but one line: the complaint is made per font, not per glyph. Changing the
        // text and drawing afterwards must still work on such a label.
        EXPECT_EQ(capture.lines().size(), 1u);
        label->setString("AB");
        scene->addChild(label);
        tern::TestDriver::runFrames(1);
        EXPECT_EQ(litArea().size.width, 0);
        label->removeFromParent();
    }
}

TEST_F(LabelBMFontTest, APageNamedOutsideTheFontsFolderIsNeverOpened) {
    // A real picture beside the font's folder, and one anywhere on the disk.
    const std::string outside = tern::FileUtils::getInstance()->getWritablePath() + "/outside.png";
    // A copy left by an earlier run would make copy_file throw without the overwrite option. The
    // picture is the font's real page, so opening it would light pixels and fail the test.
    std::filesystem::copy_file(dir + "/tiny.png", outside, std::filesystem::copy_options::overwrite_existing);
    const std::string glyphs = "\nchar id=65 x=0 y=0 width=8 height=10 xadvance=10 page=0\n";
    // One path climbs out directly, one first enters a subfolder and then climbs two levels, and
    // one is absolute.
    for (const std::string& page : {std::string("../outside.png"), std::string("sub/../../outside.png"), outside}) {
        SCOPED_TRACE(page);
        std::string font = "common lineHeight=12 base=10\npage id=0 file=\"";
        font += page;
        font += "\"";
        font += glyphs;
        // Fonts are loaded once per file, so the page's length goes into the name to give each
        // case a file of its own.
        const std::string path = writeFile(dir + "/escape" + std::to_string(page.size()) + ".fnt", font);
        tern::LogCapture capture;
        LabelBMFont* label = LabelBMFont::create("AAA", path);
        ASSERT_NE(label, nullptr);
        // Must stop the test on failure, because the next line reads the first entry. The wording
        // is checked too, since a picture merely not found would also log a single line.
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_NE(capture.lines()[0].find("outside its folder"), std::string::npos) << capture.lines()[0];
        scene->addChild(label);
        tern::TestDriver::runFrames(1);
        EXPECT_EQ(litArea().size.width, 0);
        label->removeFromParent();
    }
}

TEST_F(LabelBMFontTest, TheGamesOwnFontDrawsItsTitle) {
    LabelBMFont* title = LabelBMFont::create("Select Level", "defaultfont.fnt");
    ASSERT_NE(title, nullptr);
    title->setPosition(320, 1086);
    scene->addChild(title);
    tern::TestDriver::runFrames(1);
    const Rect lit = litArea();
    // Loose bounds, as this font's metrics are not set by the test: the title must be clearly
    // visible and centred on its position, with 10 allowed for uneven space at its ends.
    EXPECT_GT(lit.size.width, 150);
    EXPECT_NEAR(lit.getMidX(), 320, 10);
}

}  // namespace

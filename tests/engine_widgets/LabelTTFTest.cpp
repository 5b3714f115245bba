// TrueType labels: where the text lands in its box, on screen and in the label's own report;
// tinting; wrapping; when the text is rendered again; a missing font.
#include <cmath>
#include <string>

#include "WidgetFixture.h"

namespace {

using tern::LabelTTF;
using tern::Rect;
using tern::Size;
using tern::TextHAlignment;
using tern::TextVAlignment;
using tern::Vec2;
using widgets_test::kFont;
using widgets_test::litArea;

// Checks TrueType labels from two sides: what a label reports about itself (content size, text
// rect, render count, texture) and what reaches the framebuffer. The drawing tests add a label to
// the running scene, run a frame so that it is drawn, then read pixels back through litArea,
// brightest or the raw framebuffer. Text rects are measured from the lower-left corner of the
// label's box with y upwards, so adding the box's place on screen gives the lit rectangle to
// expect. Those pixel helpers scan the whole frame, so nothing else may be lit when they are
// called.
class LabelTTFTest : public widgets_test::WidgetFixture {};

// Compares the four edges rather than origin and size, so the tolerance bounds how far each side
// may stray. The checks do not stop the test, so one failure still shows the other sides.
void expectRectNear(const Rect& actual, const Rect& expected, float tolerance) {
    EXPECT_NEAR(actual.getMinX(), expected.getMinX(), tolerance);
    EXPECT_NEAR(actual.getMinY(), expected.getMinY(), tolerance);
    EXPECT_NEAR(actual.getMaxX(), expected.getMaxX(), tolerance);
    EXPECT_NEAR(actual.getMaxY(), expected.getMaxY(), tolerance);
}

TEST_F(LabelTTFTest, TextSitsInItsBoxByBothAlignmentsOnScreenAndInItsTextRect) {
    const std::string text = "Hi";
    const Size box(400, 200);
    // The same text fitted to itself gives the block's size and where the ink lies in it.
    LabelTTF* fitted = LabelTTF::create(text, kFont, 40);
    ASSERT_NE(fitted, nullptr);
    const Size block = fitted->getContentSize();
    const Rect ink = fitted->getTextRect();
    ASSERT_GT(ink.size.width, 0);
    // The block must be smaller than the box both ways; otherwise no free space is left to align
    // in, and a box that is too low would grow instead of keeping its size.
    ASSERT_LT(block.width, box.width);
    ASSERT_LT(block.height, box.height);
    // Blank space between the top of the block and the top of the ink. It belongs to the text and
    // font size, so it stays the same wherever the block is placed.
    const float inkTopFromBlockTop = block.height - ink.getMaxY();

    struct Case {
        TextHAlignment h;
        TextVAlignment v;
        float left, top;  // where the block's top-left corner must be, from the box's top-left
    };
    // Space left over in the box, which alignment shares out. For a block of 60 by 48 this is 340
    // and 152, so centring both ways puts the block's corner 170 from the left and 76 from the
    // top.
    const float freeX = box.width - block.width, freeY = box.height - block.height;
    const Case cases[] = {
        {TextHAlignment::LEFT, TextVAlignment::TOP, 0, 0},
        {TextHAlignment::CENTER, TextVAlignment::TOP, freeX / 2, 0},
        {TextHAlignment::RIGHT, TextVAlignment::TOP, freeX, 0},
        {TextHAlignment::LEFT, TextVAlignment::CENTER, 0, freeY / 2},
        {TextHAlignment::CENTER, TextVAlignment::CENTER, freeX / 2, freeY / 2},
        {TextHAlignment::RIGHT, TextVAlignment::CENTER, freeX, freeY / 2},
        {TextHAlignment::LEFT, TextVAlignment::BOTTOM, 0, freeY},
        {TextHAlignment::CENTER, TextVAlignment::BOTTOM, freeX / 2, freeY},
        {TextHAlignment::RIGHT, TextVAlignment::BOTTOM, freeX, freeY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "h " << static_cast<int>(c.h) << " v " << static_cast<int>(c.v));
        LabelTTF* label = LabelTTF::create(text, kFont, 40, box, c.h, c.v);
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->getContentSize() == box);
        // Turns a distance from the top into a height from the bottom. With a box 200 high, a
        // block 76 down and 10 blank above the ink, the ink's top is at 200 - 76 - 10 = 114.
        const float inkTop = box.height - c.top - inkTopFromBlockTop;
        const Rect expected(c.left + ink.getMinX(), inkTop - ink.size.height, ink.size.width, ink.size.height);
        expectRectNear(label->getTextRect(), expected, 1.f);

        // On screen: the box's lower-left corner at (100, 300).
        label->setAnchorPoint(Vec2(0, 0));
        label->setPosition(100, 300);
        scene->addChild(label);
        tern::TestDriver::runFrames(1);
        const Rect r = label->getTextRect();
        expectRectNear(litArea(), Rect(100 + r.getMinX(), 300 + r.getMinY(), r.size.width, r.size.height), 1.f);
        // The next case measures the whole frame again, so a label left in the scene would widen
        // its lit area.
        label->removeFromParent();
    }
}

TEST_F(LabelTTFTest, NodeColourAndOpacityTintTheWhiteText) {
    LabelTTF* label = LabelTTF::create("Tint", kFont, 48);
    ASSERT_NE(label, nullptr);
    label->setPosition(320, 500);
    scene->addChild(label);
    tern::TestDriver::runFrames(1);
    // Edge pixels are blended with the background, so only the brightest pixel, one the glyph
    // covers fully, shows the text's true colour.
    EXPECT_EQ(widgets_test::brightest(0), 255);
    EXPECT_EQ(widgets_test::brightest(1), 255);

    label->setColor(tern::Color3B(255, 0, 0));
    tern::TestDriver::runFrames(1);
    EXPECT_EQ(widgets_test::brightest(0), 255);
    EXPECT_EQ(widgets_test::brightest(1), 0);
    EXPECT_EQ(widgets_test::brightest(2), 0);

    label->setOpacity(128);
    tern::TestDriver::runFrames(1);
    // Full red at opacity 128 over black gives 255 * 128 / 255 = 128; the margin of 2 allows for
    // rounding in the blend.
    EXPECT_NEAR(widgets_test::brightest(0), 128, 2);
    EXPECT_EQ(label->getRenderCount(), 1u) << "tinting must not render the text again";
}

TEST_F(LabelTTFTest, LinesWiderThanAFixedBoxWrapAndStayInside) {
    LabelTTF* oneLine = LabelTTF::create("one", kFont, 30);
    ASSERT_NE(oneLine, nullptr);
    const float lineHeight = oneLine->getContentSize().height;

    const Size box(150, 300);
    // The first text can break at its spaces. The second has none, so it stays inside only if the
    // word itself is split.
    const char* const texts[] = {"one two three four five", "Unbreakableword"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        LabelTTF* label = LabelTTF::create(text, kFont, 30, box, TextHAlignment::LEFT, TextVAlignment::TOP);
        ASSERT_NE(label, nullptr);
        const Rect r = label->getTextRect();
        EXPECT_GE(r.getMinX(), 0);
        EXPECT_LE(r.getMaxX(), box.width);
        // The ink of a single line is lower than one line height, as the last label here confirms,
        // while two lines reach about one line height plus the ink of the second. One and a half
        // tells them apart.
        EXPECT_GT(r.size.height, 1.5f * lineHeight) << "the text should take more than one line";
    }
    // A box that only fixes the height leaves the line whole.
    LabelTTF* wide = LabelTTF::create("one two three four five", kFont, 30, Size(0, 100));
    ASSERT_NE(wide, nullptr);
    EXPECT_LT(wide->getTextRect().size.height, lineHeight);
    // A width of 0 sets no limit, so the label takes its text's width. Being wider than 150 also
    // shows that the same text really had to wrap above.
    EXPECT_GT(wide->getContentSize().width, box.width);
}

TEST_F(LabelTTFTest, ABoxShorterThanItsTextGrowsToHoldAllOfIt) {
    // The title screen puts 88-point text in a box 50 high.
    LabelTTF* fitted = LabelTTF::create("Quillane", kFont, 88);
    LabelTTF* title =
        LabelTTF::create("Quillane", kFont, 88, Size(640, 50), TextHAlignment::CENTER, TextVAlignment::TOP);
    ASSERT_NE(fitted, nullptr);
    ASSERT_NE(title, nullptr);
    // Without this the text would fit the 50-high box and the test would show nothing about
    // growing.
    ASSERT_GT(fitted->getContentSize().height, 50);
    EXPECT_EQ(title->getContentSize().width, 640);
    EXPECT_EQ(title->getContentSize().height, fitted->getContentSize().height);
    EXPECT_EQ(title->getTextRect().size.height, fitted->getTextRect().size.height) << "no glyph is cut";
}

TEST_F(LabelTTFTest, RendersAgainOnlyWhenTextBoxOrAlignmentChanges) {
    LabelTTF* label = LabelTTF::create("0.0", kFont, 44, Size(640, 60), TextHAlignment::RIGHT, TextVAlignment::CENTER);
    ASSERT_NE(label, nullptr);
    scene->addChild(label);
    EXPECT_EQ(label->getRenderCount(), 1u);

    struct Step {
        const char* what;
        std::function<void()> change;
        // The total render count after this step, not the renders it adds; creation has already
        // counted one.
        unsigned expected;
    };
    // The steps build on each other and must run in this order. The "same" steps repeat values
    // already in force, such as RIGHT and CENTER from creation, so they have to come before the
    // steps that change those values.
    const Step steps[] = {
        {"frames", [] { tern::TestDriver::runFrames(3); }, 1},
        {"same text", [&] { label->setString("0.0"); }, 1},
        {"position, colour, scale",
         [&] {
             label->setPosition(10, 10);
             label->setColor(tern::Color3B::GREEN);
             label->setScale(2);
         },
         1},
        {"new text", [&] { label->setString("25.0"); }, 2},
        {"same box", [&] { label->setDimensions(Size(640, 60)); }, 2},
        {"new box", [&] { label->setDimensions(Size(600, 60)); }, 3},
        {"same alignment",
         [&] {
             label->setHorizontalAlignment(TextHAlignment::RIGHT);
             label->setVerticalAlignment(TextVAlignment::CENTER);
         },
         3},
        {"new horizontal alignment", [&] { label->setHorizontalAlignment(TextHAlignment::LEFT); }, 4},
        {"new vertical alignment", [&] { label->setVerticalAlignment(TextVAlignment::TOP); }, 5},
        {"frames again", [] { tern::TestDriver::runFrames(3); }, 5},
    };
    for (const Step& s : steps) {
        s.change();
        EXPECT_EQ(label->getRenderCount(), s.expected) << s.what;
    }
}

TEST_F(LabelTTFTest, AnOutlinedLabelMadeAgainTakesTheKeptPictureOnlyWhenNothingOfItsLookDiffers) {
    // Outlined pictures are kept: a label of the same text and look shares the texture; any
    // difference in what the picture shows makes a picture of its own.
    auto outlined = [](const std::string& text, Size box, TextHAlignment align, float width, tern::Color3B color) {
        LabelTTF* label = LabelTTF::create(text, kFont, 40, box, align, TextVAlignment::CENTER);
        // A failed create is passed on as null, for the caller's assertion to report.
        if (label) label->setOutline(width, color);
        return label;
    };
    const tern::Color3B ink(20, 10, 40);
    LabelTTF* first = outlined("Kept", Size(300, 60), TextHAlignment::CENTER, 4, ink);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->getTexture(), nullptr);
    // Held past the frames below, which free the autoreleased labels.
    tern::Texture2D* kept = first->getTexture();
    // Holding the texture also keeps its address from being used again, so a different pointer
    // later on really means a different picture.
    kept->retain();
    LabelTTF* again = outlined("Kept", Size(300, 60), TextHAlignment::CENTER, 4, ink);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getTexture(), kept);
    EXPECT_EQ(again->getTextRect(), first->getTextRect());
    EXPECT_EQ(again->getContentSize(), first->getContentSize());
    struct Variant {
        const char* what;
        std::string text;
        Size box;
        TextHAlignment align;
        float width;
        tern::Color3B color;
    };
    // Each row differs from the first label in exactly one property, so a failure names the
    // property that sharing overlooked.
    const Variant variants[] = {
        {"other text", "Kepp", Size(300, 60), TextHAlignment::CENTER, 4, ink},
        {"other box", "Kept", Size(320, 60), TextHAlignment::CENTER, 4, ink},
        {"other alignment", "Kept", Size(300, 60), TextHAlignment::LEFT, 4, ink},
        {"other edge width", "Kept", Size(300, 60), TextHAlignment::CENTER, 2, ink},
        {"other edge colour", "Kept", Size(300, 60), TextHAlignment::CENTER, 4, tern::Color3B(200, 0, 0)},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.what);
        LabelTTF* other = outlined(v.text, v.box, v.align, v.width, v.color);
        ASSERT_NE(other, nullptr);
        EXPECT_NE(other->getTexture(), kept);
    }
    // A kept picture shows what rendering it again shows: drawn from the kept one, then from a
    // fresh one once enough other pictures have pushed it out.
    auto drawn = [this](LabelTTF* label) {
        label->setPosition(200, 300);
        scene->addChild(label);
        tern::TestDriver::runFrames(1);
        int w = 0, h = 0;
        std::vector<uint8_t> pixels = tern::TestDriver::readFramebuffer(&w, &h);
        // Leaves the scene as it was, so the two frames compared below each hold just one label,
        // at the same position.
        label->removeFromParent();
        return pixels;
    };
    // Must come before the loop below, while this label still uses the kept texture.
    const std::vector<uint8_t> fromKept = drawn(again);
    // Thirty different texts make thirty new pictures of the same look, enough to push the kept
    // one out.
    for (int i = 0; i < 30; ++i)
        ASSERT_NE(outlined("E" + std::to_string(i), Size(300, 60), TextHAlignment::CENTER, 4, ink), nullptr);
    LabelTTF* fresh = outlined("Kept", Size(300, 60), TextHAlignment::CENTER, 4, ink);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh->getTexture(), kept);
    // Compares every byte of the two frames, with no tolerance.
    EXPECT_EQ(drawn(fresh), fromKept);
    kept->release();
}

TEST_F(LabelTTFTest, FitsItsTextWhenNoBoxIsGivenAndIsCentredOnItsPosition) {
    LabelTTF* label = LabelTTF::create("Quillane", kFont, 40);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getAnchorPoint(), Vec2(0.5f, 0.5f));
    const Rect ink = label->getTextRect();
    EXPECT_GE(ink.getMinX(), 0);
    EXPECT_LE(ink.getMaxX(), label->getContentSize().width);
    EXPECT_GT(ink.size.width, label->getContentSize().width * 0.8f);

    label->setPosition(320, 600);
    scene->addChild(label);
    tern::TestDriver::runFrames(1);
    const Rect lit = litArea();
    const Size size = label->getContentSize();
    // The anchor is the middle of the box, so its left side lies half a width before the position.
    // For a label 200 wide with ink starting 3 in, that is 320 - 100 + 3 = 223.
    EXPECT_NEAR(lit.getMinX(), 320 - size.width / 2 + ink.getMinX(), 1.f);
    EXPECT_NEAR(lit.getMinY(), 600 - size.height / 2 + ink.getMinY(), 1.f);
}

TEST_F(LabelTTFTest, EmptyTextDrawsNothingUntilItGetsText) {
    LabelTTF* label = LabelTTF::create("", kFont, 40);
    ASSERT_NE(label, nullptr);
    label->setPosition(320, 600);
    scene->addChild(label);
    tern::TestDriver::runFrames(1);
    // litArea returns an empty rectangle when no pixel is lit, so a width of 0 means a black
    // frame.
    EXPECT_EQ(litArea().size.width, 0);

    label->setString("Now");
    tern::TestDriver::runFrames(1);
    EXPECT_GT(litArea().size.width, 0);

    label->setString("");
    tern::TestDriver::runFrames(1);
    EXPECT_EQ(litArea().size.width, 0) << "the old text must not linger";
}

TEST_F(LabelTTFTest, MissingFontIsOneLogLineAndDrawsNothing) {
    // Must exist before the first label is made, to catch the line logged at creation.
    tern::LogCapture capture;
    LabelTTF* first = LabelTTF::create("Score", "no-such-font.ttf", 44, Size(300, 60));
    LabelTTF* second = LabelTTF::create("Level", "no-such-font.ttf", 44, Size(300, 60));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    first->setString("12.5");
    // Two labels and a change of text all ask for the same missing font, yet only one line may
    // appear in total.
    EXPECT_EQ(capture.lines().size(), 1u);
    // The count check above does not stop the test, so this guards the access to the first line.
    ASSERT_FALSE(capture.lines().empty());
    EXPECT_NE(capture.lines()[0].find("no-such-font.ttf"), std::string::npos);

    EXPECT_TRUE(first->getContentSize() == Size(300, 60)) << "the box still holds its place";
    first->setPosition(320, 600);
    scene->addChild(first);
    tern::TestDriver::runFrames(1);
    EXPECT_EQ(litArea().size.width, 0);
}

TEST_F(LabelTTFTest, TheGamesOwnFontRendersTheScore) {
    LabelTTF* score = LabelTTF::create("25.0", "OptimaExtraBlack.ttf", 44, Size(640, 60), TextHAlignment::RIGHT,
                                       TextVAlignment::CENTER);
    ASSERT_NE(score, nullptr);
    const Rect ink = score->getTextRect();
    EXPECT_GT(ink.size.width, 40);
    // Right alignment brings the ink to the box's right side at 640, and vertical centring brings
    // its middle to 60 / 2 = 30. The margin of 6 leaves room for the blank space around the
    // glyphs.
    EXPECT_NEAR(ink.getMaxX(), 640, 6);
    EXPECT_NEAR(ink.getMidY(), 30, 6);
}

}  // namespace

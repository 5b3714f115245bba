// Pictures whose header asks for more than a texture may be, or more than the file can hold,
// are refused from the header alone, before any pixel memory is taken.
#include <cstdint>
#include <string>

#include "RenderFixture.h"

using namespace tern;

namespace {

std::string readAll(const std::string& path) {
    std::string contents;
    EXPECT_TRUE(FileUtils::getInstance()->getContents(path, &contents)) << path;
    return contents;
}

// A real 1 x 1 picture whose header then claims width x height (checksum fixed up), as a
// hand-made or damaged file would.
std::string claimingSize(uint32_t width, uint32_t height) {
    std::string png = readAll(render_test::writeSolidPng("one.png", 1, 1, Color4B(9, 8, 7, 255)));
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<char>(width >> (24 - 8 * i));
        png[20 + i] = static_cast<char>(height >> (24 - 8 * i));
    }
    const uint32_t crc = render_test::crc32(reinterpret_cast<const unsigned char*>(png.data()) + 12, 17);
    for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
    return png;
}

bool loads(const std::string& png) {
    Image image;
    return image.initWithImageData(reinterpret_cast<const unsigned char*>(png.data()), png.size());
}

class ImageLimitsTest : public render_test::RenderFixture {};

TEST_F(ImageLimitsTest, PicturesUpTo4096ASideLoadAndLargerOnesAreRefused) {
    struct Case {
        int width, height;
        bool loads;
    };
    const Case cases[] = {{4096, 1, true}, {1, 4096, true}, {4097, 1, false}, {1, 4097, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const std::string png =
            readAll(render_test::writeSolidPng("side.png", c.width, c.height, Color4B(200, 10, 10, 255)));
        Image image;
        EXPECT_EQ(image.initWithImageData(reinterpret_cast<const unsigned char*>(png.data()), png.size()), c.loads);
        if (c.loads) {
            EXPECT_EQ(image.getWidth() * image.getHeight(), 4096);
        }
    }
    EXPECT_EQ(Image::MAX_SIDE, 4096);
}

// A 69-byte file claiming 16384 x 16384 once had 1 GiB allocated and cleared before it failed.
TEST_F(ImageLimitsTest, AHeaderClaimingMoreThanTheFileCanHoldIsRefusedBeforeDecoding) {
    struct Case {
        uint32_t width, height;
    };
    const Case cases[] = {{16384, 16384}, {4096, 4096}, {4096, 64}, {1, 0}, {0, 1}, {0xffffffffu, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const std::string png = claimingSize(c.width, c.height);
        EXPECT_LT(png.size(), 100u);
        EXPECT_FALSE(Image::fitsSizeLimits(reinterpret_cast<const unsigned char*>(png.data()), png.size()));
        EXPECT_FALSE(loads(png));
    }
    // The untouched picture passes the same check.
    const std::string real = claimingSize(1, 1);
    EXPECT_TRUE(Image::fitsSizeLimits(reinterpret_cast<const unsigned char*>(real.data()), real.size()));
    EXPECT_TRUE(loads(real));
}

TEST_F(ImageLimitsTest, DataThatIsNoPngHeaderIsRefused) {
    const std::string real = claimingSize(1, 1);
    std::string badType = real;
    badType[25] = 5;  // no such colour type
    std::string badDepth = real;
    badDepth[24] = 0;
    const std::string cases[] = {"",      "\x89PNG", real.substr(0, 28), "not a picture at all, not even close",
                                 badType, badDepth};
    for (const std::string& data : cases) {
        EXPECT_FALSE(Image::fitsSizeLimits(reinterpret_cast<const unsigned char*>(data.data()), data.size()));
        EXPECT_FALSE(loads(data));
    }
    EXPECT_FALSE(Image::fitsSizeLimits(nullptr, 100));
}

}  // namespace

// The texts in the player's language: which catalogue a preference picks, what a broken one
// does, every screen text shown translated, and every translated glyph present in the fonts.
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "app/AssetFiles.h"
#include "screens/LevelScene.h"
#include "screens/PauseLayer.h"

using namespace tern;

namespace {

/// A catalogue in msgfmt's layout (little-endian, no hash table) from English/translation pairs.
std::string catalogueBytes(const std::vector<std::pair<std::string, std::string>>& entries) {
    const uint32_t count = static_cast<uint32_t>(entries.size());
    std::string header(28, '\0');
    std::string tables(size_t(count) * 16, '\0');
    std::string strings;
    // Each entry has an 8-byte record (length, then offset) in both tables, hence 16 bytes per
    // entry. With five entries the tables take 80 bytes and the strings begin at byte 108.
    const uint32_t stringsAt = 28 + count * 16;
    // Copies the value in the host's byte order, so the result is little-endian on a little-endian
    // host. The four bytes at the given position must already exist, which is why header and
    // tables are sized in advance.
    auto put = [](std::string& into, size_t at, uint32_t value) { std::memcpy(&into[at], &value, 4); };
    put(header, 0, 0x950412de);
    // Fields that are not written keep the zeros of the header: the revision at byte 4 and the
    // hash table's size and offset at bytes 20 and 24.
    put(header, 8, count);
    put(header, 12, 28);
    put(header, 16, 28 + count * 8);
    // Pass 0 fills the table of English texts and pass 1 the table of translations right behind
    // it. With five entries, the translation of entry 2 has its record at byte (5 + 2) * 8 = 56 of
    // the tables, byte 84 of the whole.
    for (int pass = 0; pass < 2; ++pass) {
        for (uint32_t i = 0; i < count; ++i) {
            const std::string& text = pass == 0 ? entries[i].first : entries[i].second;
            put(tables, (size_t(pass) * count + i) * 8, static_cast<uint32_t>(text.size()));
            // The offset counts from the start of the catalogue and has to be taken before the
            // text is appended. The length above leaves out the closing NUL, which is stored all
            // the same.
            put(tables, (size_t(pass) * count + i) * 8 + 4, stringsAt + static_cast<uint32_t>(strings.size()));
            strings += text;
            strings += '\0';
        }
    }
    return header + tables + strings;
}

class LanguageTest : public ScreensTest {
protected:
    void TearDown() override {
        // The catalogue is a single shared instance, so a language chosen here would otherwise
        // still be in force in the next test.
        MessageCatalogue::getInstance()->clear();
        ScreensTest::TearDown();
    }
    static std::string choose(const std::vector<std::string>& preferences) {
        return MessageCatalogue::getInstance()->chooseLanguage(preferences);
    }
};

}  // namespace

TEST_F(LanguageTest, APreferencePicksTheFirstLanguageThatHasACatalogue) {
    const struct {
        std::vector<std::string> preferences;
        const char* chosen;
    } cases[] = {
        {{"de_DE.UTF-8"}, "de"},
        {{"fr-CH"}, "fr"},
        {{"fr_FR@euro"}, "fr"},
        {{"xx:pt_BR:fr:de"}, "fr"},       // a LANGUAGE list, read in order past unknown languages
        {{"", "de_AT"}, "de"},            // an empty variable is skipped
        {{"en_GB:de"}, "en"},             // English first means English
        {{"C.UTF-8", "de_DE"}, "en"},     // so does the C locale
        {{"../../../etc/passwd"}, "en"},  // only plain names reach the file system
        {{"xx"}, "en"},
        {{}, "en"},
    };
    // The cases run on one catalogue without clearing it, so each choice must also replace what
    // the case before it left behind.
    for (const auto& c : cases) {
        EXPECT_EQ(choose(c.preferences), c.chosen) << ::testing::PrintToString(c.preferences);
        EXPECT_EQ(MessageCatalogue::getInstance()->language(), c.chosen);
    }
    choose({"de"});
    EXPECT_EQ(tr("Select Level"), "Level wählen");
    EXPECT_EQ(tr("a text no catalogue has"), "a text no catalogue has");
    choose({"en"});
    EXPECT_EQ(tr("Select Level"), "Select Level") << "choosing English drops the last catalogue";
}

TEST_F(LanguageTest, ABrokenCatalogueIsRefusedAndAMistranslatedValueFallsBackToEnglish) {
    MessageCatalogue* catalogue = MessageCatalogue::getInstance();
    // The entry with the empty key carries the catalogue's metadata. The others are one plain
    // text, one with its placeholders swapped, one that loses {0} and one that adds a {2} the
    // English lacks.
    const std::string good = catalogueBytes({{"", "Language: xx\n"},
                                             {"Score", "Punkte"},
                                             {"Saved {0} of {1}", "{1}: {0} gespeichert"},
                                             {"Lost {0}", "Verloren"},
                                             {"Level {0}", "Level {0} {2}"}});
    LogCapture log;
    ASSERT_TRUE(catalogue->loadFromData(good, "xx"));
    EXPECT_EQ(tr("Score"), "Punkte");
    EXPECT_EQ(trFormat("Saved {0} of {1}", {"3", "5"}), "5: 3 gespeichert") << "placeholders may be reordered";
    EXPECT_EQ(trFormat("Lost {0}", {"7"}), "Lost 7") << "a translation that drops a value is not used";
    EXPECT_EQ(trFormat("Level {0}", {"7"}), "Level 7") << "nor one that invents a value";
    // Two lines match the two translations not used. Counting comes before the broken catalogues
    // below, so nothing logged for them can be included.
    EXPECT_EQ(log.lines().size(), 2u);

    // Every way the bytes can lie: each is refused whole, and what was loaded before stays.
    std::string pastTheEnd = good;
    const uint32_t far = 0x7fffffff;
    // Byte 40 is the header's 28, plus 8 to reach the second English record, plus 4 to reach its
    // offset: the text of "Score" now claims to start far beyond the data.
    std::memcpy(&pastTheEnd[28 + 8 + 4], &far, 4);
    std::string noNul = good;
    // The last byte is the NUL that ends the last translation.
    noNul.back() = 'x';
    std::string hugeCount = good;
    // Byte 8 holds the number of entries. At 0x7fffffff entries, a table size of count * 8 no
    // longer fits in 32 bits and would wrap to 0xfffffff8, so a bounds check in 32-bit arithmetic
    // could be misled.
    std::memcpy(&hugeCount[8], &far, 4);
    // 27 bytes is one short of a full header.
    for (const std::string& bad : {std::string(), std::string("not a catalogue at all, just words"), good.substr(0, 27),
                                   good.substr(0, good.size() / 2), pastTheEnd, noNul, hugeCount}) {
        EXPECT_FALSE(catalogue->loadFromData(bad, "yy")) << bad.size() << " bytes";
        EXPECT_EQ(tr("Score"), "Punkte");
    }
    // A placeholder with no matching value, one that is not a number and an unclosed brace are all
    // copied through as they stand.
    EXPECT_EQ(substitute("{0}{1}{9}{x}{", {"a", "b"}), "ab{9}{x}{");
}

TEST_F(LanguageTest, LevelSelectionAndThePauseOverlayShowTheChosenLanguage) {
    choose({"fr"});
    setProgress(8, {{1, 3}});
    LevelScene* scene = LevelScene::create();
    runScene(scene);
    std::vector<std::string> texts;
    // A std::function rather than a plain lambda, because it calls itself by name to walk the
    // whole node tree.
    std::function<void(Node*)> collect = [&](Node* node) {
        if (auto* label = dynamic_cast<LabelBMFont*>(node)) texts.push_back(label->getString());
        for (Node* child : node->getChildren()) collect(child);
    };
    collect(scene);
    auto shows = [&](const std::string& text) { return std::find(texts.begin(), texts.end(), text) != texts.end(); };
    EXPECT_TRUE(shows("Choisir un niveau"));
    EXPECT_TRUE(shows("Départ")) << "the first round's name";
    EXPECT_TRUE(shows("Mouvement")) << "the second round's name";
    EXPECT_FALSE(shows("Select Level"));
    // The heading is only looked up here, without opening the overlay. French sets a no-break
    // space before the question mark, so an ordinary space would fail.
    EXPECT_EQ(tr(PauseLayer::kLeaveHeading), "Quitter ce niveau\u00a0?");
}

TEST_F(LanguageTest, EveryTranslatedTextCanBeDrawnWithBothFonts) {
    // TTF_Init runs only if the library is not already running, and returns 0 on success.
    ASSERT_EQ(TTF_WasInit() ? 0 : TTF_Init(), 0);
    const std::string ttfPath = FileUtils::getInstance()->fullPathForFilename("OptimaExtraBlack.ttf");
    TTF_Font* ttf = TTF_OpenFont(ttfPath.c_str(), 40);
    ASSERT_NE(ttf, nullptr) << ttfPath;
    BMFontConfiguration* bitmap = BMFontConfiguration::getOrLoad("defaultfont.fnt");
    ASSERT_NE(bitmap, nullptr);
    for (const char* language : {"de", "fr"}) {
        std::string bytes;
        ASSERT_TRUE(FileUtils::getInstance()->getContents(std::string("locale/") + language + ".mo", &bytes));
        // Every translation is walked by decoding the catalogue's own strings, not a copy of them.
        const uint32_t count = *reinterpret_cast<const uint32_t*>(&bytes[8]);
        // Byte 16 holds the offset of the translations' table; the English one is at byte 12.
        const uint32_t table = *reinterpret_cast<const uint32_t*>(&bytes[16]);
        ASSERT_GT(count, 10u) << language;
        // Entry 0 is skipped because the empty key sorts first and its translation is metadata,
        // never drawn.
        for (uint32_t i = 1; i < count; ++i) {
            const uint32_t length = *reinterpret_cast<const uint32_t*>(&bytes[table + i * 8]);
            const uint32_t offset = *reinterpret_cast<const uint32_t*>(&bytes[table + i * 8 + 4]);
            const std::string text = bytes.substr(offset, length);
            for (size_t at = 0; at < text.size();) {
                const unsigned char lead = static_cast<unsigned char>(text[at]);
                const size_t width = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
                // Keeps the lead byte's payload bits; the loop below adds six from each following
                // byte. For "é" (C3 A9) the width is 2, the mask 0x1F leaves 3, and 3 * 64 + 0x29
                // gives U+00E9.
                uint32_t cp = width == 1 ? lead : lead & (0xFF >> (width + 1));
                for (size_t k = 1; k < width; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3F);
                at += width;
                EXPECT_TRUE(TTF_GlyphIsProvided32(ttf, cp)) << language << ": U+" << std::hex << cp << " in " << text;
                EXPECT_NE(bitmap->glyph(cp), nullptr) << language << ": U+" << std::hex << cp << " in " << text;
            }
        }
    }
    TTF_CloseFont(ttf);
}

TEST_F(LanguageTest, PicturesWithWordsAreFoundInTheChosenLanguage) {
    FileUtils* files = FileUtils::getInstance();
    auto endsWith = [](const std::string& path, const std::string& tail) {
        // The length is compared first, since the subtraction would wrap around for a path shorter
        // than the tail.
        return path.size() >= tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0;
    };
    choose({"de"});
    for (const AssetFiles::LetteredPicture& picture : AssetFiles::kLetteredPictures) {
        EXPECT_TRUE(endsWith(files->fullPathForFilename(picture.name), std::string("/locale/de/") + picture.name))
            << picture.name << " is lettered \"" << tr(picture.words) << "\" in German";
    }
    EXPECT_TRUE(endsWith(files->fullPathForFilename("ball1.png"), "/ball1.png"));
    EXPECT_EQ(files->fullPathForFilename("ball1.png").find("/locale/"), std::string::npos)
        << "a picture without words is the one picture for every language";
    // French letters MENU as English does: that picture is the English one.
    choose({"fr"});
    EXPECT_EQ(files->fullPathForFilename("btn_menu_text.png").find("/locale/"), std::string::npos);
    EXPECT_NE(files->fullPathForFilename("text_you_win.png").find("/locale/fr/"), std::string::npos);
    // Going back to English must also drop the French folder from the lookup, for the same picture
    // that was just found there.
    choose({"en"});
    EXPECT_EQ(files->fullPathForFilename("text_you_win.png").find("/locale/"), std::string::npos);
}

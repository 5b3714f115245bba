// The step a platform adds after each save (a browser writes its files on to IndexedDB there):
// it runs once for every save that reached the file, after the file is complete, and never for
// a save that failed.
#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FreshDataDirectory.h"
#include "tern.h"

TEST(AfterFlushTest, RunsAfterEverySuccessfulSaveOnlyWithTheFileComplete) {
    FreshDataDirectory data;
    std::vector<std::string> seen;  // the file's content each time the hook ran
    tern::UserDefault::setAfterFlush([&seen, &data] {
        std::ifstream in(data.settingsFile());
        std::stringstream text;
        text << in.rdbuf();
        seen.push_back(text.str());
    });
    tern::LogCapture quiet;
    tern::UserDefault* settings = tern::UserDefault::getInstance();

    settings->setIntegerForKey("bestlevel", 3);
    ASSERT_TRUE(settings->flush());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].find("bestlevel"), std::string::npos) << seen[0];

    tern::UserDefault::failWritesForTesting(ENOSPC);
    settings->setIntegerForKey("bestlevel", 4);
    EXPECT_FALSE(settings->flush());
    EXPECT_EQ(seen.size(), 1u) << "a failed save is not passed on";
    tern::UserDefault::failWritesForTesting(0);

    ASSERT_TRUE(settings->flush());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[1].find("value=\"4\""), std::string::npos) << seen[1];

    tern::UserDefault::setAfterFlush(nullptr);
    ASSERT_TRUE(settings->flush());
    EXPECT_EQ(seen.size(), 2u);
}

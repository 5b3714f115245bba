// Finding files through the search paths, reading them, and the user's data directory.
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "tern.h"

using namespace tern;

namespace {

// Checks file lookup, reading and directory creation against real files in a fresh temporary
// directory. SetUp makes that directory and remembers the current search paths; each lookup test
// points the shared FileUtils object at folders under it. TearDown puts the paths back and deletes
// the tree, so no test sees another's files or paths. The data directory test swaps environment
// variables through a scoped helper that restores them in its destructor.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so the template must be a writable
        // array and not a pointer to a literal.
        char dir[] = "/tmp/quillane-files-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        root = dir;
        saved = FileUtils::getInstance()->getSearchPaths();
    }
    void TearDown() override {
        FileUtils::getInstance()->setSearchPaths(saved);
        std::system(("rm -rf '" + root + "'").c_str());
    }
    void write(const std::string& path, const std::string& text) {
        // An ofstream does not create missing folders, so the parents come first. The path must
        // contain a slash.
        FileUtils::createDirectories(path.substr(0, path.rfind('/')));
        std::ofstream(path, std::ios::binary) << text;
    }

    std::string root;
    std::vector<std::string> saved;
};

/// Sets an environment variable for one scope.
class EnvVar {
public:
    EnvVar(const char* name, const char* value) : name_(name) {
        // The old value is copied because setenv may invalidate the pointer from getenv. hadOld_
        // tells a variable that was unset from one set to an empty string.
        if (const char* old = std::getenv(name)) old_ = old, hadOld_ = true;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvVar() {
        if (hadOld_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive this object; string literals do.
    const char* name_;
    std::string old_;
    bool hadOld_ = false;
};

}  // namespace

TEST_F(FileUtilsTest, SearchPathsAreTriedInOrderAndFrontPathsWin) {
    write(root + "/a/ball1.png", "from a");
    write(root + "/b/ball1.png", "from b");
    write(root + "/b/only-b.txt", "b");
    FileUtils* files = FileUtils::getInstance();
    files->setSearchPaths({root + "/a/", root + "/b"});
    EXPECT_EQ(files->fullPathForFilename("ball1.png"), root + "/a/ball1.png");
    EXPECT_EQ(files->fullPathForFilename("only-b.txt"), root + "/b/only-b.txt");
    files->addSearchPath(root + "/b", true);
    EXPECT_EQ(files->fullPathForFilename("ball1.png"), root + "/b/ball1.png");
    // Adding a path that is already listed moves it to the front without a duplicate, and the
    // trailing slash given for "/a/" is gone.
    EXPECT_EQ(files->getSearchPaths(), (std::vector<std::string>{root + "/b", root + "/a"}));

    std::string text;
    EXPECT_TRUE(files->getContents("ball1.png", &text));
    EXPECT_EQ(text, "from b");
    EXPECT_EQ(files->fullPathForFilename(root + "/a/ball1.png"), root + "/a/ball1.png") << "absolute paths stand";
}

TEST_F(FileUtilsTest, MissingFilesAndDirectoriesAreNotFound) {
    FileUtils* files = FileUtils::getInstance();
    files->setSearchPaths({root});
    FileUtils::createDirectories(root + "/adir");
    std::string text = "untouched";
    for (const std::string& name : {std::string("nothing.png"), std::string("adir"), std::string("")}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(files->fullPathForFilename(name), "");
        EXPECT_FALSE(files->isFileExist(name));
        EXPECT_FALSE(files->getContents(name, &text));
    }
    // A failed read leaves the caller's string as it was.
    EXPECT_EQ(text, "untouched");
}

TEST_F(FileUtilsTest, DataDirectoryFollowsXdgThenHome) {
    {
        EnvVar xdg("XDG_DATA_HOME", "/xdg/data/");
        EXPECT_EQ(FileUtils::defaultDataDirectory("quillane"), "/xdg/data/quillane");
    }
    {
        // A relative XDG_DATA_HOME is ignored, so the result is built from HOME.
        EnvVar xdg("XDG_DATA_HOME", "relative/not/allowed");
        EnvVar home("HOME", "/home/player");
        EXPECT_EQ(FileUtils::defaultDataDirectory("quillane"), "/home/player/.local/share/quillane");
    }
    EXPECT_TRUE(FileUtils::createDirectories(root + "/deep/er/still"));
    // Creating a directory that already exists counts as success.
    EXPECT_TRUE(FileUtils::createDirectories(root + "/deep/er/still"));
    write(root + "/plain", "x");
    // A regular file stands where a parent directory is needed, so creation fails.
    EXPECT_FALSE(FileUtils::createDirectories(root + "/plain/sub"));
}

TEST(DialogTest, HeadlessDialogsAnswerThroughTheHookElseNo) {
    EXPECT_FALSE(Dialog::confirm("Quit", "Really quit?"));
    std::string asked;
    Dialog::setAnswerHook([&](const std::string& title, const std::string& message) {
        asked = title + "/" + message;
        return true;
    });
    EXPECT_TRUE(Dialog::confirm("Quit", "Really quit?"));
    EXPECT_EQ(asked, "Quit/Really quit?");
    Dialog::setAnswerHook(nullptr);
    EXPECT_FALSE(Dialog::confirm("Quit", "Really quit?"));
}

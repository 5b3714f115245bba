// The local best results, what the leaderboard button shows on the desktop: the highest level,
// the stars of every round and in all, and each won level's stars and best cleared share. A
// list that scrolls (drag, wheel, page and arrow keys); the quit button or the back key return.
#pragma once
#include <string>
#include <vector>

#include "app/BaseScene.h"
#include "tern.h"

class BestResultsScene : public BaseScene {
public:
    static BestResultsScene* create();
    bool init() override;
    void onVisibleSizeChanged(const tern::Size& visible) override;

    /// One row of the list: a line of text, a round's heading (its name and its stars), or a
    /// level (its number, its stars, drawn as pictures, and its best cleared share).
    struct Row {
        enum class Kind { Text, Heading, Level, Gap } kind = Kind::Text;
        std::string text;    // the line, the round's name, or "Level N"
        std::string detail;  // the heading's "n of m stars", the level's "best x% cleared"
        int stars = 0;       // a level's stars (0: not won yet)
    };
    /// The rows the list shows, top to bottom, from the saved progress.
    static std::vector<Row> resultRows();
    /// The same as lines of plain text (a heading marked with a leading '#').
    static std::vector<std::string> resultLines();
    /// Opens it over the running scene (the desktop's leaderboard request).
    static void show();

    tern::ScrollView* getScroller() const { return scroller; }
    void scrollBy(float distance);
    void close();

private:
    BestResultsScene() = default;
    template <class T, class... Args>
    friend T* tern::createAutoreleased(Args&&... args);
    void layOut();

    tern::ScrollView* scroller = nullptr;
    tern::Node* list = nullptr;
    bool closing = false;
};

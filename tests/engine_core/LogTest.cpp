// The one-line log and its captures.
#include <string>

#include <gtest/gtest.h>

#include "tern.h"

using namespace tern;

// Two captures are live at once and both receive what is logged, so a line logged in the inner
// block counts for the outer capture too.
TEST(LogTest, CapturesSeeEachCallAsOneWholeLine) {
    LogCapture outer;
    {
        LogCapture inner;
        log("On menu button %d", 3);
        // The newline belongs to the call, not to the line: the capture holds "Stop game" without
        // it.
        log("Stop game\n");
        EXPECT_EQ(inner.lines(), (std::vector<std::string>{"On menu button 3", "Stop game"}));
        EXPECT_TRUE(inner.contains("Stop game"));
        EXPECT_FALSE(inner.contains("Stop")) << "contains compares whole lines";
    }
    log("onStart");
    log("onStart");
    EXPECT_EQ(outer.countOf("onStart"), 2u);
    // Four is the two lines logged inside the block plus the two "onStart" calls after it.
    EXPECT_EQ(outer.lines().size(), 4u) << "the outer capture saw the nested lines too";
    outer.clear();
    EXPECT_TRUE(outer.lines().empty());
}

TEST(LogTest, LongLinesAndAssertReportsArriveIntact) {
    LogCapture capture;
    // With the "|end" marker the line is 3004 characters long, so any cut on the way would lose
    // the marker first.
    std::string longText(3000, 'x');
    log("%s|end", longText.c_str());
    assertReport("the child is null");
    ASSERT_EQ(capture.lines().size(), 2u);
    EXPECT_EQ(capture.lines()[0], longText + "|end");
    EXPECT_EQ(capture.lines()[1], "Assert failed: the child is null");
}

TEST(OutputToLogTest, WhatALibraryPrintsBecomesLogLinesNotTerminalOutput) {
    tern::LogCapture capture;
    {
        tern::OutputToLog out(1), err(2);
        std::printf("Initializing something - v1\n");
        std::fprintf(stderr, "probe: no device\nprobe: giving up\n");
        std::fputs("no newline at the end", stderr);
    }
    // Locals are destroyed in reverse order, so err goes before out. That matches the order
    // expected here: the three stderr lines come first, although the stdout line was printed
    // before them.
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"probe: no device", "probe: giving up",
                                                         "no newline at the end", "Initializing something - v1"}));
    // The streams are back: nothing more is caught.
    capture.clear();
    std::fprintf(stderr, "%s", "");
    EXPECT_TRUE(capture.lines().empty());
}

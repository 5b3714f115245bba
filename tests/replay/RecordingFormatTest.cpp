// The recording file: what is written reads back as the same recording, a file cut short by a
// crash keeps every whole second before it and plays, every kind of bad file is refused with its
// name and line, and no file is read past the size limit.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <unistd.h>

#include <gtest/gtest.h>

#include "input/InputRecorder.h"
#include "input/InputRecording.h"
#include "tern.h"

namespace fs = std::filesystem;
using tern::InputEvent;
using tern::InputRecording;
using tern::RecordedInput;

namespace {

// Tests the text form of a recording from three sides: toText() against parse(), the file an
// InputRecorder leaves on disk while it is still open, and load() on files that are malformed,
// unplayable or too long. sample() supplies the values for the round trip and the header for the
// recorder, and expectSame() compares two recordings field by field. Files live in one folder per
// process, which this function creates when needed; a test that uses it removes it at the end.
fs::path scratch(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("quillane-recording-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir / name;
}

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A file that cannot be opened gives an empty string. Reading goes on to the end of the stream
// without asking for a size, so it also works for the /proc files used below.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

InputRecording sample() {
    InputRecording r;
    r.gameVersion = "1.2.3";
    r.startLevel = 7;
    r.designWidth = 640;
    r.designHeight = 1136;
    r.windowWidth = 480;
    r.windowHeight = 852;
    // Twelve hexadecimal digits, the width the header's random line must have.
    r.randomState = 0x1234abcd330eULL;
    // The format separates by spaces and line ends, so a key with a space and a value with a
    // space, a percent sign, a newline and quotes come back intact only if they are escaped.
    r.settings = {{"bestlevel", "12"}, {"odd key", "a b%c\n\"<>\""}, {"empty", ""}};
    using K = InputEvent::Kind;
    // Several inputs share a frame, so their order within it must survive as well. Some touches
    // lie outside the design area, such as x -5 or y -1500, and are still valid.
    r.inputs = {
        {0, InputEvent::touch(K::TouchBegan, 0, tern::Vec2(320.25f, 400.f))},
        {0, InputEvent::touch(K::TouchMoved, 0, tern::Vec2(0.1f, -12.75f))},
        {1, InputEvent::touch(K::TouchEnded, 0, tern::Vec2(1e-7f, 1135.999f))},
        {1, InputEvent::touch(K::TouchCancelled, 3, tern::Vec2(-5.f, 2000.f))},
        {5, InputEvent::keyEvent(tern::KeyCode::KEY_BACK, true)},
        {5, InputEvent::keyEvent(static_cast<tern::KeyCode>(142), false)},
        {9, InputEvent::simple(K::Background)},
        {9, InputEvent::simple(K::Foreground)},
        {10, InputEvent::simple(K::FocusLost)},
        {10, InputEvent::simple(K::FocusGained)},
        {11, InputEvent::scroll(-2.5f)},
        {12, InputEvent::windowSize(1920, 1080)},
        {12, InputEvent::touch(K::TouchBegan, 1, tern::Vec2(3000.f, -1500.f))},
        {40, InputEvent::dialogAnswer(true)},
        {41, InputEvent::dialogAnswer(false)},
    };
    // Well past the last input at frame 41, so a reader that worked out the end from the inputs
    // would be caught.
    r.endFrame = 60;
    return r;
}

void expectSame(const InputRecording& a, const InputRecording& b) {
    EXPECT_EQ(a.gameVersion, b.gameVersion);
    EXPECT_EQ(a.startLevel, b.startLevel);
    EXPECT_EQ(a.designWidth, b.designWidth);
    EXPECT_EQ(a.designHeight, b.designHeight);
    EXPECT_EQ(a.windowWidth, b.windowWidth);
    EXPECT_EQ(a.windowHeight, b.windowHeight);
    EXPECT_EQ(a.randomState, b.randomState);
    EXPECT_EQ(a.settings, b.settings);
    // Stops before the loop could index past the shorter list. As an ASSERT in a helper it leaves
    // this function and not the calling test.
    ASSERT_EQ(a.inputs.size(), b.inputs.size());
    for (size_t i = 0; i < a.inputs.size(); ++i) {
        EXPECT_EQ(a.inputs[i].frame, b.inputs[i].frame) << i;
        EXPECT_TRUE(a.inputs[i].event == b.inputs[i].event) << i << ": " << InputRecording::inputLine(b.inputs[i]);
    }
    EXPECT_EQ(a.endFrame, b.endFrame);
}

}  // namespace

TEST(RecordingFormat, WhatIsWrittenReadsBackBitForBit) {
    const InputRecording original = sample();
    const std::string text = original.toText();
    InputRecording back;
    std::string error;
    ASSERT_TRUE(back.parse(text, &error)) << error << "\n" << text;
    expectSame(original, back);
    // Touch coordinates keep every bit of their float.
    EXPECT_EQ(back.inputs[2].event.location.x, 1e-7f);
    // Writing the parsed recording again must give the same text, so a load and save does not
    // alter a file.
    EXPECT_EQ(back.toText(), text);

    // Written by hand: comments, blank lines, tabs, CRLF ends and key names are all fine.
    const std::string edited =
        "# made by hand\r\nquillane-recording 1\r\ngame x\nlevel 0\ndesign 640 1136\nwindow 640 1136\n"
        "random 00000000000A\n\nbegin\n  3\ttouch-down 0 10 20  \n# a note\n3 key-down enter\n4 key-up 1000\n"
        "90 end\n";
    // back still holds the 15 inputs of the sample. The count of 3 below shows that parse()
    // replaces the old content and does not add to it.
    ASSERT_TRUE(back.parse(edited, &error)) << error;
    EXPECT_EQ(back.randomState, 10u);
    ASSERT_EQ(back.inputs.size(), 3u);
    EXPECT_EQ(back.inputs[1].event.key, tern::KeyCode::KEY_ENTER);
    // A key number such as 1000 is not refused but read as KEY_OTHER.
    EXPECT_EQ(back.inputs[2].event.key, tern::KeyCode::KEY_OTHER);
    EXPECT_EQ(back.endFrame, 90);
}

TEST(RecordingFormat, ACrashLeavesWholeLinesThatPlayWhatWasRecorded) {
    const fs::path path = scratch("live.rec");
    InputRecording start = sample();
    // The recorder takes the header from start and gets the inputs one by one through record().
    start.inputs.clear();
    std::string error;
    {
        tern::InputRecorder recorder;
        ASSERT_TRUE(recorder.open(path.string(), start, &error)) << error;
        for (long frame = 0; frame < 150; ++frame) {
            recorder.record(frame, InputEvent::touch(InputEvent::Kind::TouchMoved, 0, tern::Vec2(frame, 2 * frame)));
            // Called with the number of frames finished so far, so the first call passes 1 and the
            // last 150.
            recorder.frameDone(frame + 1);
        }
        // Before the end line: what a crash at frame 150 leaves on disk.
        const std::string onDisk = readFile(path);
        // The inputs are written out when 60 and 120 frames are done, which puts frames 0 to 119
        // on disk: 120 inputs, the last with x 119 and y 2 * 119 = 238. Those of frames 120 to 149
        // are still in memory.
        EXPECT_NE(onDisk.find("\n119 touch-move 0 119 238\n"), std::string::npos);
        EXPECT_EQ(onDisk.find("\n149 touch-move"), std::string::npos) << "flushed more often than once a second";
        InputRecording cut;
        ASSERT_TRUE(cut.parse(onDisk, &error)) << error;
        EXPECT_TRUE(cut.cutShort);
        EXPECT_EQ(cut.inputs.size(), 120u);
        // Without an end line the end is one past the last input: 119 + 1.
        EXPECT_EQ(cut.endFrame, 120) << "plays up to the frame of its last input";
        // Writes out the remaining 30 inputs and the end line, so the file loads below as a whole
        // recording.
        ASSERT_TRUE(recorder.finish(150));
    }
    InputRecording whole;
    ASSERT_TRUE(whole.load(path.string(), &error)) << error;
    EXPECT_FALSE(whole.cutShort);
    EXPECT_EQ(whole.inputs.size(), 150u);
    EXPECT_EQ(whole.endFrame, 150);
    EXPECT_EQ(whole.settings, start.settings);

    // Dense input (ten fingers dragged every frame for a second) is written out before the
    // second is over, and only ever as whole lines.
    {
        tern::InputRecorder recorder;
        ASSERT_TRUE(recorder.open(path.string(), start, &error)) << error;
        size_t lastSize = 0;
        int sizesSeen = 0;
        // The count of finished frames stops at 59, one short of the flush at 60. Whatever reaches
        // the disk here is therefore written because of the amount of input, 3000 moves a frame,
        // and not because a second has passed.
        for (long frame = 0; frame < 59; ++frame) {
            for (int i = 0; i < 3000; ++i)
                recorder.record(frame, InputEvent::touch(InputEvent::Kind::TouchMoved, 1 + i % 10,
                                                         tern::Vec2(100.125f + i % 7, 414.f + frame)));
            recorder.frameDone(frame + 1);
            const std::string onDisk = readFile(path);
            // back() needs a file that is not empty, so this relies on the header being on disk
            // once the first frame is done.
            ASSERT_EQ(onDisk.back(), '\n') << "frame " << frame << ": the file ends inside a line";
            if (onDisk.size() != lastSize) ++sizesSeen;
            lastSize = onDisk.size();
        }
        // The first size counts as a change from 0, so more than 3 means that the file grew at
        // least three more times.
        EXPECT_GT(sizesSeen, 3);
    }

    // A file cut inside a line, as a crash could leave one written by a program that did not
    // write whole lines: the piece of a line is left out, not read as "y = 41".
    InputRecording cut;
    // The header text includes the begin line, so input lines can follow it directly.
    const std::string head = start.headerText();
    ASSERT_TRUE(cut.parse(head + "12 touch-down 0 320 414\n13 touch-move 0 300 414\n14 touch-up 0 300 41", &error))
        << error;
    EXPECT_TRUE(cut.cutShort);
    ASSERT_EQ(cut.inputs.size(), 2u);
    EXPECT_EQ(cut.inputs[1].event.location.y, 414.f);
    // This is one past the last whole input, 13 + 1. It is not taken from the broken line, which
    // happens to carry frame 14 too.
    EXPECT_EQ(cut.endFrame, 14);
    // A whole end line without its newline is still an end line.
    ASSERT_TRUE(cut.parse(head + "12 touch-down 0 320 414\n30 end", &error)) << error;
    EXPECT_FALSE(cut.cutShort);
    EXPECT_EQ(cut.endFrame, 30);

    // scratch() creates the folder but not "no-such-dir" inside it, so the file has no directory
    // to go in and open() must fail with a message.
    tern::InputRecorder nowhere;
    EXPECT_FALSE(nowhere.open((scratch("no-such-dir") / "x.rec").string(), start, &error));
    EXPECT_NE(error.find("cannot be written"), std::string::npos) << error;
    fs::remove_all(path.parent_path());
}

TEST(RecordingFormat, BadFilesAreRefusedWithTheirNameAndLine) {
    const std::string head =
        "quillane-recording 1\ngame 1\nlevel 1\ndesign 640 1136\nwindow 640 1136\nrandom 000000000000\n";
    const std::string good = head + "begin\n5 touch-down 0 10 10\n9 end\n";
    {
        // The unspoiled text must parse, or the cases built from the same header could fail for a
        // reason other than the one they name.
        InputRecording r;
        std::string error;
        ASSERT_TRUE(r.parse(good, &error)) << error;
    }
    struct Case {
        const char* name;
        std::string text;   // file content; empty for the special cases below
        const char* where;  // ":N:" expected in the message, or "" for whole-file errors
        const char* says;
    };
    const Case cases[] = {
        {"empty", "", "", "empty"},
        {"another program's file", "PK\x03\x04 something\n", ":1:", "not a Quillane recording"},
        {"another format version", "quillane-recording 2\n" + good.substr(21), ":1:", "format version 2"},
        {"version garbage", "quillane-recording one\n", ":1:", "format version"},
        {"truncated in the header", head, ":6:", "truncated"},
        {"missing header line", "quillane-recording 1\ngame 1\nlevel 1\ndesign 640 1136\nbegin\n9 end\n",
         ":5:", "no \"window\""},
        {"header line twice", head + "level 2\nbegin\n9 end\n", ":7:", "twice"},
        {"unknown header line", head + "colour red\nbegin\n9 end\n", ":7:", "unknown header line"},
        {"random state not hex", "quillane-recording 1\ngame 1\nlevel 1\ndesign 640 1136\nwindow 640 1136\nrandom zz\n",
         ":6:", "12 hexadecimal"},
        {"garbage input line", head + "begin\n5 touch-down 0 10 10\n%%$#@!\n9 end\n", ":9:", "frame number"},
        {"unknown input", head + "begin\n5 jump 3\n9 end\n", ":8:", "unknown input"},
        {"NUL byte", head + "begin\n5 touch-down 0 1" + std::string(1, '\0') + " 10\n9 end\n", ":8:", "NUL"},
        {"coordinate out of range", head + "begin\n5 touch-down 0 10 99999\n9 end\n", ":8:", "out of range"},
        {"coordinate not a number", head + "begin\n5 touch-down 0 10 nan\n9 end\n", ":8:", "finite"},
        {"touch id negative", head + "begin\n5 touch-down -1 10 10\n9 end\n", ":8:", "touch id"},
        {"frames going backwards", head + "begin\n5 touch-down 0 10 10\n4 touch-up 0 10 10\n9 end\n",
         ":9:", "backwards"},
        {"end before the last input", head + "begin\n5 touch-down 0 10 10\n4 end\n", ":9:", "backwards"},
        {"frame number huge", head + "begin\n99999999999 touch-down 0 10 10\n", ":8:", "frame number"},
        {"window of no size", head + "begin\n5 window 0 100\n9 end\n", ":8:", "width and a height"},
        {"window larger than a display gives",
         "quillane-recording 1\ngame 1\nlevel 1\ndesign 640 1136\nwindow 16384 16384\nrandom 000000000000\nbegin\n9 "
         "end\n",
         ":5:", "larger than any display"},
        {"window resized past a display", head + "begin\n5 window 1 1\n6 window 16384 4097\n9 end\n",
         ":9:", "larger than any display"},
        {"something after the end", good + "10 touch-up 0 1 1\n", ":10:", "nothing may follow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = scratch("bad.rec");
        writeFile(path, c.text);
        InputRecording r;
        std::string error;
        EXPECT_FALSE(r.load(path.string(), &error));
        // rfind() at position 0 checks that the message starts with the path.
        EXPECT_EQ(error.rfind(path.string(), 0), 0u) << error;
        EXPECT_NE(error.find(c.where), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    }
    // What the reading program can play: its design size and its levels, refused at their line.
    InputRecording::Expect game;
    // These limits are passed in by the caller; without them load() and parse() check the format
    // but not whether this game can play the file.
    game.designWidth = 640;
    game.designHeight = 1136;
    game.maxLevel = 999;
    // Both texts are incomplete as well: the first lacks the random line and the second stops
    // after the level. The expected numbers show that the refusal comes at the offending line,
    // before the reader gets to what is missing.
    const Case unplayable[] = {
        {"another design", "quillane-recording 1\ngame 1\nlevel 1\ndesign 320 480\nwindow 320 480\nbegin\n",
         ":4:", "design size 320x480; this game is 640x1136"},
        {"a level past the last", "quillane-recording 1\ngame 1\nlevel 5000\n",
         ":3:", "starts at level 5000; this game has levels 1 to 999"},
    };
    for (const Case& c : unplayable) {
        SCOPED_TRACE(c.name);
        const fs::path path = scratch("bad.rec");
        writeFile(path, c.text);
        InputRecording r;
        std::string error;
        EXPECT_FALSE(r.load(path.string(), &error, game));
        // Stricter than above: the line number must follow the path directly.
        EXPECT_EQ(error.rfind(path.string() + c.where, 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    {
        InputRecording r;
        std::string error;
        // The limits must not turn away a file that fits them, here level 1 at 640 x 1136.
        EXPECT_TRUE(r.parse(good, &error, game)) << error;
    }

    InputRecording r;
    std::string error;
    EXPECT_FALSE(r.load(scratch("missing.rec").string(), &error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
    EXPECT_FALSE(r.load(scratch("").string(), &error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    fs::remove_all(scratch("").parent_path());
}

TEST(RecordingFormat, ReadingStopsAtTheSizeLimitEvenWhileTheFileGrows) {
    // A file under the limit when it is opened grows past it while it is read (here at once, as
    // sparse space, so that it costs no disk): reading stops one byte past the limit.
    const fs::path path = scratch("growing.rec");
    const long long limit = InputRecording::MAX_FILE_BYTES;
    {
        std::ofstream out(path, std::ios::binary);
        out << "quillane-recording 1\n";
    }
    // 16 MiB below the limit, so the size at the time of opening gives no reason to refuse the
    // file.
    fs::resize_file(path, static_cast<uintmax_t>(limit - (16 << 20)));
    // Ends the grower's loop if load() returns before the file could be grown; without it join()
    // would wait forever.
    std::atomic<bool> done{false};
    std::thread grower([&] {
        // Waits until the reader has the file open and has begun reading it.
        while (!done) {
            // Threads share the process's descriptors, so the file that load() opens on the main
            // thread shows up in this listing.
            for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
                std::error_code ec;
                // A descriptor can close between the listing and this call. With an error code the
                // result is then an empty path, which does not match, instead of an exception that
                // would end the process.
                if (fs::read_symlink(fd.path(), ec) != path) continue;
                const std::string info = readFile("/proc/self/fdinfo/" + fd.path().filename().string());
                // Offset 0 means the file is open but nothing has been read yet. Growing it now
                // could let a size check made just after opening see the new size, and the test
                // would miss the growth during reading.
                if (info.rfind("pos:\t0\n", 0) == 0) continue;
                fs::resize_file(path, static_cast<uintmax_t>(limit + (64 << 20)), ec);
                return;
            }
        }
    });
    InputRecording r;
    std::string error;
    // A false result alone proves little, since the zero bytes that fill the file are no valid
    // recording either. The "too large" message below shows that the limit was the reason.
    EXPECT_FALSE(r.load(path.string(), &error));
    // Set before join(), which would otherwise wait on a loop that has no other way to end once
    // the file is closed.
    done = true;
    grower.join();
    EXPECT_EQ(fs::file_size(path), static_cast<uintmax_t>(limit + (64 << 20))) << "the file did not grow while read";
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
    fs::remove_all(path.parent_path());
}

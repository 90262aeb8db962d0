// The loggers on the host: consoles on temporary streams, the base and
// compound loggers over recording loggers. The file logger is tested inside
// a device (FileLoggerDeviceTests).
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Services/SWCompoundLogger.h"
#include "Services/SWConsoleLogger.h"
#include "TestSupport.h"

namespace {

// The escape that the title tests expect before each coloured piece, and the reset that the
// console writes after every coloured piece, so expected byte strings are built from these two.
const std::string kYellow = "\x1b[0;33m";
const std::string kReset = "\x1b[0;0m";

// A console logger on a temporary stream, and what it wrote.
class ConsoleFixture : public ::testing::Test {
protected:
    // std::tmpfile gives an unnamed file that disappears when closed; the logger writes into it,
    // so each test can read back the exact bytes, escapes included. The ASSERT_NE stops the test
    // before a logger is made over a null stream.
    void SetUp() override {
        stream_ = std::tmpfile();
        ASSERT_NE(stream_, nullptr);
        logger_ = std::make_unique<SWConsoleLogger>(stream_);
    }
    void TearDown() override { std::fclose(stream_); }

    // Flushes first so bytes still buffered by stdio reach the file, reads from the start in
    // 4096-byte chunks, then seeks back to the end so that later writes append after what was read
    // instead of overwriting it from the start.
    std::string written() {
        std::fflush(stream_);
        std::rewind(stream_);
        std::string bytes;
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, stream_)) > 0) bytes.append(buffer, n);
        std::fseek(stream_, 0, SEEK_END);
        return bytes;
    }
    // Returns everything written so far, then empties the file so each check sees only what was
    // written since the previous take. The rewind after ftruncate matters: otherwise the next
    // write would land at the old offset and leave a run of zero bytes in front of it. The (void)!
    // discards the ftruncate result without a warning.
    std::string take() {
        std::string bytes = written();
        std::fflush(stream_);
        (void)!ftruncate(fileno(stream_), 0);
        std::rewind(stream_);
        return bytes;
    }

    FILE* stream_ = nullptr;
    std::unique_ptr<SWConsoleLogger> logger_;
};

// The 7-byte view "cut\0off" writes only "cut", and the braces and percent signs come out
// unchanged; the three writes are joined with no separator or line break.
TEST_F(ConsoleFixture, LogWritesTheTextUpToItsFirstNul) {
    logger_->log("plain");
    logger_->log(std::string_view("cut\0off", 7));
    logger_->log("{} %@ %s");  // outside text is never a format
    EXPECT_EQ(take(), "plaincut{} %@ %s");
}

// Colours 1 to 3 each wrap the text in their own escape plus the reset; 0, 4 and -1 write the bare
// text with no reset at all. The format "text {}" with 7 gives "text 7" in every case.
TEST_F(ConsoleFixture, ColourNumbersWrapTheTextInTheirEscapeAndTheReset) {
    struct Case {
        int color;
        std::string expected;
    } cases[] = {
        {1, "\x1b[0;31mtext 7" + kReset},
        {2, "\x1b[0;32mtext 7" + kReset},
        {3, "\x1b[0;33mtext 7" + kReset},
        {0, "text 7"},
        {4, "text 7"},
        {-1, "text 7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.color);
        logger_->logfc(c.color, "text {}", 7);
        EXPECT_EQ(take(), c.expected);
    }
}

// A count of 0 writes the text alone; without a count exactly one line break follows.
TEST_F(ConsoleFixture, LoglnWritesAsManyLineBreaksAsAsked) {
    for (NSUInteger count : {0u, 1u, 2u, 5u}) {
        logger_->logln("x", count);
        EXPECT_EQ(take(), "x" + std::string(count, '\n'));
    }
    logger_->logln("default");
    EXPECT_EQ(take(), "default\n");
}

// open and close answer true however often they are called, and log with an index and flush write
// nothing, so the final take is empty.
TEST_F(ConsoleFixture, ClearFlushAndTheAnswersOfOpenAndClose) {
    logger_->clear();
    EXPECT_EQ(take(), "\x1b[H\x1b[J");
    EXPECT_TRUE(logger_->open());
    EXPECT_TRUE(logger_->open());
    EXPECT_TRUE(logger_->close());
    EXPECT_TRUE(logger_->close());
    logger_->log("ignored", 0);
    logger_->flush();
    EXPECT_EQ(take(), "");
}

// The frame row is the title's length in UTF-16 units plus 4 for "# " and " #". For example
// "Größe" is 7 bytes but 5 units, so 9; the two three-byte characters give 2 + 4 = 6; the face is
// two units, so "😀 ok" is 5 units and 9. The title itself stays uncoloured between the coloured "#
// " and " #".
TEST_F(ConsoleFixture, FirstLevelTitleFrameCountsUtf16Units) {
    struct Case {
        std::string title;
        size_t rowLength;
    } cases[] = {
        {"0123456789", 14},
        {"", 4},
        {"Gr\u00f6\u00dfe", 9},                // two-byte characters, one unit each
        {"\u65e5\u672c", 6},                    // three-byte characters, one unit each
        {"\U0001F600 ok", 9},                   // outside the basic plane: two units
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        logger_->logSectionTitle(c.title);
        const std::string row(c.rowLength, '#');
        EXPECT_EQ(take(), kYellow + row + "\n" + kReset + kYellow + "# " + kReset + c.title + kYellow + " #\n" +
                              kReset + kYellow + row + "\n\n" + kReset);
    }
}

// The underline has one mark per UTF-16 unit of the title: 11 '#' under "Cache files", 8 '-' under
// "Äpfel {}" (9 bytes). The braces stay text, and only the underline is coloured.
TEST_F(ConsoleFixture, SecondAndThirdLevelTitles) {
    logger_->logSSectionTitle("Cache files");
    EXPECT_EQ(take(), "\nCache files\n" + kYellow + std::string(11, '#') + "\n\n" + kReset);
    logger_->logSSSectionTitle("\u00c4pfel {}");
    EXPECT_EQ(take(), "\n\u00c4pfel {}\n" + kYellow + std::string(8, '-') + "\n\n" + kReset);
}

// Each coloured write must appear whole, escape, text and reset together; plain writes may fall
// between two coloured writes but never inside one. The loop consumes every byte as either
// "plain|" or the next green in order, because one thread writes the greens in sequence, so any
// split write fails the ASSERT.
TEST_F(ConsoleFixture, ColouredTextsStayWholeWhenTwoThreadsWrite) {
    constexpr int kCount = 400;
    std::thread colored([&] {
        for (int i = 0; i < kCount; ++i) logger_->logfc(2, "green{}|", i);
    });
    std::thread plain([&] {
        for (int i = 0; i < kCount; ++i) logger_->log("plain|");
    });
    colored.join();
    plain.join();
    std::string bytes = take();
    std::string stripped;
    int greens = 0;
    size_t pos = 0;
    while (pos < bytes.size()) {
        if (bytes.compare(pos, 6, "plain|") == 0) {
            pos += 6;
            continue;
        }
        const std::string expected = "\x1b[0;32mgreen" + std::to_string(greens) + "|" + kReset;
        ASSERT_EQ(bytes.compare(pos, expected.size(), expected), 0) << "at " << pos;
        pos += expected.size();
        ++greens;
    }
    EXPECT_EQ(greens, kCount);
}

// Records what reaches a logger, to see the order of calls.
class RecordingLogger : public SWLogger {
public:
    // calls_ is a reference, so the vector must outlive the logger; answer is what open and close
    // return.
    RecordingLogger(std::string name, std::vector<std::string>& calls, bool answer = true)
        : name_(std::move(name)), calls_(calls), answer_(answer) {}
    using SWLogger::log;
    // The comma operator records the call first and then returns the configured answer.
    bool open() override { return record("open"), answer_; }
    bool close() override { return record("close"), answer_; }
    void flush() override { record("flush"); }
    void clear() override { record("clear"); }
    void log(std::string_view text) override { record("log " + std::string(text)); }
    void log(std::string_view text, NSUInteger index) override {
        record("log " + std::string(text) + " at " + std::to_string(index));
    }

private:
    void record(const std::string& call) { calls_.push_back(name_ + " " + call); }
    std::string name_;
    std::vector<std::string>& calls_;
    bool answer_;
};

// Every call on the base logger does nothing visible, and open and close answer true.
TEST(SWLogger, TheBaseLoggerWritesNothingAndAnswersYes) {
    SWLogger logger;
    EXPECT_TRUE(logger.open());
    EXPECT_TRUE(logger.close());
    logger.logSectionTitle("nothing");
    logger.logfc(3, "{}", "nothing");
    logger.log("nothing", 3);
    logger.flush();
    logger.clear();
}

// Formatted calls reach the subclass only through the one-argument log; logfc loses its colour,
// and logln("l", 2) becomes the text followed by one separate "\n" log for each break.
TEST(SWLogger, FormattingEndsInLogAndDropsTheColour) {
    std::vector<std::string> calls;
    RecordingLogger logger("r", calls);
    logger.logf("{}-{}", "a", 1);
    logger.logfc(1, "c{}", 2);
    logger.logln("l", 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"r log a-1", "r log c2", "r log l", "r log \n", "r log \n"}));
}

// Each operation reaches every logger, in the order the loggers were given, before the next
// operation starts; logfc arrives as a plain log of the formatted "c".
TEST(SWCompoundLogger, EveryOperationReachesEveryLoggerInOrder) {
    std::vector<std::string> calls;
    RecordingLogger first("1", calls);
    RecordingLogger second("2", calls);
    SWCompoundLogger compound({first, second});
    EXPECT_TRUE(compound.open());
    EXPECT_TRUE(compound.close());
    compound.flush();
    compound.clear();
    compound.log("t");
    compound.log("s", 4);
    compound.logfc(2, "{}", "c");
    EXPECT_EQ(calls, (std::vector<std::string>{"1 open", "2 open", "1 close", "2 close", "1 flush", "2 flush",
                                               "1 clear", "2 clear", "1 log t", "2 log t", "1 log s at 4",
                                               "2 log s at 4", "1 log c", "2 log c"}));
}

// One refusal makes the answer false, yet every logger is still asked, including those after the
// refusal. A compound with no loggers answers true.
TEST(SWCompoundLogger, AnswersYesOnlyWhenAllDidButAsksThemAll) {
    std::vector<std::string> calls;
    RecordingLogger refusing("no", calls, false);
    RecordingLogger willing("yes", calls);
    SWCompoundLogger compound({refusing, willing});
    EXPECT_FALSE(compound.open());
    EXPECT_FALSE(compound.close());
    EXPECT_EQ(calls, (std::vector<std::string>{"no open", "yes open", "no close", "yes close"}));
    SWCompoundLogger empty({});
    EXPECT_TRUE(empty.open());
}

// Through a compound, the console gets the title with no escapes at all; "ab" is 2 units, so each
// row has 6 '#'.
TEST_F(ConsoleFixture, ACompoundTitleReachesTheConsoleUncoloured) {
    SWCompoundLogger compound({*logger_});
    compound.logSectionTitle("ab");
    EXPECT_EQ(take(), "######\n# ab #\n######\n\n");
}

}  // namespace

// The searchable text view in a window: literal and pattern searches,
// stepping and wrapping, typing on, starting from where the user dragged,
// placing matches, highlight views for what is visible and their pruning,
// and what ends a search.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Foundation/NSString.h"
#include "DisplayHost/SWUITestDriver.h"
#include "../../Platform/UIKit/UIKitTestSupport.h"
#include "View/SWTextView.h"

namespace {

constexpr NSRange kNone = SWRegularExpression::kNoRange;

// Lines "0000 entry", "0001 entry", ... with "MARK" at the end of every
// markEvery-th line.
std::string logText(int lines, int markEvery) {
    std::string text;
    for (int i = 0; i < lines; ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "%04d entry", i);
        text += line;
        if (markEvery > 0 && i % markEvery == 0) text += " MARK";
        text += '\n';
    }
    return text;
}

class SWTextViewTest : public ::testing::Test, public SWTest::UIKitTest {
protected:
    SWTextViewTest() {
        window->makeKeyAndVisible();
        textView->setEditable(false);
        textView->setFont(UIFont::systemFontOfSize(14));
        textView->setAnimatedSearch(false);
        window->addSubview(textView);
    }
    ~SWTextViewTest() override {
        textView->removeFromSuperview();
        advance(1);
    }
    void show(const std::string& text) {
        textView->setText(text);
        textView->layoutIfNeeded();
    }
    // The position of a text (bytes and positions agree in ASCII texts).
    NSRange rangeOf(const std::string& needle, size_t from = 0) const {
        return NSMakeRange(textView->text().find(needle, from), NSString::length(needle));
    }
    bool visible(NSRange range) const {
        const CGRect rect = textView->firstRectForRange(range);
        const CGRect shown = textView->visibleRectConsideringInsets(true);
        return rect.origin.y >= shown.origin.y && CGRectGetMaxY(rect) <= CGRectGetMaxY(shown);
    }

    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>();
    std::shared_ptr<SWTextView> textView = std::make_shared<SWTextView>(CGRectMake(0, 0, 320, 480));
};

TEST_F(SWTextViewTest, LiteralSearchesFindTheTextItself) {
    show("size a.b [x] axb (y)\nmore text a.b\n");
    struct Case {
        const char* name;
        std::optional<std::string> string;
        bool found;
        NSRange range;
    } cases[] = {
        {"a dot is a dot", "a.b", true, rangeOf("a.b")},
        {"a bracket is a bracket", "[x]", true, rangeOf("[x]")},
        {"parentheses", "(y)", true, rangeOf("(y)")},
        {"not in the text", "zzz", false, kNone},
        {"no string", std::nullopt, false, kNone},
    };
    for (const auto& c : cases) {
        textView->resetSearch();
        EXPECT_EQ(textView->scrollToString(c.string), c.found) << c.name;
        EXPECT_EQ(textView->isSearching(), c.found) << c.name;
        EXPECT_EQ(textView->rangeOfFoundString(), c.range) << c.name;
        if (c.found) {
            EXPECT_EQ(textView->foundString(), c.string) << c.name;
        }
    }
    // Without a string the search ends: no cursor at all.
    EXPECT_FALSE(textView->regex());
    EXPECT_EQ(textView->numberOfMatches(), 0u);
    EXPECT_EQ(textView->indexOfFoundString(), NSNotFound);
}

TEST_F(SWTextViewTest, StepsForwardBackwardAndAround) {
    show("one MARK two MARK three MARK");
    const NSRange first = rangeOf("MARK"), second = rangeOf("MARK", 5), third = rangeOf("MARK", 14);
    for (bool circular : {false, true}) {
        textView->resetSearch();
        textView->setCircularSearch(circular);
        EXPECT_TRUE(textView->scrollToString("MARK"));
        EXPECT_EQ(textView->numberOfMatches(), 3u);
        EXPECT_TRUE(textView->scrollToString("MARK"));
        EXPECT_TRUE(textView->scrollToString("MARK"));
        EXPECT_EQ(textView->rangeOfFoundString(), third);
        EXPECT_EQ(textView->indexOfFoundString(), 2u);
        EXPECT_EQ(textView->scrollToString("MARK"), circular) << circular;
        EXPECT_EQ(textView->rangeOfFoundString(), circular ? first : kNone) << circular;
        EXPECT_EQ(textView->isSearching(), circular);
    }
    // Backwards from the first, circular: the last; then back one.
    textView->resetSearch();
    EXPECT_TRUE(textView->scrollToMatch("M.RK", SWTextViewSearchDirectionForward));
    EXPECT_TRUE(textView->scrollToMatch("M.RK", SWTextViewSearchDirectionBackward));
    EXPECT_EQ(textView->rangeOfFoundString(), third);
    EXPECT_TRUE(textView->scrollToMatch("M.RK", SWTextViewSearchDirectionBackward));
    EXPECT_EQ(textView->rangeOfFoundString(), second);
    // The circular flag reaches the cursor that exists.
    textView->setCircularSearch(false);
    EXPECT_FALSE(textView->regex()->circular());
}

TEST_F(SWTextViewTest, PatternsOptionsAndRanges) {
    show("Error one\nerror two\nERROR three\nerror four");
    // Case-insensitive over the whole text.
    EXPECT_TRUE(textView->scrollToMatch("error", NSRegularExpressionCaseInsensitive));
    EXPECT_EQ(textView->numberOfMatches(), 4u);
    // Only a part of the text: ranges come back in text positions.
    const NSRange part = NSMakeRange(rangeOf("ERROR").location, 100);
    EXPECT_TRUE(textView->scrollToMatch("error", NSRegularExpressionCaseInsensitive, part));
    EXPECT_EQ(textView->cachedRange(), NSMakeRange(part.location, NSString::length(textView->text()) - part.location));
    EXPECT_EQ(textView->numberOfMatches(), 2u);
    EXPECT_EQ(textView->rangeOfFoundString(), rangeOf("ERROR"));
    EXPECT_EQ(textView->foundString(), "ERROR");
    // A range outside the text searches all of it.
    EXPECT_TRUE(textView->scrollToMatch("error", 0, NSMakeRange(5000, 3)));
    EXPECT_EQ(textView->numberOfMatches(), 2u);
    EXPECT_EQ(textView->rangeOfFoundString(), rangeOf("error"));
    // An invalid pattern ends the search.
    EXPECT_FALSE(textView->scrollToMatch("(error"));
    EXPECT_FALSE(textView->isSearching());
    EXPECT_FALSE(textView->regex());
}

TEST_F(SWTextViewTest, APatternThatRunsTooLongEndsTheSearchLikeAnInvalidOne) {
    show(std::string(5000, 'a') + "b");
    EXPECT_TRUE(textView->scrollToMatch("a"));
    EXPECT_FALSE(textView->scrollToMatch("(a*)*(a+)+$"));
    EXPECT_FALSE(textView->isSearching());
    EXPECT_FALSE(textView->regex());
}

TEST_F(SWTextViewTest, TypingOnKeepsTheMatchOnScreen) {
    show("error at start\nerr second\nerrand third\nerror fourth\n");
    // The second "err" is current.
    EXPECT_TRUE(textView->scrollToString("err"));
    EXPECT_TRUE(textView->scrollToString("err"));
    const NSRange second = rangeOf("err second");
    EXPECT_EQ(textView->rangeOfFoundString().location, second.location);
    // "erra" no longer matches there: on to the next match after it.
    EXPECT_TRUE(textView->scrollToString("erra"));
    EXPECT_EQ(textView->rangeOfFoundString(), rangeOf("erra"));
    // Deleting back to "err" stays on that word, whatever the case.
    EXPECT_TRUE(textView->scrollToString("ERR", NSRegularExpressionCaseInsensitive));
    EXPECT_EQ(textView->rangeOfFoundString().location, rangeOf("errand").location);
    // Typing on where it still matches stays too.
    EXPECT_TRUE(textView->scrollToString("erran"));
    EXPECT_EQ(textView->rangeOfFoundString().location, rangeOf("errand").location);
    // Back to "err", then the same pattern again steps on.
    EXPECT_TRUE(textView->scrollToString("err"));
    EXPECT_EQ(textView->rangeOfFoundString().location, rangeOf("errand").location);
    EXPECT_TRUE(textView->scrollToString("err"));
    EXPECT_EQ(textView->rangeOfFoundString().location, rangeOf("error fourth").location);
}

TEST_F(SWTextViewTest, AfterADragTheNextStepStartsFromTheVisibleText) {
    show(logText(400, 10));
    EXPECT_TRUE(textView->scrollToString("MARK"));
    EXPECT_EQ(textView->indexOfFoundString(), 0u);
    // The user drags far down.
    SWUITestDriver::drag(textView.get(), {0, -2000});
    advance(0.5);
    EXPECT_TRUE(textView->searchVisibleRange());
    const NSRange visibleRange = textView->visibleRangeConsideringInsets(true);
    EXPECT_EQ(textView->searchIndex(), visibleRange.location);

    // Forward: the first match at or after the visible text.
    EXPECT_TRUE(textView->scrollToString("MARK"));
    const NSRange found = textView->rangeOfFoundString();
    EXPECT_GE(found.location, visibleRange.location);
    const auto& matches = textView->regex()->cachedMatchRanges();
    EXPECT_LT(matches[textView->indexOfFoundString() - 1].location, visibleRange.location);
    EXPECT_FALSE(textView->searchVisibleRange());
    EXPECT_EQ(textView->searchIndex(), SWTextView::kNoSearchIndex);
    EXPECT_TRUE(visible(found));

    // Backward after another drag: the last match before the visible text.
    SWUITestDriver::drag(textView.get(), {0, -1500});
    advance(0.5);
    const NSUInteger start = textView->visibleRangeConsideringInsets(true).location;
    EXPECT_TRUE(textView->scrollToString("MARK", SWTextViewSearchDirectionBackward));
    EXPECT_LE(NSMaxRange(textView->rangeOfFoundString()), start);
    EXPECT_GT(matches[textView->indexOfFoundString() + 1].location, start - 1);

    // Dragged past the last match: the step goes on from the current one.
    SWUITestDriver::drag(textView.get(), {0, -100000});
    advance(0.5);
    textView->setCircularSearch(false);
    const NSUInteger before = textView->indexOfFoundString();
    const NSRange lastMatch = matches.back();
    if (textView->visibleRangeConsideringInsets(true).location > lastMatch.location) {
        EXPECT_TRUE(textView->scrollToString("MARK"));
        EXPECT_EQ(textView->indexOfFoundString(), before + 1);
    }
}

TEST_F(SWTextViewTest, MatchesArePlacedByScrollPosition) {
    show(logText(300, 0));
    const NSRange target = rangeOf("0150 entry");
    const UIEdgeInsets insets = textView->totalContentInset();
    const CGFloat H = textView->visibleRectConsideringInsets(true).size.height;
    struct Case {
        SWTextViewScrollPosition position;
        double fromTop;  // where the match's top lies in the visible area, as a share of (H - h)
    } cases[] = {
        {SWTextViewScrollPositionTop, 0},
        {SWTextViewScrollPositionMiddle, 0.5},
        {SWTextViewScrollPositionBottom, 1},
        {SWTextViewScrollPositionNearest, 1},  // from above: the least scrolling puts it at the bottom
    };
    for (const auto& c : cases) {
        textView->setContentOffset({0, 0});
        EXPECT_TRUE(textView->scrollToMatch("0150 entry", 0, false, c.position)) << c.position;
        const CGRect rect = textView->firstRectForRange(target);
        const CGFloat expected = rect.origin.y - insets.top - c.fromTop * (H - rect.size.height);
        EXPECT_NEAR(textView->contentOffset().y, expected, 0.01) << c.position;
        // Nudged a little within its band, it is not scrolled again; nudged
        // out of it, it is.
        const CGFloat placed = textView->contentOffset().y;
        const CGFloat slack = c.position == SWTextViewScrollPositionNearest ? 20 : rect.size.height * 0.2;
        // (A higher offset moves the text up.)
        const CGFloat nudge = c.position == SWTextViewScrollPositionTop ? -slack : slack;
        textView->setContentOffset({0, placed + nudge});
        textView->resetSearch();
        EXPECT_TRUE(textView->scrollToMatch("0150 entry", 0, false, c.position));
        EXPECT_NEAR(textView->contentOffset().y, placed + nudge, 0.01) << c.position;
        textView->setContentOffset({0, placed + 4 * nudge + (nudge > 0 ? 300 : -300)});
        textView->resetSearch();
        EXPECT_TRUE(textView->scrollToMatch("0150 entry", 0, false, c.position));
        EXPECT_TRUE(visible(target)) << c.position;
        textView->resetSearch();
    }
    // Scrolling is held within the content.
    textView->scrollToY(-500, false, false);
    EXPECT_EQ(textView->contentOffset().y, 0);
    textView->scrollToY(1e7, false, true);
    EXPECT_NEAR(textView->contentOffset().y,
                textView->contentSize().height - textView->bounds().size.height + textView->contentInset().bottom, 0.01);
}

TEST_F(SWTextViewTest, OnlyVisibleMatchesAreHighlightedWithTheCurrentOneInFront) {
    show(logText(400, 3));
    textView->setCircularSearch(true);
    EXPECT_TRUE(textView->scrollToString("MARK"));
    advance(0.5);
    const NSRange visibleRange = textView->visibleRangeConsideringInsets(true);
    // Every visible match, and nothing else, has one view over its glyphs,
    // behind the text.
    const auto expected = textView->regex()->rangesOfMatchesInRange(visibleRange);
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(textView->highlightsByRange().size(), expected.size());
    for (const NSRange& match : expected) {
        const auto& views = textView->highlightsByRange().at(match);
        ASSERT_EQ(views.size(), 1u);
        const CGRect glyphs = textView->selectionRectsForRange(match).front();
        EXPECT_EQ(views[0]->frame(), glyphs);
        EXPECT_NEAR(views[0]->layer()->cornerRadius(), 0.2 * glyphs.size.height, 1e-9);
        const auto& subviews = textView->subviews();
        const auto at = [&](const UIView* v) { return std::find_if(subviews.begin(), subviews.end(), [&](auto& s) { return s.get() == v; }); };
        EXPECT_LT(at(views[0].get()), at(textView->textContainerView()));
    }
    ASSERT_EQ(textView->primaryHighlights().size(), 1u);
    EXPECT_EQ(textView->primaryHighlights()[0], textView->highlightsByRange().at(textView->rangeOfFoundString())[0]);
    EXPECT_EQ(textView->primaryHighlights()[0]->backgroundColor(), textView->primaryHighlightColor());
    EXPECT_EQ(textView->secondaryHighlights().size(), expected.size() - 1);
    for (const auto& view : textView->secondaryHighlights())
        EXPECT_EQ(view->backgroundColor(), textView->secondaryHighlightColor());

    // The next step moves the primary colour.
    EXPECT_TRUE(textView->scrollToString("MARK"));
    ASSERT_EQ(textView->primaryHighlights().size(), 1u);
    EXPECT_EQ(textView->primaryHighlights()[0], textView->highlightsByRange().at(textView->rangeOfFoundString())[0]);
    EXPECT_EQ(textView->secondaryHighlights().size(), expected.size() - 1);

    // A match across a line end gets one view per line.
    textView->resetSearch();
    EXPECT_TRUE(textView->scrollToMatch("MARK\n0001"));
    advance(0.5);
    EXPECT_EQ(textView->highlightsByRange().at(textView->rangeOfFoundString()).size(), 2u);

    // Switched off: no views at all.
    textView->resetSearch();
    textView->setHighlightSearchResults(false);
    EXPECT_TRUE(textView->scrollToString("MARK"));
    advance(0.5);
    EXPECT_TRUE(textView->highlightsByRange().empty());
    EXPECT_TRUE(textView->secondaryHighlights().empty());
}

TEST_F(SWTextViewTest, FarHighlightsArePrunedButNotTheCurrentOne) {
    show(logText(3000, 1));  // every line marked
    textView->setMaxHighlightedMatches(20);
    EXPECT_TRUE(textView->scrollToString("MARK"));
    const NSRange current = textView->rangeOfFoundString();
    advance(0.5);
    // Scroll down screen by screen; the views follow.
    for (int screen = 1; screen <= 8; ++screen) {
        textView->setContentOffset({0, screen * 400.0});
        advance(0.5);
    }
    const NSRange visibleRange = textView->visibleRangeConsideringInsets(true);
    const NSUInteger L = visibleRange.location, N = visibleRange.length;
    const NSUInteger windowStart = L > N ? L - N : 0;
    for (const auto& [range, views] : textView->highlightsByRange()) {
        if (range == current) continue;
        EXPECT_GE(range.location, windowStart);
        EXPECT_LE(range.location, windowStart + 3 * N);
    }
    // The current match keeps its views far away.
    ASSERT_TRUE(textView->highlightsByRange().count(current));
    EXPECT_EQ(textView->primaryHighlights().size(), 1u);
    // Every view is on screen in exactly one of the two lists.
    size_t views = 0;
    for (const auto& [range, list] : textView->highlightsByRange()) views += list.size();
    EXPECT_EQ(views, textView->primaryHighlights().size() + textView->secondaryHighlights().size());
    for (const auto& view : textView->secondaryHighlights()) EXPECT_EQ(view->superview(), textView.get());
}

TEST_F(SWTextViewTest, HighlightsNearTheTopKeepThreeVisibleLengths) {
    show(logText(3000, 1));
    textView->setMaxHighlightedMatches(5);
    textView->setCircularSearch(true);
    EXPECT_TRUE(textView->scrollToString("MARK", SWTextViewSearchDirectionBackward));  // the last one
    textView->setContentOffset({0, 0});
    advance(0.5);
    textView->setContentOffset({0, 60});
    advance(0.5);
    const NSRange visibleRange = textView->visibleRangeConsideringInsets(true);
    ASSERT_LT(visibleRange.location, visibleRange.length);
    for (const auto& [range, views] : textView->highlightsByRange()) {
        if (range == textView->rangeOfFoundString()) continue;
        EXPECT_LE(range.location, 3 * visibleRange.length);
    }
    EXPECT_GT(textView->highlightsByRange().size(), 5u);
}

TEST_F(SWTextViewTest, TheRefreshTimerRunsWhileScrollingAndStopsAfter) {
    show(logText(400, 5));
    for (double bad : {0.05, -1.0}) {
        textView->setScrollAutoRefreshDelay(bad);
        EXPECT_EQ(textView->scrollAutoRefreshDelay(), 0.2) << bad;
    }
    EXPECT_TRUE(textView->scrollToString("MARK"));
    textView->setContentOffset({0, 300});
    EXPECT_TRUE(textView->autoRefreshRunning());
    EXPECT_TRUE(textView->performedNewScroll());
    advance(0.05);
    textView->setContentOffset({0, 320});  // still scrolling: the end moves on
    advance(0.08);
    EXPECT_TRUE(textView->autoRefreshRunning());
    advance(0.05);
    EXPECT_FALSE(textView->autoRefreshRunning());
    EXPECT_FALSE(textView->performedNewScroll());

    textView->setScrollAutoRefreshDelay(0);
    EXPECT_EQ(textView->scrollAutoRefreshDelay(), 0);
    textView->setContentOffset({0, 600});
    EXPECT_FALSE(textView->autoRefreshRunning());
    advance(0.2);
    // The end of scrolling still refreshes.
    const auto expected = textView->regex()->rangesOfMatchesInRange(textView->visibleRangeConsideringInsets(true));
    for (const NSRange& match : expected) EXPECT_TRUE(textView->highlightsByRange().count(match));
}

TEST_F(SWTextViewTest, WhatEndsASearch) {
    show(logText(100, 5));
    auto searchAgain = [&] {
        textView->resetSearch();
        ASSERT_TRUE(textView->scrollToString("MARK"));
        advance(0.5);
        ASSERT_FALSE(textView->highlightsByRange().empty());
    };
    // A new text: the old matches would point into it at the wrong places.
    searchAgain();
    show(logText(50, 7));
    EXPECT_FALSE(textView->isSearching());
    EXPECT_FALSE(textView->regex());
    EXPECT_TRUE(textView->highlightsByRange().empty());
    EXPECT_TRUE(textView->secondaryHighlights().empty());
    for (const auto& view : textView->subviews()) EXPECT_NE(view->backgroundColor(), textView->secondaryHighlightColor());

    // The user edits the text.
    searchAgain();
    textView->setEditable(true);
    textView->setSelectedRange(NSMakeRange(0, 0));
    EXPECT_TRUE(textView->becomeFirstResponder());
    EXPECT_FALSE(textView->isSearching());  // becoming first responder while editable
    ASSERT_TRUE(textView->scrollToString("MARK"));
    SWUITestDriver::typeText("x");
    EXPECT_FALSE(textView->isSearching());
    EXPECT_FALSE(textView->regex());
    textView->resignFirstResponder();
    textView->setEditable(false);

    // A frame change clears the highlights a moment later.
    searchAgain();
    textView->setFrame(CGRectMake(0, 0, 300, 400));
    EXPECT_FALSE(textView->highlightsByRange().empty());
    advance(0.2);
    EXPECT_TRUE(textView->highlightsByRange().empty());
    EXPECT_TRUE(textView->primaryHighlights().empty());
    EXPECT_TRUE(textView->isSearching());  // the search itself goes on
    EXPECT_TRUE(textView->scrollToString("MARK"));

    // A step that finds nothing keeps the cursor but ends searching.
    textView->setCircularSearch(false);
    while (textView->scrollToString("MARK")) {
    }
    EXPECT_FALSE(textView->isSearching());
    EXPECT_TRUE(textView->regex());
}

TEST_F(SWTextViewTest, AMegabyteLogWithTenThousandMatches) {
    // 20,000 lines of 53 bytes; every other one ends with "failed".
    std::string text;
    char line[80];
    for (int i = 0; i < 20000; ++i) {
        std::snprintf(line, sizeof line, "%05d 23:10:%02d removed /var/mobile/tmp/f%05d %s\n", i, i % 60, i,
                      i % 2 ? "kept  " : "failed");
        text += line;
    }
    ASSERT_GT(text.size(), 1u << 20);
    show(text);
    textView->setScrollPosition(SWTextViewScrollPositionMiddle);
    const UIEdgeInsets insets = textView->totalContentInset();
    const CGFloat H = textView->visibleRectConsideringInsets(true).size.height;
    const CGFloat highest = textView->contentSize().height - textView->bounds().size.height;

    // Each match the search goes to is placed in the middle (or as far as
    // the content lets it go) and its visible neighbours are highlighted
    // over their glyphs.
    auto checkPlaced = [&](const std::string& name) {
        const NSRange found = textView->rangeOfFoundString();
        ASSERT_NE(found.location, NSNotFound) << name;
        const CGRect rect = textView->firstRectForRange(found);
        const CGFloat wanted = std::clamp<CGFloat>(rect.origin.y - insets.top - (H - rect.size.height) / 2, 0, highest);
        EXPECT_NEAR(textView->contentOffset().y, wanted, 0.01) << name;
        EXPECT_TRUE(visible(found)) << name;
        advance(0.5);
        // The matches wholly on screen (lines wrap: a few a screen).
        const NSRange onScreen = textView->visibleRangeConsideringInsets(true);
        std::vector<NSRange> shown;
        for (NSRange match : textView->regex()->cachedMatchRanges()) {
            match.location += textView->cachedRange().location;
            if (match.location >= onScreen.location && NSMaxRange(match) <= NSMaxRange(onScreen)) shown.push_back(match);
        }
        EXPECT_GE(shown.size(), 3u) << name;
        for (const NSRange& match : shown) {
            ASSERT_TRUE(textView->highlightsByRange().count(match)) << name << " " << match.location;
            EXPECT_EQ(textView->highlightsByRange().at(match)[0]->frame(), textView->selectionRectsForRange(match)[0]) << name;
        }
        ASSERT_EQ(textView->primaryHighlights().size(), 1u) << name;
        EXPECT_EQ(textView->primaryHighlights()[0]->frame(), rect) << name;
    };
    textView->setCircularSearch(true);
    EXPECT_TRUE(textView->scrollToString("failed"));
    EXPECT_EQ(textView->numberOfMatches(), 10000u);
    checkPlaced("first");
    EXPECT_TRUE(textView->scrollToString("failed", SWTextViewSearchDirectionBackward));
    EXPECT_EQ(textView->indexOfFoundString(), 9999u);
    EXPECT_EQ(textView->rangeOfFoundString(), NSMakeRange(text.rfind("failed"), 6));
    checkPlaced("last");
    // From the middle of the text on: a cursor over that part.
    const NSUInteger middle = text.find("10001 ");
    EXPECT_TRUE(textView->scrollToString("failed", 0, NSMakeRange(middle, std::numeric_limits<NSUInteger>::max())));
    EXPECT_EQ(textView->numberOfMatches(), 4999u);
    EXPECT_EQ(textView->rangeOfFoundString(), NSMakeRange(text.find("failed", middle), 6));
    checkPlaced("middle");
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(textView->scrollToString("failed"));
    EXPECT_EQ(textView->foundString(), "failed");
    checkPlaced("three on");
}

TEST_F(SWTextViewTest, PositionsOutsideTheBasicPlane) {
    const std::string face = "\U0001F600";
    std::string text;
    for (int i = 0; i < 50; ++i) text += face + " line " + face + " MARK " + std::to_string(i) + "\n";
    show(text);
    EXPECT_TRUE(textView->scrollToString("MARK 7"));
    EXPECT_EQ(textView->foundString(), "MARK 7");
    // Each line before holds two pairs: UTF-16 positions, not bytes.
    const NSRange found = textView->rangeOfFoundString();
    EXPECT_EQ(found.location, NSString::length(text.substr(0, text.find("MARK 7"))));
    advance(0.5);
    const auto& views = textView->highlightsByRange().at(found);
    EXPECT_EQ(views[0]->frame(), textView->selectionRectsForRange(found).front());
}

}  // namespace

// The gallery's page of the searchable text view: a log searched for a
// word, the third match current (primary colour), the other visible ones
// highlighted (secondary colour), with the search bar and its counter above.
#include <cstdio>
#include <string>

#include "GalleryPages.h"
#include "View/SWSearchView.h"
#include "View/SWTextView.h"

namespace {

constexpr CGFloat kWidth = 375, kHeight = 667;
constexpr int kSearchViewTag = 1, kTextViewTag = 2;

std::string sampleLog() {
    std::string text;
    const char* what[] = {"kept", "removed", "failed", "removed", "kept"};
    char line[96];
    for (int i = 0; i < 120; ++i) {
        std::snprintf(line, sizeof line, "23:10:%02d %s /var/mobile/Library/Caches/app%02d/cache%03d.db\n", i % 60,
                      what[i % 5], i % 17, i);
        text += line;
    }
    return text;
}

std::shared_ptr<UIView> searchableText() {
    auto page = galleryPageView("Searchable text");
    auto search = std::make_shared<SWSearchView>(CGRectMake(0, 64, kWidth, 44));
    search->setTag(kSearchViewTag);
    search->setBackgroundColor(UIColor(0.97, 1));
    search->searchBar()->setText("failed");
    page->addSubview(search);
    auto text = std::make_shared<SWTextView>(CGRectMake(0, 108, kWidth, kHeight - 108));
    text->setTag(kTextViewTag);
    text->setEditable(false);
    text->setFont(UIFont::fontWithName("Courier New", 13));  // the log viewer's face
    text->setText(sampleLog());
    text->setAnimatedSearch(false);
    text->setScrollPosition(SWTextViewScrollPositionMiddle);
    page->addSubview(text);
    return page;
}

void stepToThirdMatch(UIView& page) {
    auto* search = static_cast<SWSearchView*>(page.viewWithTag(kSearchViewTag));
    auto* text = static_cast<SWTextView*>(page.viewWithTag(kTextViewTag));
    for (int i = 0; i < 3; ++i) text->scrollToString("failed");
    // What the end of the scroll would do a moment later.
    text->highlightOccurrencesInMaskedVisibleRange();
    search->setTotalCount(text->numberOfMatches());
    search->setCurrentIndex(text->indexOfFoundString() + 1);
}

}  // namespace

std::vector<GalleryPage> gallerySearchPages() { return {{"searchable-text", searchableText, stepToThirdMatch}}; }

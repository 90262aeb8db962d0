#pragma once
// The search bar that goes with the searchable text view: a search field
// between a match counter ("current/total", at most 999 each) and previous
// and next buttons on a transparent toolbar. The delegates are not owned.

#include <memory>

#include "Foundation/NSRange.h"
#include "UIKit/UILabel.h"
#include "UIKit/UISearchBar.h"
#include "UIKit/UIView.h"

class SWSearchView;
class SWTransparentToolbar;

class SWSearchViewDelegate {
public:
    virtual ~SWSearchViewDelegate() = default;
    virtual void searchViewTappedNextButton(SWSearchView& searchView) = 0;
    virtual void searchViewTappedPrevButton(SWSearchView& searchView) = 0;
};

class SWSearchView : public UIView {
public:
    explicit SWSearchView(CGRect frame = CGRectZero);
    ~SWSearchView() override;

    UISearchBar* searchBar() const { return searchBar_.get(); }
    UILabel* countLabel() const { return countLabel_.get(); }
    SWTransparentToolbar* toolBar() const { return toolBar_.get(); }

    NSUInteger currentIndex() const { return currentIndex_; }
    void setCurrentIndex(NSUInteger index);
    NSUInteger totalCount() const { return totalCount_; }
    void setTotalCount(NSUInteger count);

    SWSearchViewDelegate* searchViewDelegate() const { return searchViewDelegate_; }
    void setSearchViewDelegate(SWSearchViewDelegate* delegate) { searchViewDelegate_ = delegate; }
    // The search bar's own delegate.
    UISearchBarDelegate* searchBarDelegate() const { return searchBar_->delegate(); }
    void setSearchBarDelegate(UISearchBarDelegate* delegate) { searchBar_->setDelegate(delegate); }

    void prevButtonTapped();
    void nextButtonTapped();

    void layoutSubviews() override;

private:
    void updateCount();

    std::shared_ptr<UILabel> countLabel_;
    std::shared_ptr<UISearchBar> searchBar_;
    std::shared_ptr<SWTransparentToolbar> toolBar_;
    NSUInteger currentIndex_ = 0;
    NSUInteger totalCount_ = 0;
    SWSearchViewDelegate* searchViewDelegate_ = nullptr;
    // What the buttons' actions reach; gone with the view.
    std::shared_ptr<SWSearchView*> actionTarget_ = std::make_shared<SWSearchView*>(this);
};

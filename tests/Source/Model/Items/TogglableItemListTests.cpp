// The composite of togglable items, with members that only record what they
// are asked.
#include <gtest/gtest.h>

#include "Model/Items/Togglable/SWTogglableItemList.h"

namespace {

// Member keeps an applied state (current_) and a pending one (wanted_). When it is given a calls
// vector, it appends "state", "apply" or "discard" plus its identifier, so tests can see which
// members the list visited and in what order.
class Member : public SWTogglableItem {
public:
    // current_ and wanted_ both start from current, so a new member has no pending change. applies
    // defaults to true, and a null calls turns recording off.
    Member(std::string identifier, std::optional<std::string> title, bool current, bool applies = true,
           std::vector<std::string>* calls = nullptr)
        : identifier_(std::move(identifier)), title_(std::move(title)), current_(current), wanted_(current),
          applies_(applies), calls_(calls) {}

    const std::string& identifier() const override { return identifier_; }
    std::optional<std::string> title() const override { return title_; }
    void setTitle(std::optional<std::string> title) override { title_ = std::move(title); }
    // Only this query, applyChanges and discardChanges record. enabledState reads wanted_
    // silently, so the walk-order test watches currentEnabledState alone.
    bool currentEnabledState() const override {
        if (calls_) calls_->push_back("state " + identifier_);
        return current_;
    }
    bool enabledState() const override { return wanted_; }
    void setEnabledState(bool enabled) override { wanted_ = enabled; }
    // Returns true only when a pending change is committed. With wanted_ equal to current_, or
    // with applies_ false, it returns false and leaves current_ alone. Example: current true,
    // wanted false, applies false gives false, and the change stays pending.
    bool applyChanges() override {
        if (calls_) calls_->push_back("apply " + identifier_);
        if (wanted_ == current_ || !applies_) return false;
        current_ = wanted_;
        return true;
    }
    // Reports whether a change was pending, then resets wanted_ to current_, so a second discard
    // on the same member returns false.
    bool discardChanges() override {
        if (calls_) calls_->push_back("discard " + identifier_);
        bool differed = wanted_ != current_;
        wanted_ = current_;
        return differed;
    }

private:
    std::string identifier_;
    std::optional<std::string> title_;
    // current_ is the applied state, wanted_ the pending one, and applies_ decides whether
    // applyChanges may commit.
    bool current_, wanted_, applies_;
    // Not owned: the vector must outlive the member, and null means nothing is recorded.
    std::vector<std::string>* calls_;
};

// List serves a fixed vector of members through initializeItems, and each test picks
// prefersEnabledState.
class List : public SWTogglableItemList {
public:
    List(std::vector<std::shared_ptr<Member>> members, bool prefersEnabled = false)
        : SWTogglableItemList("list"), members_(std::move(members)), prefersEnabled_(prefersEnabled) {}
    // The cases below expect false to make the list's state the AND of its members and true to
    // make it the OR.
    bool prefersEnabledState() const override { return prefersEnabled_; }
    // Counts initializeItems calls, so a test can check that the items are built only once however
    // many accessors run.
    int built = 0;

protected:
    // Members are stored in vector order under their identifiers; the walk-order test relies on
    // the list visiting them in this insertion order.
    SWTogglableItemDictionary initializeItems() override {
        ++built;
        SWTogglableItemDictionary items;
        for (const auto& member : members_) items.setObject(member, member->identifier());
        return items;
    }

private:
    std::vector<std::shared_ptr<Member>> members_;
    bool prefersEnabled_;
};

// Names the members m0, m1 and so on in the order of states; all can apply, and all share the one
// recorder when it is given.
std::vector<std::shared_ptr<Member>> members(std::initializer_list<bool> states, std::vector<std::string>* calls = nullptr) {
    std::vector<std::shared_ptr<Member>> result;
    int i = 0;
    for (bool state : states) result.push_back(std::make_shared<Member>("m" + std::to_string(i++), std::nullopt, state, true, calls));
    return result;
}

TEST(TogglableItemListTest, StatesSumUpTheMembers) {
    // For an empty list, "every" is expected true and "any" false, as for an empty AND and an
    // empty OR.
    const struct {
        std::initializer_list<bool> states;
        bool everyMember;  // prefersEnabledState NO
        bool anyMember;    // YES
    } cases[] = {
        {{}, true, false},
        {{true}, true, true},
        {{false}, false, false},
        {{true, false, true}, false, true},
        {{true, true}, true, true},
        {{false, false}, false, false},
    };
    for (const auto& c : cases) {
        // Each list gets its own member objects, so the two modes share no state.
        List every(members(c.states)), any(members(c.states), true);
        EXPECT_EQ(every.currentEnabledState(), c.everyMember);
        // enabledState is expected to equal currentEnabledState because a fresh Member's wanted
        // state equals its current one.
        EXPECT_EQ(every.enabledState(), c.everyMember);
        EXPECT_EQ(any.currentEnabledState(), c.anyMember);
        EXPECT_EQ(any.enabledState(), c.anyMember);
    }
}

TEST(TogglableItemListTest, WalksInTheOrderMembersWereStoredAndStopsWhenTheAnswerIsKnown) {
    std::vector<std::string> calls;
    std::vector<std::shared_ptr<Member>> list;
    for (const char* id : {"zeta", "alpha", "mu", "beta"})
        list.push_back(std::make_shared<Member>(id, std::nullopt, std::string(id) != "mu", true, &calls));
    List every(list);
    EXPECT_FALSE(every.currentEnabledState());
    // The AND walk stops at mu, the first false answer, so beta is never asked.
    EXPECT_EQ(calls, (std::vector<std::string>{"state zeta", "state alpha", "state mu"}));
    calls.clear();
    List any(list, true);
    EXPECT_TRUE(any.currentEnabledState());
    // The OR walk stops at zeta, the first true answer.
    EXPECT_EQ(calls, (std::vector<std::string>{"state zeta"}));
}

TEST(TogglableItemListTest, ApplyAndDiscardReachEveryMember) {
    std::vector<std::string> calls;
    // After the list is set false, a has a pending change it cannot commit, b has one it can
    // commit, and c already matches.
    auto a = std::make_shared<Member>("a", std::nullopt, true, false, &calls);  // its move fails
    auto b = std::make_shared<Member>("b", std::nullopt, true, true, &calls);
    auto c = std::make_shared<Member>("c", std::nullopt, false, true, &calls);
    List list({a, b, c});
    // Setting the list's state is expected to set each member's wanted state.
    list.setEnabledState(false);
    EXPECT_FALSE(a->enabledState());
    EXPECT_FALSE(b->enabledState());
    EXPECT_TRUE(list.applyChanges());
    // All three are asked even though a returns false first, so one failing member does not stop
    // the walk. The result is true because b commits.
    EXPECT_EQ(calls, (std::vector<std::string>{"apply a", "apply b", "apply c"}));
    // After the first apply only a still differs, and it can never commit.
    EXPECT_FALSE(list.applyChanges()) << "nothing left that can change";
    calls.clear();
    // Only a has a pending change to drop; b and c already match, though each is still asked.
    EXPECT_TRUE(list.discardChanges()) << "a still differs";
    EXPECT_EQ(calls, (std::vector<std::string>{"discard a", "discard b", "discard c"}));
    EXPECT_TRUE(a->enabledState());
    // Every member now matches, so no discard reports a change.
    EXPECT_FALSE(list.discardChanges());
}

TEST(TogglableItemListTest, MembersAreBuiltOnceAndSortedByTitle) {
    auto make = [](const char* id, std::optional<std::string> title) {
        return std::make_shared<Member>(id, std::move(title), true);
    };
    List list({make("b.id", "clock"), make("A.id", "Clock"), make("c.id", "alpha"), make("d.id", std::nullopt),
               make("a.id", "Clock")});
    EXPECT_EQ(list.items().count(), 5u);
    EXPECT_EQ(list.itemWithIdentifier("c.id")->title(), "alpha");
    // An unknown identifier yields nullptr.
    EXPECT_EQ(list.itemWithIdentifier("missing"), nullptr);
    std::vector<std::string> order;
    for (const auto& item : list.itemsSortedByTitle()) order.push_back(item->identifier());
    EXPECT_EQ(order, (std::vector<std::string>{"d.id", "c.id", "A.id", "a.id", "b.id"}));
    // The title changes after the order was computed; the front stays d.id, so the sorted order is
    // not recomputed.
    list.itemWithIdentifier("d.id")->setTitle("zzz");
    EXPECT_EQ(list.itemsSortedByTitle().front()->identifier(), "d.id") << "the order is kept once worked out";
    // items, itemWithIdentifier and itemsSortedByTitle all worked from one initializeItems call.
    EXPECT_EQ(list.built, 1);
    list.setTitle("Add-ons");
    EXPECT_EQ(list.title(), "Add-ons");
    EXPECT_EQ(list.identifier(), "list");
}

TEST(OrderedDictionaryTest, KeepsTheFirstPlaceOfAKey) {
    SWOrderedDictionary<int> dictionary;
    // Setting an existing key replaces its value but keeps the key's first position, so "b" stays
    // ahead of "a" and holds 3.
    dictionary.setObject(1, "b");
    dictionary.setObject(2, "a");
    dictionary.setObject(3, "b");
    // Iteration yields (key, value) pairs in key order of first insertion.
    std::vector<std::pair<std::string, int>> entries(dictionary.begin(), dictionary.end());
    EXPECT_EQ(entries, (std::vector<std::pair<std::string, int>>{{"b", 3}, {"a", 2}}));
    EXPECT_EQ(*dictionary.objectForKey("a"), 2);
    // A key never set yields nullptr.
    EXPECT_EQ(dictionary.objectForKey("c"), nullptr);
}

}  // namespace

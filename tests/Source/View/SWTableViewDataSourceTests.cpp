/*
 * Exercises SWTableViewDataSource, an ordered list of named sections, each holding an ordered list
 * of named rows. Most tests start from a fresh sample(), so changes made in one test never reach
 * another. The tests cover lookups by name and by index, and the exceptions raised for absent
 * names or bad indexes. They also cover the refusal of repeated or null names, how indexes shift
 * after insertions and removals, and that list getters return copies that later changes do not
 * touch.
 */
#include "View/Table/SWTableViewDataSource.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "Foundation/NSException.h"

namespace {

std::shared_ptr<SWTableViewSection> section(const std::string& name) {
    return std::make_shared<SWTableViewSection>(name);
}

std::shared_ptr<SWTableViewRow> row(const std::string& name) { return std::make_shared<SWTableViewRow>(name); }

// Collects the section names in display order from allSections(), so a whole ordering can be
// checked with one vector comparison.
std::vector<std::string> sectionNames(const SWTableViewDataSource& source) {
    std::vector<std::string> names;
    for (const auto& each : source.allSections()) {
        names.push_back(each->name());
    }
    return names;
}

// Sections "general" (rows a, b, c) and "apps" (rows a, x).
SWTableViewDataSource sample() {
    SWTableViewDataSource source;
    source.addSection(section("general"));
    source.addSection(section("apps"));
    for (const char* name : {"a", "b", "c"}) {
        source.addRow(row(name), "general");
    }
    // Adds by section index rather than by name: index 1 is "apps", so both overloads are
    // exercised on the same section, and apps ends up holding a then x.
    source.addRow(row("a"), 1);
    source.addRow(row("x"), "apps");
    return source;
}

// Requires the call to throw an NSException with exactly this name and reason. If the call returns
// normally, FAIL() records a fatal failure and returns from this helper. Any other exception type,
// such as std::out_of_range, is not caught here and leaves the test.
void expectNameError(const std::function<void()>& call, const std::string& name, const std::string& reason) {
    try {
        call();
        FAIL() << "no exception for " << reason;
    } catch (const NSException& exception) {
        EXPECT_EQ(exception.name(), name);
        EXPECT_EQ(exception.reason(), reason);
    }
}

TEST(SWTableViewDataSourceTests, SectionsAndRowsAreFoundByName) {
    SWTableViewDataSource source = sample();
    EXPECT_EQ(source.numberOfSections(), 2u);
    // 5 = 3 rows in general + 2 in apps, so numberOfRows counts across all sections.
    EXPECT_EQ(source.numberOfRows(), 5u);
    EXPECT_TRUE(source.containsSectionWithName("apps"));
    EXPECT_EQ(source.indexOfSectionWithName("apps"), 1u);
    EXPECT_EQ(source.sectionNameAtIndex(0), "general");
    EXPECT_EQ(source.sectionWithName("apps"), source.sectionAtIndex(1));
    EXPECT_EQ(source.indexOfRowWithName("c", "general"), 2u);
    EXPECT_EQ(source.indexOfRowWithName("x", 1), 1u);
    // indexPathForRow takes the row first, then the section: row 1 of section 0 is b.
    EXPECT_EQ(source.rowAtIndexPath(NSIndexPath::indexPathForRow(1, 0))->name(), "b");
    EXPECT_EQ(source.indexPathOfRowWithName("x", "apps"), NSIndexPath::indexPathForRow(1, 1));
    // The same row name in two sections is two rows.
    EXPECT_EQ(source.indexPathOfRowWithName("a", "apps"), NSIndexPath::indexPathForRow(0, 1));
    // Compares pointers, so the two rows named a must be distinct objects.
    EXPECT_NE(source.sectionWithName("apps")->rowWithName("a"), source.sectionWithName("general")->rowWithName("a"));
    EXPECT_EQ(source.sectionWithName("general")->allRowNames(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(SWTableViewDataSourceTests, MissingNamesAndIndexes) {
    SWTableViewDataSource source = sample();
    EXPECT_FALSE(source.containsSectionWithName("nope"));
    EXPECT_EQ(source.indexOfSectionWithName("nope"), NSNotFound);
    EXPECT_EQ(source.sectionWithName("nope"), nullptr);
    EXPECT_EQ(source.sectionAtIndex(2), nullptr);  // one past the end: the table shows no rows there
    EXPECT_EQ(source.indexPathOfRowWithName("a", "nope"), std::nullopt);
    EXPECT_EQ(source.indexPathOfRowWithName("zz", "general"), std::nullopt);
    EXPECT_EQ(source.sectionWithName("general")->rowWithName("zz"), nullptr);
    EXPECT_EQ(source.sectionWithName("general")->indexOfRowWithName("zz"), NSNotFound);
    EXPECT_FALSE(source.sectionWithName("general")->containsRowWithName("x"));

    // Calls that expect a present name or a valid index raise rather than
    // touch something else.
    EXPECT_THROW(source.addRow(row("n"), "nope"), std::out_of_range);
    EXPECT_THROW(source.insertRow(row("n"), "nope", 0), std::out_of_range);
    EXPECT_THROW(source.indexOfRowWithName("a", "nope"), std::out_of_range);
    EXPECT_THROW(source.addRow(row("n"), 2), std::out_of_range);
    // Row 3 is one past general's three rows; the next line checks that a negative row raises as
    // well.
    EXPECT_THROW(source.rowAtIndexPath(NSIndexPath::indexPathForRow(3, 0)), std::out_of_range);
    EXPECT_THROW(source.rowAtIndexPath(NSIndexPath::indexPathForRow(-1, 0)), std::out_of_range);
    EXPECT_THROW(source.removeRowAtIndexPath(NSIndexPath::indexPathForRow(0, -1)), std::out_of_range);
    EXPECT_THROW(source.insertRow(row("n"), NSIndexPath::indexPathForRow(4, 0)), std::out_of_range);
    // Range (1, 2) covers sections 1 and 2, but only two sections exist, so the whole call is
    // refused and nothing is removed.
    EXPECT_THROW(source.removeSectionsInRange(NSMakeRange(1, 2)), std::out_of_range);
    EXPECT_THROW(source.sectionWithName("general")->removeRowsInRange(NSMakeRange(NSNotFound, 2)), std::out_of_range);
    // Unchanged counts show that none of the failed calls above left a partial change.
    EXPECT_EQ(source.numberOfRows(), 5u);
    EXPECT_EQ(source.numberOfSections(), 2u);

    // Removing an absent name changes nothing.
    source.removeSectionWithName("nope");
    source.sectionWithName("general")->removeRowWithName("zz");
    EXPECT_EQ(source.numberOfSections(), 2u);
    EXPECT_EQ(source.numberOfRows(), 5u);
}

TEST(SWTableViewDataSourceTests, RepeatedOrNullNamesAreRefusedAndChangeNothing) {
    SWTableViewDataSource source = sample();
    // b is already in general, so adding it again raises SWTRRowName, and the reason ends with the
    // offending name.
    expectNameError([&] { source.addRow(row("b"), "general"); }, "SWTRRowName",
                    "Null row name or already present: b");
    expectNameError([&] { source.insertRow(row("a"), NSIndexPath::indexPathForRow(0, 0)); }, "SWTRRowName",
                    "Null row name or already present: a");
    // A null row appears as (null) in the reason.
    expectNameError([&] { source.addRow(nullptr, "general"); }, "SWTRRowName",
                    "Null row name or already present: (null)");
    expectNameError([&] { source.insertSection(section("apps"), 0); }, "SWTSSectionName",
                    "Null section name or already present: apps");
    expectNameError([&] { source.addSection(nullptr); }, "SWTSSectionName",
                    "Null section name or already present: (null)");
    // After all five refusals, the sections, their rows and the row indexes are exactly as
    // sample() built them.
    EXPECT_EQ(sectionNames(source), (std::vector<std::string>{"general", "apps"}));
    EXPECT_EQ(source.sectionWithName("general")->allRowNames(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(source.indexPathOfRowWithName("c", "general"), NSIndexPath::indexPathForRow(2, 0));
}

TEST(SWTableViewDataSourceTests, IndexesFollowInsertionsAndRemovals) {
    SWTableViewDataSource source = sample();
    source.insertSection(section("top"), 0);
    EXPECT_EQ(sectionNames(source), (std::vector<std::string>{"top", "general", "apps"}));
    EXPECT_EQ(source.indexOfSectionWithName("general"), 1u);
    EXPECT_EQ(source.indexOfSectionWithName("apps"), 2u);
    // Inserting at section 0 shifts apps from index 1 to 2, so x moves to path (1, 2) without
    // being touched.
    EXPECT_EQ(source.indexPathOfRowWithName("x", "apps"), NSIndexPath::indexPathForRow(1, 2));

    source.insertRow(row("first"), "general", 0);
    // Path (2, 1) is row 2 of general, now section 1. The rows were first, a, b, c, so mid lands
    // before b.
    source.insertRow(row("mid"), NSIndexPath::indexPathForRow(2, 1));
    EXPECT_EQ(source.sectionWithName("general")->allRowNames(),
              (std::vector<std::string>{"first", "a", "mid", "b", "c"}));
    EXPECT_EQ(source.indexPathOfRowWithName("c", "general"), NSIndexPath::indexPathForRow(4, 1));

    source.removeRowAtIndexPath(NSIndexPath::indexPathForRow(1, 1));  // "a"
    source.sectionWithName("general")->removeRowWithName("first");
    EXPECT_EQ(source.sectionWithName("general")->allRowNames(), (std::vector<std::string>{"mid", "b", "c"}));
    EXPECT_EQ(source.indexPathOfRowWithName("c", "general"), NSIndexPath::indexPathForRow(2, 1));
    EXPECT_EQ(source.indexPathOfRowWithName("a", "general"), std::nullopt);
    // A removed name can be used again.
    source.addRow(row("a"), "general");
    // The rows are now mid, b, c, so the re-added a is appended at index 3.
    EXPECT_EQ(source.indexPathOfRowWithName("a", "general"), NSIndexPath::indexPathForRow(3, 1));

    // Range (0, 2) removes mid and b, leaving c then a.
    source.sectionWithName("general")->removeRowsInRange(NSMakeRange(0, 2));
    EXPECT_EQ(source.sectionWithName("general")->allRowNames(), (std::vector<std::string>{"c", "a"}));
    EXPECT_EQ(source.sectionWithName("general")->rowAtIndex(1)->name(), "a");

    source.removeSectionWithName("top");
    EXPECT_EQ(source.indexOfSectionWithName("apps"), 1u);
    // With top gone, general is section 0; removing it leaves apps at index 0, so x is at path (1,
    // 0).
    source.removeSectionAtIndex(0);
    EXPECT_EQ(sectionNames(source), (std::vector<std::string>{"apps"}));
    EXPECT_EQ(source.indexPathOfRowWithName("x", "apps"), NSIndexPath::indexPathForRow(1, 0));
    source.addSection(section("general"));  // the name is free again
    source.addSection(section("more"));
    // The sections are apps, general, more, so range (0, 2) drops the first two.
    source.removeSectionsInRange(NSMakeRange(0, 2));
    EXPECT_EQ(sectionNames(source), (std::vector<std::string>{"more"}));
    EXPECT_EQ(source.indexOfSectionWithName("more"), 0u);
    source.removeAllSections();
    EXPECT_EQ(source.numberOfSections(), 0u);
    EXPECT_FALSE(source.containsSectionWithName("more"));
}

TEST(SWTableViewDataSourceTests, RemovingAllRowsKeepsSectionsAndHeaders) {
    SWTableViewDataSource source = sample();
    // headerTitle is set directly here, to show that removeAllRows keeps a section's other data.
    source.sectionWithName("apps")->headerTitle = "Applications";
    source.removeAllRows();
    EXPECT_EQ(source.numberOfRows(), 0u);
    EXPECT_EQ(source.numberOfSections(), 2u);
    EXPECT_EQ(source.sectionWithName("apps")->headerTitle, "Applications");
    EXPECT_FALSE(source.sectionWithName("general")->containsRowWithName("a"));
    source.addRow(row("a"), "general");  // names were cleared with the rows
    EXPECT_EQ(source.indexPathOfRowWithName("a", "general"), NSIndexPath::indexPathForRow(0, 0));
}

TEST(SWTableViewDataSourceTests, ListsAreSnapshots) {
    SWTableViewDataSource source = sample();
    auto sections = source.allSections();
    auto general = source.sectionWithName("general");
    auto rows = general->allRows();
    auto names = general->allRowNames();
    // These change the live source and section after the copies were taken; the copies must still
    // show two sections and the rows a, b, c.
    source.addSection(section("later"));
    general->addRow(row("later"));
    general->removeRowAtIndex(0);
    EXPECT_EQ(sections.size(), 2u);
    EXPECT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]->name(), "a");
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(SWTableViewDataSourceTests, RowsCarryTheirScreenData) {
    auto tapped = row("clean");
    // A new row starts with zero accessory and selection values, no info and no cell.
    EXPECT_EQ(tapped->accessoryType, 0);
    EXPECT_EQ(tapped->selectionStyle, 0);
    EXPECT_FALSE(tapped->info.has_value());
    EXPECT_EQ(tapped->cell, nullptr);
    // info holds a value of any type; it is read back below with std::any_cast of the same type.
    tapped->info = std::string("/var/mobile/Library/Caches");
    tapped->text = "Clean";
    SWTableViewDataSource source;
    source.addSection(section("main"));
    source.addRow(tapped, "main");
    // Dereferences the optional path directly, since the row was just added and the lookup must
    // succeed.
    auto found = source.rowAtIndexPath(*source.indexPathOfRowWithName("clean", "main"));
    EXPECT_EQ(found->text, "Clean");
    EXPECT_EQ(std::any_cast<std::string>(found->info), "/var/mobile/Library/Caches");
}

}  // namespace

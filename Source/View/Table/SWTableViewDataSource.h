#pragma once
// A table described as data: an ordered list of named sections, each an
// ordered list of named rows. Screens fill it, the table controller answers
// the table's callbacks from it, and a tapped row is found again by name.
// Names are the keys; indexes only serve the table's index paths.
//
// Each container keeps a list of names parallel to its objects (same order,
// same count); every lookup by name goes through that list. A missing or
// repeated name is a programming error and raises ("SWTSSectionName",
// "SWTRRowName"). Index-based calls expect valid indexes and raise
// std::out_of_range otherwise, as do the calls that expect a name to be
// present; only sectionAtIndex answers nothing for an index past the end.
// Main thread only.

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSRange.h"
#include "UIKit/UITableView.h"

class UIImage;

// An ordered list of unique names with their positions, kept parallel to a
// list of objects by its owner.
class SWNameList {
public:
    bool contains(const std::string& name) const { return positions_.count(name) != 0; }
    NSUInteger indexOf(const std::string& name) const;
    const std::string& at(NSUInteger index) const { return names_.at(index); }
    const std::vector<std::string>& names() const { return names_; }
    NSUInteger count() const { return names_.size(); }
    // False (nothing changed) when the name is already present.
    bool insert(const std::string& name, NSUInteger index);
    void removeRange(NSRange range);
    void removeAll();

private:
    void reindexFrom(NSUInteger index);

    std::vector<std::string> names_;
    std::unordered_map<std::string, NSUInteger> positions_;
};

class SWTableViewRow {
public:
    explicit SWTableViewRow(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }

    std::string text;
    std::string detailText;
    std::shared_ptr<UIImage> image;
    NSInteger accessoryType = 0;
    std::shared_ptr<UIView> accessoryView;
    NSInteger selectionStyle = 0;
    // A fixed cell: the table shows it as it is instead of a reused one.
    std::shared_ptr<UITableViewCell> cell;
    // Whatever the screen attaches (an item, a path, keys); never read here.
    std::any info;

private:
    std::string name_;
};

class SWTableViewSection {
public:
    explicit SWTableViewSection(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }

    std::string headerTitle;
    std::shared_ptr<UIView> headerView;
    std::string footerTitle;
    std::shared_ptr<UIView> footerView;

    void addRow(std::shared_ptr<SWTableViewRow> row);
    void insertRow(std::shared_ptr<SWTableViewRow> row, NSUInteger atIndex);
    // Snapshots: later changes do not show in them.
    std::vector<std::shared_ptr<SWTableViewRow>> allRows() const { return rows_; }
    std::vector<std::string> allRowNames() const { return rowNames_.names(); }
    NSUInteger numberOfRows() const { return rows_.size(); }
    bool containsRowWithName(const std::string& name) const { return rowNames_.contains(name); }
    NSUInteger indexOfRowWithName(const std::string& name) const { return rowNames_.indexOf(name); }
    std::shared_ptr<SWTableViewRow> rowAtIndex(NSUInteger index) const { return rows_.at(index); }
    std::shared_ptr<SWTableViewRow> rowWithName(const std::string& name) const;
    void removeRowAtIndex(NSUInteger index);
    void removeRowWithName(const std::string& name);
    void removeRowsInRange(NSRange range);
    void removeAllRows();

private:
    std::string name_;
    std::vector<std::shared_ptr<SWTableViewRow>> rows_;
    SWNameList rowNames_;
};

class SWTableViewDataSource {
public:
    void addSection(std::shared_ptr<SWTableViewSection> section);
    void insertSection(std::shared_ptr<SWTableViewSection> section, NSUInteger atIndex);
    std::vector<std::shared_ptr<SWTableViewSection>> allSections() const { return sections_; }
    NSUInteger numberOfSections() const { return sections_.size(); }
    bool containsSectionWithName(const std::string& name) const { return sectionNames_.contains(name); }
    NSUInteger indexOfSectionWithName(const std::string& name) const { return sectionNames_.indexOf(name); }
    // nullptr when the index is not below the number of sections.
    std::shared_ptr<SWTableViewSection> sectionAtIndex(NSUInteger index) const;
    std::shared_ptr<SWTableViewSection> sectionWithName(const std::string& name) const;
    const std::string& sectionNameAtIndex(NSUInteger index) const { return sectionNames_.at(index); }
    void removeSectionAtIndex(NSUInteger index);
    void removeSectionWithName(const std::string& name);
    void removeSectionsInRange(NSRange range);
    void removeAllSections();
    // Empties every section; the sections and their headers stay.
    void removeAllRows();
    NSUInteger numberOfRows() const;

    void addRow(std::shared_ptr<SWTableViewRow> row, NSUInteger toSectionAtIndex);
    void addRow(std::shared_ptr<SWTableViewRow> row, const std::string& toSectionWithName);
    void insertRow(std::shared_ptr<SWTableViewRow> row, const NSIndexPath& atIndexPath);
    void insertRow(std::shared_ptr<SWTableViewRow> row, const std::string& inSectionWithName, NSUInteger atIndex);
    NSUInteger indexOfRowWithName(const std::string& name, NSUInteger inSectionAtIndex) const;
    NSUInteger indexOfRowWithName(const std::string& name, const std::string& inSectionWithName) const;
    // Nothing when the section or the row is absent.
    std::optional<NSIndexPath> indexPathOfRowWithName(const std::string& name, const std::string& inSectionWithName) const;
    std::shared_ptr<SWTableViewRow> rowAtIndexPath(const NSIndexPath& indexPath) const;
    void removeRowAtIndexPath(const NSIndexPath& indexPath);

private:
    // The named section, which must be present.
    const std::shared_ptr<SWTableViewSection>& requiredSection(const std::string& name) const;

    std::vector<std::shared_ptr<SWTableViewSection>> sections_;
    SWNameList sectionNames_;
};

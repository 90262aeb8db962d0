#include "View/Table/SWTableViewDataSource.h"

#include <stdexcept>

#include "Foundation/NSException.h"

namespace {

void checkRange(NSRange range, NSUInteger count) {
    if (range.location > count || range.length > count - range.location) {
        throw std::out_of_range("range beyond the end of the list");
    }
}

void checkInsertionIndex(NSUInteger index, NSUInteger count) {
    if (index > count) {
        throw std::out_of_range("insertion index beyond the end of the list");
    }
}

template <typename Object>
void eraseRange(std::vector<Object>& objects, NSRange range) {
    auto first = objects.begin() + static_cast<std::ptrdiff_t>(range.location);
    objects.erase(first, first + static_cast<std::ptrdiff_t>(range.length));
}

}  // namespace

NSUInteger SWNameList::indexOf(const std::string& name) const {
    auto found = positions_.find(name);
    return found == positions_.end() ? NSNotFound : found->second;
}

bool SWNameList::insert(const std::string& name, NSUInteger index) {
    checkInsertionIndex(index, names_.size());
    if (contains(name)) {
        return false;
    }
    names_.insert(names_.begin() + static_cast<std::ptrdiff_t>(index), name);
    reindexFrom(index);
    return true;
}

void SWNameList::removeRange(NSRange range) {
    checkRange(range, names_.size());
    for (NSUInteger i = range.location; i < NSMaxRange(range); ++i) {
        positions_.erase(names_[i]);
    }
    eraseRange(names_, range);
    reindexFrom(range.location);
}

void SWNameList::removeAll() {
    names_.clear();
    positions_.clear();
}

void SWNameList::reindexFrom(NSUInteger index) {
    for (NSUInteger i = index; i < names_.size(); ++i) {
        positions_[names_[i]] = i;
    }
}

// MARK: - Sections

void SWTableViewSection::addRow(std::shared_ptr<SWTableViewRow> row) { insertRow(std::move(row), rows_.size()); }

void SWTableViewSection::insertRow(std::shared_ptr<SWTableViewRow> row, NSUInteger atIndex) {
    checkInsertionIndex(atIndex, rows_.size());
    // The name goes in first: a refused name leaves both lists as they were.
    if (!row || !rowNames_.insert(row->name(), atIndex)) {
        throw NSException("SWTRRowName", "Null row name or already present: " + (row ? row->name() : "(null)"));
    }
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(atIndex), std::move(row));
}

std::shared_ptr<SWTableViewRow> SWTableViewSection::rowWithName(const std::string& name) const {
    NSUInteger index = rowNames_.indexOf(name);
    return index == NSNotFound ? nullptr : rows_[index];
}

void SWTableViewSection::removeRowAtIndex(NSUInteger index) { removeRowsInRange(NSMakeRange(index, 1)); }

void SWTableViewSection::removeRowWithName(const std::string& name) {
    NSUInteger index = rowNames_.indexOf(name);
    if (index != NSNotFound) {
        removeRowAtIndex(index);
    }
}

void SWTableViewSection::removeRowsInRange(NSRange range) {
    checkRange(range, rows_.size());
    rowNames_.removeRange(range);
    eraseRange(rows_, range);
}

void SWTableViewSection::removeAllRows() {
    rows_.clear();
    rowNames_.removeAll();
}

// MARK: - Data source

void SWTableViewDataSource::addSection(std::shared_ptr<SWTableViewSection> section) {
    insertSection(std::move(section), sections_.size());
}

void SWTableViewDataSource::insertSection(std::shared_ptr<SWTableViewSection> section, NSUInteger atIndex) {
    checkInsertionIndex(atIndex, sections_.size());
    if (!section || !sectionNames_.insert(section->name(), atIndex)) {
        throw NSException("SWTSSectionName",
                          "Null section name or already present: " + (section ? section->name() : "(null)"));
    }
    sections_.insert(sections_.begin() + static_cast<std::ptrdiff_t>(atIndex), std::move(section));
}

std::shared_ptr<SWTableViewSection> SWTableViewDataSource::sectionAtIndex(NSUInteger index) const {
    return index < sections_.size() ? sections_[index] : nullptr;
}

std::shared_ptr<SWTableViewSection> SWTableViewDataSource::sectionWithName(const std::string& name) const {
    NSUInteger index = sectionNames_.indexOf(name);
    return index == NSNotFound ? nullptr : sections_[index];
}

void SWTableViewDataSource::removeSectionAtIndex(NSUInteger index) { removeSectionsInRange(NSMakeRange(index, 1)); }

void SWTableViewDataSource::removeSectionWithName(const std::string& name) {
    NSUInteger index = sectionNames_.indexOf(name);
    if (index != NSNotFound) {
        removeSectionAtIndex(index);
    }
}

void SWTableViewDataSource::removeSectionsInRange(NSRange range) {
    checkRange(range, sections_.size());
    sectionNames_.removeRange(range);
    eraseRange(sections_, range);
}

void SWTableViewDataSource::removeAllSections() {
    sections_.clear();
    sectionNames_.removeAll();
}

void SWTableViewDataSource::removeAllRows() {
    for (const auto& section : sections_) {
        section->removeAllRows();
    }
}

NSUInteger SWTableViewDataSource::numberOfRows() const {
    NSUInteger count = 0;
    for (const auto& section : sections_) {
        count += section->numberOfRows();
    }
    return count;
}

const std::shared_ptr<SWTableViewSection>& SWTableViewDataSource::requiredSection(const std::string& name) const {
    NSUInteger index = sectionNames_.indexOf(name);
    if (index == NSNotFound) {
        throw std::out_of_range("no section named " + name);
    }
    return sections_[index];
}

void SWTableViewDataSource::addRow(std::shared_ptr<SWTableViewRow> row, NSUInteger toSectionAtIndex) {
    sections_.at(toSectionAtIndex)->addRow(std::move(row));
}

void SWTableViewDataSource::addRow(std::shared_ptr<SWTableViewRow> row, const std::string& toSectionWithName) {
    requiredSection(toSectionWithName)->addRow(std::move(row));
}

void SWTableViewDataSource::insertRow(std::shared_ptr<SWTableViewRow> row, const NSIndexPath& atIndexPath) {
    if (atIndexPath.row < 0) {
        throw std::out_of_range("negative row index");
    }
    sections_.at(static_cast<NSUInteger>(atIndexPath.section))
        ->insertRow(std::move(row), static_cast<NSUInteger>(atIndexPath.row));
}

void SWTableViewDataSource::insertRow(std::shared_ptr<SWTableViewRow> row, const std::string& inSectionWithName,
                                      NSUInteger atIndex) {
    requiredSection(inSectionWithName)->insertRow(std::move(row), atIndex);
}

NSUInteger SWTableViewDataSource::indexOfRowWithName(const std::string& name, NSUInteger inSectionAtIndex) const {
    return sections_.at(inSectionAtIndex)->indexOfRowWithName(name);
}

NSUInteger SWTableViewDataSource::indexOfRowWithName(const std::string& name,
                                                     const std::string& inSectionWithName) const {
    return requiredSection(inSectionWithName)->indexOfRowWithName(name);
}

std::optional<NSIndexPath> SWTableViewDataSource::indexPathOfRowWithName(const std::string& name,
                                                                         const std::string& inSectionWithName) const {
    NSUInteger section = sectionNames_.indexOf(inSectionWithName);
    if (section == NSNotFound) {
        return std::nullopt;
    }
    NSUInteger row = sections_[section]->indexOfRowWithName(name);
    if (row == NSNotFound) {
        return std::nullopt;
    }
    return NSIndexPath::indexPathForRow(static_cast<long>(row), static_cast<long>(section));
}

std::shared_ptr<SWTableViewRow> SWTableViewDataSource::rowAtIndexPath(const NSIndexPath& indexPath) const {
    if (indexPath.row < 0) {
        throw std::out_of_range("negative row index");
    }
    return sections_.at(static_cast<NSUInteger>(indexPath.section))->rowAtIndex(static_cast<NSUInteger>(indexPath.row));
}

void SWTableViewDataSource::removeRowAtIndexPath(const NSIndexPath& indexPath) {
    if (indexPath.row < 0) {
        throw std::out_of_range("negative row index");
    }
    sections_.at(static_cast<NSUInteger>(indexPath.section))
        ->removeRowAtIndex(static_cast<NSUInteger>(indexPath.row));
}

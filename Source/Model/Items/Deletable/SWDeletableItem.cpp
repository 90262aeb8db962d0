#include "Model/Items/Deletable/SWDeletableItem.h"

#include "Model/Items/Deletable/SWDeletableItemList.h"

#include "Categories/NSFileManager+Additions.h"
#include "Categories/NSString+ByteFormatter.h"
#include "Foundation/NSException.h"
#include "Foundation/NSStringCompare.h"
#include "Foundation/SWSafePath.h"

SWDeletableItem::SWDeletableItem(std::vector<std::string> paths, std::string identifier)
    : identifier_(std::move(identifier)), paths_(std::move(paths)) {
    if (identifier_.empty() || paths_.empty())
        throw NSException(NSInternalInconsistencyException,
                          "Invalid parameter not satisfying: identifier && paths.count");
    title_ = identifier_;
}

SWDeletableItem::SWDeletableItem(const std::string& path) : SWDeletableItem(std::vector<std::string>{path}, path) {}

const std::string& SWDeletableItem::humanReadableSize() {
    if (!humanReadableSize_) {
        uint64_t total = 0;
        for (const auto& path : paths_) total += NSFileManagerAdditions::sizeOfItemAtPath(path);
        humanReadableSize_ = NSStringByteFormatter::humanReadableStringFromBytes(total, 2, 0);
    }
    return *humanReadableSize_;
}

void SWDeletableItem::removeFiles() const {
    for (const auto& path : paths_) SWSafePath::removeItem(path);
}

bool SWDeletableItems::titleOrdersBefore(const SWDeletableItem& a, const SWDeletableItem& b) {
    return NSStringCompare::compare(a.title().value_or(""), b.title().value_or(""), NSStringCompare::CaseInsensitive) < 0;
}

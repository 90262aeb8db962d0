#pragma once
// An item switched by moving one file between the path it has while
// enabled and the path it has while disabled ("Foo.dylib" and
// "Foo.disabled").
//
// A path holds the item when something that is not a folder lies there; a
// symbolic link counts whatever it points to, and is moved as a link. The
// move goes through the cleaning core's safe primitives (SWSafePath.h): both
// folders are reached through no link but root's, the item itself is never
// followed, and the file is renamed over the target in one step (when the
// two paths are hard links to one file, the source's name is removed). A folder
// at the target is never removed: applying then answers false and leaves
// both places as they were.
//
// Items are made through the factories, which answer nullptr when neither
// path holds a file. A subclass takes the factories' Key as the first
// argument of its constructor and hands it on, so that it too is made only
// through them: SWTogglableFile::initWithIdentifier<SWAddon>(...).

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "Model/Items/SWGuardedText.h"
#include "Model/Items/Togglable/SWTogglableItem.h"

class SWTogglableFile : public SWTogglableItem {
public:
    class Key {
        friend class SWTogglableFile;
        Key() = default;
    };

    // Reads the wanted state from the disk: enabled when the enabled path
    // holds a file, also when the disabled path holds one too.
    SWTogglableFile(Key, std::string identifier, std::string enabledPath, std::string disabledPath);

    // The item of class T, or nullptr when neither path holds a file.
    template <class T = SWTogglableFile>
    static std::shared_ptr<T> initWithIdentifier(const std::string& identifier, const std::string& enabledPath,
                                                 const std::string& disabledPath) {
        if (!holdsFile(enabledPath) && !holdsFile(disabledPath)) return nullptr;
        return std::make_shared<T>(Key{}, identifier, enabledPath, disabledPath);
    }

    // For classes that name their two extensions: the path (in either
    // state) with its extension replaced by each. nullptr unless T names
    // both and the path's extension is one of them.
    template <class T = SWTogglableFile>
    static std::shared_ptr<T> initWithIdentifier(const std::string& identifier, const std::string& path) {
        auto paths = pathsWithExtensions(path, T::enabledExtension(), T::disabledExtension());
        if (!paths) return nullptr;
        return initWithIdentifier<T>(identifier, paths->first, paths->second);
    }

    // The file-name extensions of the two states; none in this class.
    static std::optional<std::string> enabledExtension() { return std::nullopt; }
    static std::optional<std::string> disabledExtension() { return std::nullopt; }

    // Whether something other than a folder lies at the path (a link, even
    // a dangling one or one to a folder, counts).
    static bool holdsFile(const std::string& path);

    const std::string& enabledPath() const { return enabledPath_; }
    const std::string& disabledPath() const { return disabledPath_; }
    // The enabled path when it holds a file, else the disabled path when it
    // does, else nothing.
    std::optional<std::string> currentPath() const;

    // SWItem
    const std::string& identifier() const override { return identifier_; }
    std::optional<std::string> title() const override { return title_.get(); }
    void setTitle(std::optional<std::string> title) override { title_.set(std::move(title)); }

    // SWTogglableItem
    bool currentEnabledState() const override;
    bool enabledState() const override { return enabledState_.load(); }
    void setEnabledState(bool enabledState) override { enabledState_.store(enabledState); }
    // Moves the file to the wanted state's path. false when nothing was to
    // be done or the move failed; the wanted state stays as it is either
    // way, so a failed move can be applied again or discarded.
    bool applyChanges() override;
    bool discardChanges() override;

protected:
    // Moves the file to the path of the given state, as applyChanges does
    // for the wanted state.
    bool moveToState(bool wanted);

private:
    static std::optional<std::pair<std::string, std::string>> pathsWithExtensions(
        const std::string& path, const std::optional<std::string>& enabledExtension,
        const std::optional<std::string>& disabledExtension);

    std::atomic<bool> enabledState_;
    const std::string disabledPath_;
    const std::string enabledPath_;
    const std::string identifier_;
    SWGuardedText title_;
};

// Runs inside a device: the standard defaults are root's file there.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Categories/NSUserDefaults+SWUserDefaultsSync.h"
#include "TestSupport.h"

namespace {

// Records its calls and writes a counter into the standard defaults.
class Recorder : public SWUserDefaultsSync {
public:
    // Keeps a reference to the caller's log, so the vector must outlive the recorder; both tests
    // declare their vectors before the recorders, so the vectors are destroyed after them.
    explicit Recorder(std::vector<std::string>& log, std::string key) : log_(log), key_(std::move(key)) {}
    void loadDefaults() override { log_.push_back("load"); }
    void writeDefaults() override {
        log_.push_back("write");
        // Each write stores the running count under key_, so the first synchronize leaves 1 and
        // the second leaves 2; the file holding 1 right after the first synchronize shows the hook
        // runs before the file is written.
        NSUserDefaults::standardUserDefaults().setInteger(++writes_, key_);
    }

protected:
    std::vector<std::string>& log_;
    std::string key_;
    int writes_ = 0;
};

// Only this subclass overrides registerDefaults, so the two logs show that registerObject calls it
// before loadDefaults, while a plain Recorder logs only the load.
class RegisteringRecorder : public Recorder {
public:
    using Recorder::Recorder;
    void registerDefaults() override { log_.push_back("register"); }
};

TEST(NSUserDefaultsSync, TheStandardDefaultsAreRootsAndShowWarningPopupsFromTheFirstUse) {
    ASSERT_TRUE(SWTest::insideDevice());
    EXPECT_EQ(NSUserDefaults::standardUserDefaultsPath(), "/var/root/Library/Preferences/com.fernhollow.sweepora.plist");
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    // Every call returns the same object.
    EXPECT_EQ(&defaults, &NSUserDefaults::standardUserDefaults());
    EXPECT_TRUE(defaults.boolForKey("warningPopups"));
    defaults.setBool(true, "testMode");
    ASSERT_TRUE(defaults.synchronize());
    auto file = PlistValue::readFile(NSUserDefaults::standardUserDefaultsPath());
    ASSERT_TRUE(file);
    // A registered value is a default, not a stored choice.
    EXPECT_EQ(file->objectForKey("warningPopups"), nullptr);
    defaults.setBool(false, "warningPopups");
    EXPECT_FALSE(defaults.boolForKey("warningPopups"));
    // Removing both keys lets later runs start again from the registered default and without the
    // test flag.
    defaults.removeObjectForKey("warningPopups");
    defaults.removeObjectForKey("testMode");
}

TEST(NSUserDefaultsSync, RegisteredObjectsLoadAtOnceAndWriteBeforeEverySynchronize) {
    NSUserDefaults& standard = NSUserDefaults::standardUserDefaults();
    std::vector<std::string> withRegister, plain;
    auto first = std::make_shared<RegisteringRecorder>(withRegister, "first");
    auto second = std::make_shared<Recorder>(plain, "second");
    NSUserDefaults_SWUserDefaultsSync::registerObject(standard, first);
    NSUserDefaults_SWUserDefaultsSync::registerObject(standard, second);
    EXPECT_EQ(withRegister, (std::vector<std::string>{"register", "load"}));
    EXPECT_EQ(plain, (std::vector<std::string>{"load"}));

    ASSERT_TRUE(standard.synchronize());
    auto file = PlistValue::readFile(NSUserDefaults::standardUserDefaultsPath());
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->objectForKey("first") && file->objectForKey("second"));
    EXPECT_EQ(*file->objectForKey("first"), PlistValue(1));
    EXPECT_EQ(*file->objectForKey("second"), PlistValue(1));

    // Any defaults object's synchronize announces itself.
    SWTest::TemporaryDirectory dir;
    // A defaults object with its own file in a temporary directory; synchronizing it still runs
    // writeDefaults on every object registered with the standard defaults.
    NSUserDefaults other(dir / "other.plist");
    ASSERT_TRUE(other.synchronize());
    EXPECT_EQ(withRegister, (std::vector<std::string>{"register", "load", "write", "write"}));
    EXPECT_EQ(standard.integerForKey("second"), 2);

    // An object that is gone is no longer called.
    second.reset();
    ASSERT_TRUE(standard.synchronize());
    // The registry holds no owning reference: once the last shared_ptr is released the second
    // recorder is skipped, while first, still alive, is called a third time, giving five entries.
    EXPECT_EQ(plain, (std::vector<std::string>{"load", "write", "write"}));
    EXPECT_EQ(withRegister.size(), 5u);
    standard.removeObjectForKey("first");
    standard.removeObjectForKey("second");
}

}  // namespace

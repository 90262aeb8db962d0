// The alert centre against the maker's server, served from this device's
// loopback over HTTPS (MakerServer.h): the update found for 2.9 against
// 2.10, nothing said when up to date, the news shown once and without its
// control characters, lower-case news not shown, and offline silence except
// for the manual check, which says it cannot connect. The network activity
// indicator shows only while a manual check runs. A system above 13 (the
// device's version file rewritten) is warned about. The downloads run on the
// queue of background priority. The alerts read the bundle's string table.
// The server's answer reaches an alert only when it is a version: at most
// 64 characters, digits, points and letters (a huge number or a text of
// line breaks is refused at once, as an unreachable server).
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Controller/Other/SWAlertCenter.h"
#include "Dispatch/Dispatch.h"
#include "Foundation/NSFoundationVersion.h"
#include "Foundation/PropertyList.h"
#include "Foundation/SWURLLoader.h"
#include "MakerServer.h"
#include "RunLoopPump.h"
#include "Services/SWLocalizationManager.h"
#include "Services/SWMakerWebServer.h"
#include "TestSupport.h"
#include "UIKit/UIApplication.h"
#include "View/Alerts/SWAlertController.h"

namespace {

std::string localized(const std::string& key) {
    return SWLocalizationManager::sharedLocalizationManager()->localizedStringForKey(key);
}

// The messages of the alerts being shown.
std::vector<std::string> shownMessages() {
    std::vector<std::string> messages;
    for (const auto& alert : SWAlertController::alertControllers()) messages.push_back(alert->message().value_or(""));
    return messages;
}

void dismissAll() {
    auto shown = SWAlertController::alertControllers();
    for (const auto& alert : shown) alert->dismiss();
    SWTest::runMainRunLoopUntil([] { return SWAlertController::alertControllers().empty(); }, 10);
}

class SWAlertCenterDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SWTest::insideDevice());
        ASSERT_TRUE(SWTest::makeMakerCertificate(folder.path()));
        SWTest::trustMakerCertificate(folder.path());
        std::filesystem::create_directories(folder / "www/sweepora/currentversion");
        serve("ProVersion.txt", "2.10\n");
        serve("NewsPro.txt", "NEWS: Version 2.10 is out.\x07\r\n");
        hosts.emplace();
        server.emplace(folder.path());
        ASSERT_TRUE(server->ready());
        SWAlertCenter::setApplicationVersionForTesting("2.9");
        // The platform's loader, counted, so that a test knows when the
        // downloads are over and silence is silence.
        SWAlertCenter::setTextLoaderForTesting([this](const std::string& URL, std::optional<NSError>* error) {
            auto text = SWAlertCenter::loadASCIIText(URL, error);
            ++loads;
            return text;
        });
    }
    void TearDown() override {
        dismissAll();
        SWAlertCenter::setApplicationVersionForTesting(std::nullopt);
        SWAlertCenter::setTextLoaderForTesting(nullptr);
        server.reset();
        hosts.reset();
    }
    void serve(const std::string& name, const std::string& text) {
        SWTest::writeFile(folder / ("www/sweepora/currentversion/" + name), text);
    }
    // Waits until that many more downloads are over, then lets the main
    // queue show what they found.
    std::vector<std::string> messagesAfterLoads(int count) {
        const int until = seen += count;
        EXPECT_TRUE(SWTest::runMainRunLoopUntil([&] { return loads.load() >= until; }, 60));
        SWTest::runMainRunLoopUntil([] { return false; }, 1);
        return shownMessages();
    }

    std::atomic<int> loads{0};
    int seen = 0;
    SWTest::TemporaryDirectory folder;
    std::optional<SWTest::MakerHostOnLoopback> hosts;
    std::optional<SWTest::MakerServer> server;
};

TEST_F(SWAlertCenterDeviceTest, TheUpdateIsFoundFor29Against210AndTheVersionIsTrimmed) {
    std::optional<std::string> version;
    std::optional<NSError> error;
    EXPECT_TRUE(SWAlertCenter::updateIsRequiredWithNewVersion(&version, &error));
    EXPECT_EQ(version, "2.10");
    EXPECT_FALSE(error);

    seen = loads.load();
    SWAlertCenter::checkForUpdatesAutomatic(true);
    EXPECT_FALSE(UIApplication::sharedApplication().isNetworkActivityIndicatorVisible()) << "only a manual check shows it";
    std::string expected = localized("UPDATEFOUNDMSG");
    expected.replace(expected.find("%@"), 2, "2.10");
    EXPECT_EQ(messagesAfterLoads(1), std::vector<std::string>{expected});
    dismissAll();

    // Up to date (the line break after the number changes nothing): the
    // launch check says nothing, the manual one says so.
    SWAlertCenter::setApplicationVersionForTesting("2.10");
    SWAlertCenter::checkForUpdatesAutomatic(true);
    EXPECT_TRUE(messagesAfterLoads(1).empty());
    SWAlertCenter::checkForUpdatesAutomatic(false);
    EXPECT_TRUE(UIApplication::sharedApplication().isNetworkActivityIndicatorVisible());
    EXPECT_EQ(messagesAfterLoads(1), std::vector<std::string>{localized("UPDATENOTFOUNDMSG")});
    EXPECT_FALSE(UIApplication::sharedApplication().isNetworkActivityIndicatorVisible());
}

TEST_F(SWAlertCenterDeviceTest, TheNewsIsShownOnceWithoutControlCharacters) {
    SWAlertCenter::checkForNewsAndShowAlert();
    EXPECT_EQ(messagesAfterLoads(1), std::vector<std::string>{"NEWS: Version 2.10 is out.\n"});
    dismissAll();

    serve("NewsPro.txt", "news: lower case is no news");
    SWAlertCenter::checkForNewsAndShowAlert();
    EXPECT_TRUE(messagesAfterLoads(1).empty());
}

TEST_F(SWAlertCenterDeviceTest, OfflineOnlyTheManualCheckSpeaks) {
    server.reset();
    SWAlertCenter::checkForNewsAndShowAlert();
    SWAlertCenter::checkForUpdatesAutomatic(true);
    EXPECT_TRUE(messagesAfterLoads(2).empty());

    SWAlertCenter::checkForUpdatesAutomatic(false);
    EXPECT_TRUE(UIApplication::sharedApplication().isNetworkActivityIndicatorVisible());
    EXPECT_EQ(messagesAfterLoads(1), std::vector<std::string>{localized("UNABLETOCONNECT")});
    EXPECT_FALSE(UIApplication::sharedApplication().isNetworkActivityIndicatorVisible());
}

TEST_F(SWAlertCenterDeviceTest, TheDownloadsRunInTheBackground) {
    // Each download, of the launch checks and of the manual one, on the
    // queue of background priority.
    std::mutex mutex;
    std::vector<std::string> queues;
    SWAlertCenter::setTextLoaderForTesting([&](const std::string& URL, std::optional<NSError>* error) {
        {
            std::lock_guard<std::mutex> guard(mutex);
            queues.emplace_back(dispatch_queue_get_label(DISPATCH_CURRENT_QUEUE_LABEL));
        }
        auto text = SWAlertCenter::loadASCIIText(URL, error);
        ++loads;
        return text;
    });
    SWAlertCenter::checkForNewsAndShowAlert();
    SWAlertCenter::checkForUpdatesAutomatic(true);
    SWAlertCenter::checkForUpdatesAutomatic(false);
    messagesAfterLoads(3);
    std::lock_guard<std::mutex> guard(mutex);
    EXPECT_EQ(queues, std::vector<std::string>(3, "com.apple.root.background-priority"));
}

TEST_F(SWAlertCenterDeviceTest, ASystemAbove13IsWarnedAbout) {
    const std::string path = kSWSystemVersionPlistPath;
    const std::string original = SWTest::readFile(path);
    SWAlertCenter::checkiOSVersionAndShowAlert();
    EXPECT_TRUE(shownMessages().empty()) << "13.0 is known";
    auto version = PlistValue::parse(original);
    ASSERT_TRUE(version && version->isDictionary());
    PlistValue::Dictionary newer = version->dictionaryValue();
    newer["ProductVersion"] = std::string("14.2");
    ASSERT_TRUE(PlistValue(newer).writeFile(path, PlistValue::Format::XML));
    SWAlertCenter::checkiOSVersionAndShowAlert();
    SWTest::writeFile(path, original);
    std::string expected = localized("IOSVERNOTSUPPORTED");
    expected.replace(expected.find("%@"), 2, "2.9");
    expected.replace(expected.find("%@"), 2, "14.2");
    EXPECT_EQ(shownMessages(), std::vector<std::string>{expected});
}

TEST_F(SWAlertCenterDeviceTest, AnErrorPageIsNoVersion) {
    // The server answers 404: no update, and the manual check cannot tell.
    std::filesystem::remove(folder / "www/sweepora/currentversion/ProVersion.txt");
    std::optional<std::string> version;
    std::optional<NSError> error;
    EXPECT_FALSE(SWAlertCenter::updateIsRequiredWithNewVersion(&version, &error));
    EXPECT_EQ(version, std::nullopt);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), NSURLErrorDomain);
}

TEST_F(SWAlertCenterDeviceTest, OnlyAShortVersionOfDigitsPointsAndLettersReachesTheAlert) {
    struct Case {
        std::string served;
        std::optional<std::string> shown;  // the version the update alert shows; nullopt: none
    };
    const std::string longest = "2." + std::string(62, '1');
    const std::vector<Case> cases = {
        {longest + "\n", longest},
        {"2.10b3", "2.10b3"},
        {"2." + std::string(63, '1'), std::nullopt},
        {std::string(128 * 1024, '9'), std::nullopt},
        {"3" + std::string(4 * 1024 * 1024, '\n') + "1", std::nullopt},
        {"2.10 is out", std::nullopt},
        {"2.10-1", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.served.substr(0, 20) + " (" + std::to_string(c.served.size()) + " bytes)");
        serve("ProVersion.txt", c.served);
        std::optional<std::string> version;
        std::optional<NSError> error;
        EXPECT_EQ(SWAlertCenter::updateIsRequiredWithNewVersion(&version, &error), c.shown.has_value());
        EXPECT_EQ(version, c.shown);
        EXPECT_EQ(error.has_value(), !c.shown);

        // At launch a refused answer is silence; by hand it is a server
        // that cannot be reached.
        seen = loads.load();
        SWAlertCenter::checkForUpdatesAutomatic(true);
        std::vector<std::string> expected;
        if (c.shown) {
            expected.push_back(localized("UPDATEFOUNDMSG"));
            expected.back().replace(expected.back().find("%@"), 2, *c.shown);
        }
        EXPECT_EQ(messagesAfterLoads(1), expected);
        dismissAll();
        SWAlertCenter::checkForUpdatesAutomatic(false);
        if (!c.shown) expected = {localized("UNABLETOCONNECT")};
        EXPECT_EQ(messagesAfterLoads(1), expected);
        dismissAll();
    }
}

}  // namespace

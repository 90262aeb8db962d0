// The ad scheduler and the provider wrapper: the priority list's reading,
// the draw's distribution under a seeded source, priorities outside the
// format, what is stored and fetched, and each configuration state of a
// provider (a waiting request replayed, a failure for good, a client's
// exception turned into nothing).
#include <gtest/gtest.h>

#include <map>
#include <mutex>

#include "AdTestSupport.h"
#include "Ads/SWAdProvider.h"
#include "Ads/SWAdScheduler.h"
#include "Foundation/NSUserDefaults.h"
#include "RunLoopPump.h"
#include "TestSupport.h"

namespace {

using Priorities = SWAdScheduler::Priorities;
using SWTest::FakeAdNetwork;

// Builds one provider per name at priority 1, each over a fake network that answers configuration
// at once. The scheduler over them shares one defaults file and one seeded random source, so the
// draws repeat from run to run.
struct Fixture {
    explicit Fixture(std::vector<std::string> names = {"AdMob", "AdColony", "MoPub"},
                     std::optional<std::string> fetched = std::nullopt) {
        for (const auto& name : names) {
            auto network = std::make_shared<FakeAdNetwork>(name);
            network->answerConfigureAtOnce = true;
            networks.push_back(network);
            providers.push_back(std::make_shared<SWAdProvider>(network, 1));
        }
        makeScheduler(std::move(fetched));
    }
    // Replaces the scheduler but keeps the providers, defaults and random source. The loader is
    // called from the fetch's queue, so it records each address under the mutex; it answers with
    // the given text, or nullopt for a failed fetch.
    void makeScheduler(std::optional<std::string> fetched = std::nullopt) {
        scheduler = std::make_shared<SWAdScheduler>(providers, defaults, random,
                                                    [this, fetched](const std::string& URL) {
                                                        std::lock_guard lock(mutex);
                                                        requested.push_back(URL);
                                                        return fetched;
                                                    });
    }
    // The list must not be longer than the provider list, since it is applied by index.
    void setPriorities(std::vector<uint64_t> priorities) {
        for (size_t i = 0; i < priorities.size(); ++i) providers[i]->setPriority(priorities[i]);
    }
    // Draws one order and writes it as each name's first three letters followed by a space, the
    // form the tests' map keys use.
    std::string orderText() {
        std::string text;
        for (const auto& provider : scheduler->scheduleProviders()) text += provider->name().substr(0, 3) + " ";
        return text;
    }

    SWTest::TemporaryDirectory folder;
    NSUserDefaults defaults{folder / "defaults.plist"};
    std::shared_ptr<SWUniformRandom> random = std::make_shared<SWSeededUniformRandom>(20261214);
    std::vector<std::shared_ptr<FakeAdNetwork>> networks;
    std::vector<std::shared_ptr<SWAdProvider>> providers;
    std::shared_ptr<SWAdScheduler> scheduler;
    // The addresses the loader was asked for, from the fetch's queue.
    std::vector<std::string> requestedURLs() {
        std::lock_guard lock(mutex);
        return requested;
    }
    std::mutex mutex;
    std::vector<std::string> requested;
};

// Lines split on \n, \r, \v and \f, and the name must match exactly, case included, up to the
// first colon. Spaces and a + before the digits are skipped, and digits are read up to the first
// non-digit. No digits or a negative gives 0, and an overlarge value gives kSWAdPriorityMaximum.
// Unknown names and lines without a colon are dropped, a later line for a name wins, and names
// left out keep 1.
TEST(SWAdSchedulerTest, ReadsThePriorityListLineByLine) {
    struct Case {
        const char* list;
        Priorities expected;
    };
    const Case cases[] = {
        // Four lines: a 0, a 5, an unknown name, a name without colon.
        {"AdMob:0\nMoPub:5\nUnknown:7\nAdColony", {{"AdMob", 0}, {"AdColony", 1}, {"MoPub", 5}}},
        {"AdMob: 4", {{"AdMob", 4}, {"AdColony", 1}, {"MoPub", 1}}},           // space after the colon skipped
        {"AdMob :4", {{"AdMob", 1}, {"AdColony", 1}, {"MoPub", 1}}},           // space before: unknown name
        {"admob:4", {{"AdMob", 1}, {"AdColony", 1}, {"MoPub", 1}}},            // case counts
        {"AdMob:3:9", {{"AdMob", 3}, {"AdColony", 1}, {"MoPub", 1}}},          // a second colon ends it
        {"AdMob:x\nMoPub:", {{"AdMob", 0}, {"AdColony", 1}, {"MoPub", 0}}},    // no digits read 0
        {"AdMob:12abc\nMoPub:+7", {{"AdMob", 12}, {"AdColony", 1}, {"MoPub", 7}}},
        {"AdMob:2\r\nAdMob:6\r\n\r\n", {{"AdMob", 6}, {"AdColony", 1}, {"MoPub", 1}}},  // the later line wins
        {"AdMob:2\vAdColony:3\fMoPub:4\rAdMob:5", {{"AdMob", 5}, {"AdColony", 3}, {"MoPub", 4}}},
        {"", {{"AdMob", 1}, {"AdColony", 1}, {"MoPub", 1}}},
        {":5\n:\nAdMob", {{"AdMob", 1}, {"AdColony", 1}, {"MoPub", 1}}},
        // Outside the format: below 0 reads 0, very large is capped.
        {"AdMob:-5\nMoPub:99999999999999999999999", {{"AdMob", 0}, {"AdColony", 1}, {"MoPub", kSWAdPriorityMaximum}}},
        {"AdColony:-9223372036854775808", {{"AdMob", 1}, {"AdColony", 0}, {"MoPub", 1}}},
    };
    Fixture fixture;
    for (const auto& c : cases) {
        EXPECT_EQ(fixture.scheduler->parsePrioritiesFromString(c.list), c.expected) << c.list;
    }
    EXPECT_EQ(fixture.scheduler->currentPriorities(), (Priorities{{"AdMob", 1}, {"AdColony", 1}, {"MoPub", 1}}))
        << "parsing applies nothing";
}

// Three providers at weight 1 give 3! = 6 orders, so 60000 draws put about 10000 on each, within
// 500.
TEST(SWAdSchedulerTest, EqualPrioritiesGiveEveryOrderAlike) {
    Fixture fixture;
    std::map<std::string, int> counts;
    const int draws = 60000;
    for (int i = 0; i < draws; ++i) ++counts[fixture.orderText()];
    // All six orders occur, so every provider is in every draw.
    ASSERT_EQ(counts.size(), 6u);
    for (const auto& [order, count] : counts) EXPECT_NEAR(count, draws / 6, 500) << order;
}

TEST(SWAdSchedulerTest, WeightsDecideTheFirstAndZeroIsNeverAsked) {
    Fixture fixture;
    // Weights 2, 0 and 1: the first name leads with chance 2/(2+1), about 20000 of 30000 draws,
    // and the zero-weight provider is in no order.
    fixture.setPriorities({2, 0, 1});
    std::map<std::string, int> counts;
    const int draws = 30000;
    for (int i = 0; i < draws; ++i) ++counts[fixture.orderText()];
    // The expected map is built from the two observed counts, so the check fails only if some
    // other order was counted.
    EXPECT_EQ(counts, (std::map<std::string, int>{{"AdM MoP ", counts["AdM MoP "]}, {"MoP AdM ", counts["MoP AdM "]}}))
        << "AdColony is never in an order";
    EXPECT_NEAR(counts["AdM MoP "], draws * 2 / 3, 400);
    EXPECT_EQ(fixture.networks[1]->configureCalls, 0) << "a provider of priority 0 is not configured";
    EXPECT_EQ(fixture.networks[0]->configureCalls, 1) << "configured once, at its first draw";

    // All at 0: every order is empty.
    fixture.setPriorities({0, 0, 0});
    EXPECT_TRUE(fixture.scheduler->scheduleProviders().empty());
}

TEST(SWAdSchedulerTest, LargePrioritiesNeitherWrapNorSkew) {
    Fixture fixture;
    // Stored values outside the format: huge, negative, real, boolean, text.
    fixture.defaults.setObject(PlistValue::Dictionary{{"AdMob", int64_t{INT64_MAX}},
                                                      {"AdColony", int64_t{-1}},
                                                      {"MoPub", 1e30}},
                               kSWAdPriorityDefaultsKey);
    // Loading clamps what is stored: INT64_MAX and 1e30 become kSWAdPriorityMaximum, and -1
    // becomes 0.
    fixture.scheduler->loadPriorities();
    EXPECT_EQ(fixture.scheduler->currentPriorities(),
              (Priorities{{"AdMob", kSWAdPriorityMaximum}, {"AdColony", 0}, {"MoPub", kSWAdPriorityMaximum}}));
    // A priority set beyond the cap directly still draws as the cap: two
    // providers at the top weigh alike.
    fixture.providers[0]->setPriority(UINT64_MAX);
    // With the middle provider at 0, the first (set to UINT64_MAX) and the third (stored at 1e30)
    // both count as the cap. The first therefore leads about 10000 of 20000 draws; an uncapped or
    // wrapped weight would tilt this.
    int adMobFirst = 0;
    const int draws = 20000;
    // rfind at position 0 tests whether the order starts with the first name's prefix.
    for (int i = 0; i < draws; ++i) adMobFirst += fixture.orderText().rfind("AdM", 0) == 0;
    EXPECT_NEAR(adMobFirst, draws / 2, 400);

    fixture.defaults.setObject(PlistValue::Dictionary{{"AdMob", true}, {"AdColony", "7"}, {"MoPub", 2.9}},
                               kSWAdPriorityDefaultsKey);
    // Set before loading so the text value's effect shows: it is ignored and 4 stays, while true
    // reads as 1 and 2.9 as 2.
    fixture.providers[1]->setPriority(4);
    fixture.scheduler->loadPriorities();
    EXPECT_EQ(fixture.scheduler->currentPriorities(), (Priorities{{"AdMob", 1}, {"AdColony", 4}, {"MoPub", 2}}))
        << "numbers only; a text leaves the priority";
}

TEST(SWAdSchedulerTest, TheListIsFetchedStoredAndApplied) {
    // The loader answers with a list that parses to 0, 1 and 5 for the three names.
    Fixture fixture({"AdMob", "AdColony", "MoPub"}, std::string("AdMob:0\nMoPub:5\nUnknown:7\nAdColony\n"));
    int completions = 0;
    fixture.scheduler->fetchPrioritiesWithCompletion([&] { ++completions; });
    // The fetch runs on another queue and the completion arrives through the main run loop, so the
    // loop runs until it is seen.
    ASSERT_TRUE(SWTest::runMainRunLoopUntil([&] { return completions > 0; }));
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(fixture.requestedURLs(), (std::vector<std::string>{"https://www.fernhollow.io/sweepora/txt/ad_priority.txt"}));
    // The parsed map is stored under kSWAdPriorityDefaultsKey as well as applied.
    EXPECT_EQ(fixture.defaults.dictionaryForKey(kSWAdPriorityDefaultsKey),
              (PlistValue::Dictionary{{"AdMob", 0}, {"AdColony", 1}, {"MoPub", 5}}));
    EXPECT_EQ(fixture.scheduler->currentPriorities(), (Priorities{{"AdMob", 0}, {"AdColony", 1}, {"MoPub", 5}}));
    // MoPub comes first five times in six, AdMob never.
    std::map<std::string, int> counts;
    // Only the second and third names can be drawn, and the third leads with weight 5 of 6, about
    // 10000 of 12000 draws.
    for (int i = 0; i < 12000; ++i) ++counts[fixture.orderText()];
    EXPECT_EQ(counts.size(), 2u);
    EXPECT_NEAR(counts["MoP AdC "], 10000, 300);

    // A new scheduler over the same defaults starts from what was stored.
    fixture.setPriorities({1, 1, 1});
    // The providers were reset to 1 first, so getting back 0, 1 and 5 shows that the new scheduler
    // loads the stored map at construction and overrides them.
    fixture.makeScheduler();
    EXPECT_EQ(fixture.scheduler->currentPriorities(), (Priorities{{"AdMob", 0}, {"AdColony", 1}, {"MoPub", 5}}));
}

TEST(SWAdSchedulerTest, AFailedFetchChangesNothing) {
    Fixture fixture;
    // Stored before the scheduler is rebuilt, because stored priorities are read when a scheduler
    // is made; the names it leaves out keep 1.
    fixture.defaults.setObject(PlistValue::Dictionary{{"AdMob", 3}}, kSWAdPriorityDefaultsKey);
    fixture.makeScheduler(std::nullopt);
    bool completed = false;
    fixture.scheduler->fetchPrioritiesWithCompletion([&] { completed = true; });
    // Waits on the request rather than the completion: a failed fetch never calls the completion,
    // which the half-second wait below confirms.
    ASSERT_TRUE(SWTest::runMainRunLoopUntil([&] { return fixture.requestedURLs().size() == 1; }));
    EXPECT_FALSE(SWTest::runMainRunLoopUntil([&] { return completed; }, 0.5));
    EXPECT_EQ(fixture.defaults.dictionaryForKey(kSWAdPriorityDefaultsKey), (PlistValue::Dictionary{{"AdMob", 3}}));
    EXPECT_EQ(fixture.scheduler->currentPriorities(), (Priorities{{"AdMob", 3}, {"AdColony", 1}, {"MoPub", 1}}));
}

// With no providers the completion still runs, and a list naming a provider stores an empty
// dictionary, since only known names are kept.
TEST(SWAdSchedulerTest, AnEmptyProviderListGivesEmptyOrdersAndStoresNothing) {
    Fixture fixture({}, std::string("AdMob:4\n"));
    EXPECT_TRUE(fixture.scheduler->scheduleProviders().empty());
    bool completed = false;
    fixture.scheduler->fetchPrioritiesWithCompletion([&] { completed = true; });
    ASSERT_TRUE(SWTest::runMainRunLoopUntil([&] { return completed; }));
    EXPECT_EQ(fixture.defaults.dictionaryForKey(kSWAdPriorityDefaultsKey), PlistValue::Dictionary{});
}

// ---- the provider wrapper

struct ProviderFixture {
    std::shared_ptr<FakeAdNetwork> network = std::make_shared<FakeAdNetwork>("AdMob");
    std::shared_ptr<SWAdProvider> provider = std::make_shared<SWAdProvider>(network, 1);
    std::vector<std::string> answers;
    // Each completion records its tag with :view or :nil (:ad or :nil for interstitials), so tests
    // compare which requests were answered and in what order.
    SWAdNetwork::BannerCompletion banner(const std::string& tag) {
        return [this, tag](std::shared_ptr<UIView> view) { answers.push_back(tag + (view ? ":view" : ":nil")); };
    }
    SWAdNetwork::InterstitialCompletion interstitial(const std::string& tag) {
        return [this, tag](std::shared_ptr<SWAdInterstitial> ad) { answers.push_back(tag + (ad ? ":ad" : ":nil")); };
    }
};

// Requests made before the client is ready start one configuration and wait. A second banner
// request replaces the first, which gets no answer, while the interstitial waits beside it.
TEST(SWAdProviderTest, ARequestWhileConfiguringWaitsAndIsReplayed) {
    ProviderFixture f;
    EXPECT_EQ(f.provider->configStatus(), SWAdProviderStatus::NotConfigured);
    f.provider->requestBannerWithController(nullptr, f.banner("older"));
    f.provider->requestBannerWithController(nullptr, f.banner("newer"));
    f.provider->requestInterstitialWithCompletion(f.interstitial("interstitial"));
    EXPECT_EQ(f.provider->configStatus(), SWAdProviderStatus::Configuring);
    EXPECT_EQ(f.network->configureCalls, 1);
    EXPECT_EQ(f.network->bannerRequests, 0) << "nothing reaches the client before it is ready";
    ASSERT_TRUE(f.network->pendingConfigure);
    // Calls the fake's saved configure callback by hand with success; the provider changes its
    // status only after the main queue runs.
    f.network->pendingConfigure(true);
    EXPECT_EQ(f.provider->configStatus(), SWAdProviderStatus::Configuring) << "the answer comes on the main queue";
    SWTest::pumpMainRunLoop();
    EXPECT_EQ(f.provider->configStatus(), SWAdProviderStatus::Ready);
    EXPECT_EQ(f.network->bannerRequests, 1) << "only the newer request is replayed";
    EXPECT_EQ(f.network->interstitialRequests, 1);
    // Answers the replayed requests through the fake's saved callbacks: a view for the banner,
    // nothing for the interstitial.
    f.network->pendingBanners.at(0)(std::make_shared<UIView>());
    f.network->pendingInterstitials.at(0)(nullptr);
    EXPECT_EQ(f.answers, (std::vector<std::string>{"newer:view", "interstitial:nil"}));
    // Ready: straight to the client.
    f.network->bannerAnswer = [] { return std::make_shared<UIView>(); };
    // A ready client gets the request straight away and the fake answers synchronously, so the
    // answer is recorded without another configuration.
    f.provider->requestBannerWithController(nullptr, f.banner("later"));
    EXPECT_EQ(f.answers.back(), "later:view");
    EXPECT_EQ(f.network->configureCalls, 1);
}

// A configuration answering false gives nil to every waiting request once the main queue runs. The
// provider then stays Failed: later requests get nil at once, and configure() does not call the
// client again.
TEST(SWAdProviderTest, AFailedConfigurationAnswersNothingForGood) {
    ProviderFixture f;
    f.provider->requestBannerWithController(nullptr, f.banner("waiting"));
    f.provider->requestInterstitialWithCompletion(f.interstitial("waiting"));
    f.network->pendingConfigure(false);
    SWTest::pumpMainRunLoop();
    EXPECT_EQ(f.provider->configStatus(), SWAdProviderStatus::Failed);
    EXPECT_EQ(f.answers, (std::vector<std::string>{"waiting:nil", "waiting:nil"}));
    f.provider->requestBannerWithController(nullptr, f.banner("later"));
    f.provider->configure();
    EXPECT_EQ(f.answers.back(), "later:nil") << "at once";
    EXPECT_EQ(f.network->configureCalls, 1) << "never configured again";
    EXPECT_EQ(f.network->bannerRequests, 0);
}

TEST(SWAdProviderTest, AClientsExceptionBecomesNothing) {
    // Raised while configuring: the provider has failed, and the request that
    // started the configuration is answered at once.
    ProviderFixture f;
    // The fake throws inside configure; the provider fails synchronously, with no turn of the main
    // queue needed.
    f.network->raiseOnConfigure = true;
    f.provider->requestBannerWithController(nullptr, f.banner("first"));
    EXPECT_EQ(f.provider->configStatus(), SWAdProviderStatus::Failed);
    EXPECT_EQ(f.answers, (std::vector<std::string>{"first:nil"}));
    bool answered = false, ready = true;
    // On a failed provider the completion runs at once with false.
    f.provider->configureWithCompletion([&](bool value) {
        answered = true;
        ready = value;
    });
    EXPECT_TRUE(answered);
    EXPECT_FALSE(ready);

    // Raised while requesting from a ready client.
    ProviderFixture g;
    // A second fixture is needed because the first provider is Failed for good.
    g.network->answerConfigureAtOnce = true;
    g.provider->configure();
    SWTest::pumpMainRunLoop();
    ASSERT_EQ(g.provider->configStatus(), SWAdProviderStatus::Ready);
    // From here the client throws on every request; each one is answered with nil while the status
    // stays Ready.
    g.network->raiseOnRequest = true;
    g.provider->requestBannerWithController(nullptr, g.banner("banner"));
    g.provider->requestInterstitialWithCompletion(g.interstitial("interstitial"));
    EXPECT_EQ(g.answers, (std::vector<std::string>{"banner:nil", "interstitial:nil"}));
    EXPECT_EQ(g.provider->configStatus(), SWAdProviderStatus::Ready) << "a request's exception fails only the request";
}

}  // namespace

/*
 * Tests an observer centre that calls blocks by notification name and sender. A registration lives
 * as long as the NSObserverToken returned for it: moving the token keeps it, and destroying,
 * resetting or overwriting the token ends it. Observers run in registration order. A null sender
 * or an empty name matches any sender or any name. Blocks may post, register and unregister while
 * they run. Posts from several threads may overlap registrations made and dropped on another
 * thread, and each post must still reach a steady observer exactly once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include "Foundation/NSNotificationCenter.h"

namespace {

// Only a Sender's address serves as a notification's sender. id is never read.
struct Sender {
    int id = 0;
};

TEST(NSNotificationCenter, DeliversByNameAndSenderInRegistrationOrder) {
    NSNotificationCenter center;
    Sender a, b;
    std::vector<std::string> calls;
    // Each token is kept in a local, so all three registrations last the whole test.
    auto any = center.addObserverForName("Ping", nullptr, [&](const NSNotification&) { calls.push_back("any"); });
    auto fromA = center.addObserverForName("Ping", &a, [&](const NSNotification&) { calls.push_back("fromA"); });
    auto all = center.addObserverForName("", nullptr, [&](const NSNotification& n) { calls.push_back("all:" + n.name()); });

    // From a, both the any-sender and the a-only observers run, then the catch-all. From b, the
    // a-only observer is skipped.
    center.postNotificationName("Ping", &a);
    EXPECT_EQ(calls, (std::vector<std::string>{"any", "fromA", "all:Ping"}));
    calls.clear();
    center.postNotificationName("Ping", &b);
    EXPECT_EQ(calls, (std::vector<std::string>{"any", "all:Ping"}));
    calls.clear();
    center.postNotificationName("Pong");
    EXPECT_EQ(calls, (std::vector<std::string>{"all:Pong"}));
}

TEST(NSNotificationCenter, HandsTheObjectBackOnlyAsItsOwnType) {
    NSNotificationCenter center;
    Sender sender{7};
    const Sender* seen = nullptr;
    // wrong starts non-null, so the expectation below shows objectAs<int> actively returned
    // nullptr. It is never dereferenced.
    int* wrong = reinterpret_cast<int*>(1);
    PlistValue::Dictionary info;
    auto token = center.addObserverForName("Ping", nullptr, [&](const NSNotification& n) {
        seen = n.objectAs<Sender>();
        wrong = n.objectAs<int>();
        info = n.userInfo();
    });
    center.postNotificationName("Ping", &sender, {{"key", "value"}});
    EXPECT_EQ(seen, &sender);
    EXPECT_EQ(wrong, nullptr);
    EXPECT_EQ(info, (PlistValue::Dictionary{{"key", "value"}}));
    // Posting with no object makes objectAs<Sender> return nullptr again.
    center.postNotificationName("Ping");
    EXPECT_EQ(seen, nullptr);
}

TEST(NSNotificationCenter, TheTokenBoundsTheRegistration) {
    NSNotificationCenter center;
    int calls = 0;
    {
        auto token = center.addObserverForName("Ping", nullptr, [&](const NSNotification&) { ++calls; });
        // Moving transfers the registration. The moved-from token reports none, yet the post still
        // reaches the observer.
        NSObserverToken moved = std::move(token);
        EXPECT_FALSE(token.isRegistered());
        center.postNotificationName("Ping");
        EXPECT_EQ(calls, 1);
    }
    // moved went out of scope with the block, so this post reaches no one.
    center.postNotificationName("Ping");
    EXPECT_EQ(calls, 1);

    NSObserverToken token = center.addObserverForName("Ping", nullptr, [&](const NSNotification&) { ++calls; });
    token = center.addObserverForName("Ping", nullptr, [&](const NSNotification&) { calls += 10; });
    // calls was 1, so 11 means only the +10 observer ran: assigning a new token ended the old
    // registration.
    center.postNotificationName("Ping");
    EXPECT_EQ(calls, 11);  // the replaced registration is gone
    token.reset();
    center.postNotificationName("Ping");
    EXPECT_EQ(calls, 11);
}

TEST(NSNotificationCenter, ObserversMayPostRegisterAndUnregisterFromTheirBlock) {
    // Would deadlock if the centre called observers under its lock.
    NSNotificationCenter center;
    std::vector<std::string> calls;
    NSObserverToken late;
    std::optional<NSObserverToken> self;
    // Each post calls the observers in the order self, killer, victim. In the first post, self's
    // block unregisters itself, registers late and posts Second, giving "second". Killer then
    // drops victim before its turn. The second post finds only killer, which does nothing, so
    // calls stays at first then second.
    self = center.addObserverForName("First", nullptr, [&](const NSNotification&) {
        calls.push_back("first");
        self.reset();  // drops its own registration while running
        late = center.addObserverForName("Second", nullptr, [&](const NSNotification&) { calls.push_back("second"); });
        center.postNotificationName("Second");
    });
    // Unregistered by an earlier observer of the same post: not called.
    std::optional<NSObserverToken> victim;
    auto killer = center.addObserverForName("First", nullptr, [&](const NSNotification&) { victim.reset(); });
    victim = center.addObserverForName("First", nullptr, [&](const NSNotification&) { calls.push_back("victim"); });

    center.postNotificationName("First");
    center.postNotificationName("First");
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
}

TEST(NSNotificationCenter, ATokenMayOutliveItsCentre) {
    NSObserverToken token;
    {
        NSNotificationCenter center;
        token = center.addObserverForName("Ping", nullptr, [](const NSNotification&) {});
    }
    // After the centre is destroyed the token still reports a registration, and reset clears it
    // without the centre.
    EXPECT_TRUE(token.isRegistered());
    token.reset();
    EXPECT_FALSE(token.isRegistered());
}

// Four posters send 2000 posts each, 8000 in all, so the steady observer must count every post
// exactly once.
TEST(NSNotificationCenter, PostsFromManyThreadsWhileObserversComeAndGo) {
    NSNotificationCenter center;
    std::atomic<int> steady{0};
    auto token = center.addObserverForName("Ping", nullptr, [&](const NSNotification&) { ++steady; });
    std::atomic<bool> stop{false};
    std::thread churn([&] {
        while (!stop) {
            // passing is destroyed at the end of each pass, so one registration is made and
            // dropped per iteration while posts run.
            auto passing = center.addObserverForName("Ping", nullptr, [](const NSNotification&) {});
        }
    });
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t) {
        posters.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) center.postNotificationName("Ping");
        });
    }
    for (auto& poster : posters) poster.join();
    stop = true;
    churn.join();
    EXPECT_EQ(steady, 8000);
}

}  // namespace

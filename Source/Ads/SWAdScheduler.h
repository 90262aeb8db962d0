#pragma once
// The order in which the ad services are asked: drawn afresh for every ad
// request, at random without replacement, each provider's chance of coming
// next being its priority over the sum of those still in the draw; a
// provider of priority 0 is never asked. The priorities start at what the
// providers were made with, are kept in the defaults under "adPriority"
// (a dictionary from name to number) and are replaced by the list the
// scheduler fetches from the maker's server once per process.
//
// Priorities outside the list's format are brought into it wherever they
// come from (the list, the stored dictionary): below 0 reads as 0, above
// kSWAdPriorityMaximum as the maximum, and the draw sums them in 64 bits, so
// it can neither wrap nor favour anyone by accident.
//
// Main thread, except the fetch's load, parse and store, which run on the
// low-priority global queue.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Ads/SWAdProvider.h"
#include "Ads/SWUniformRandom.h"

class NSUserDefaults;

inline constexpr const char* kSWAdPriorityDefaultsKey = "adPriority";
inline constexpr uint64_t kSWAdPriorityMaximum = 1'000'000;

class SWAdScheduler : public std::enable_shared_from_this<SWAdScheduler> {
public:
    using Priorities = std::map<std::string, uint64_t>;
    // Loads a text from an address; nullopt when it cannot.
    using TextLoader = std::function<std::optional<std::string>(const std::string& URL)>;

    // Copies the list, then loads the stored priorities. The defaults, the
    // random source and the loader are the process's unless given (the
    // defaults must outlive the scheduler).
    explicit SWAdScheduler(std::vector<std::shared_ptr<SWAdProvider>> providers);
    SWAdScheduler(std::vector<std::shared_ptr<SWAdProvider>> providers, NSUserDefaults& defaults,
                  std::shared_ptr<SWUniformRandom> random, TextLoader loader);

    const std::vector<std::shared_ptr<SWAdProvider>>& providers() const { return providers_; }

    // A new order, each provider in it already told to configure.
    std::vector<std::shared_ptr<SWAdProvider>> scheduleProviders();

    // Fetches the priority list, stores and applies it; the completion runs
    // on the main queue after a successful fetch only.
    void fetchPrioritiesWithCompletion(std::function<void()> completion);

    // Each provider's name with its priority.
    Priorities currentPriorities() const;
    // The current priorities with the list's merged in.
    Priorities parsePrioritiesFromString(const std::string& list) const;
    static Priorities parsePriorities(const std::string& list, Priorities current);
    // Applies the stored dictionary, when there is one.
    void loadPriorities();

    // The priority a number of the list or the store stands for.
    static uint64_t clampedPriority(int64_t value);

    // The process's loader: HTTPS through the platform's loader, ASCII text
    // from a successful answer only.
    static std::optional<std::string> loadASCIIText(const std::string& URL);

private:
    std::vector<std::shared_ptr<SWAdProvider>> providers_;
    NSUserDefaults& defaults_;
    std::shared_ptr<SWUniformRandom> random_;
    TextLoader loader_;
};

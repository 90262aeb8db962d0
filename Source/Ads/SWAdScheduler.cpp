/*
 * Keeps the providers' priorities and turns them into a random order for each request. The
 * constructor starts the priorities from the defaults through loadPriorities.
 * fetchPrioritiesWithCompletion downloads a list of name:number lines off the main thread, merges
 * it over the current values and writes the result to the defaults. Back on the main thread it
 * reloads from the defaults, so providers only ever change there. scheduleProviders draws without
 * replacement, weighted by priority, and configures each provider it keeps.
 */
#include "Ads/SWAdScheduler.h"

#include <utility>

#include "Categories/NSURLRequest+Additions.h"
#include "Dispatch/Dispatch.h"
#include "Foundation/NSUserDefaults.h"
#include "Foundation/SWURLLoader.h"
#include "Services/SWMakerWebServer.h"

namespace {

// The list is a few short lines; the fetch waits no longer than this.
constexpr double kFetchTimeout = 30;

// The newline characters of ASCII: line feed, line and form feed, carriage
// return.
bool isNewline(char c) { return c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The platform's reading of a decimal integer: white space skipped, an
// optional sign, the digits up to the first other character; no digits read
// 0. Saturates instead of wrapping.
int64_t integerValue(std::string_view text) {
    // For example " -12x" skips the space, reads the minus sign, stops at x and gives -12; "abc"
    // gives 0.
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    uint64_t magnitude = 0;
    // One more for a negative value, since the magnitude of INT64_MIN is INT64_MAX + 1.
    const uint64_t limit = static_cast<uint64_t>(INT64_MAX) + (negative ? 1 : 0);
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + static_cast<uint64_t>(text[i] - '0');
        if (magnitude > limit) {
            magnitude = limit;
            // The rest can only make it larger.
            break;
        }
    }
    // A magnitude of INT64_MAX + 1 has no positive int64_t to negate, so it maps straight to
    // INT64_MIN.
    if (negative) return magnitude > static_cast<uint64_t>(INT64_MAX) ? INT64_MIN : -static_cast<int64_t>(magnitude);
    return static_cast<int64_t>(magnitude);
}

}  // namespace

SWAdScheduler::SWAdScheduler(std::vector<std::shared_ptr<SWAdProvider>> providers)
    : SWAdScheduler(std::move(providers), NSUserDefaults::standardUserDefaults(), SWUniformRandom::platform(),
                    loadASCIIText) {}

SWAdScheduler::SWAdScheduler(std::vector<std::shared_ptr<SWAdProvider>> providers, NSUserDefaults& defaults,
                             std::shared_ptr<SWUniformRandom> random, TextLoader loader)
    : providers_(std::move(providers)), defaults_(defaults), random_(std::move(random)), loader_(std::move(loader)) {
    loadPriorities();
}

// Negatives become 0, which keeps the provider out of every order; anything above
// kSWAdPriorityMaximum is cut down to it.
uint64_t SWAdScheduler::clampedPriority(int64_t value) {
    if (value < 0) return 0;
    return static_cast<uint64_t>(value) > kSWAdPriorityMaximum ? kSWAdPriorityMaximum : static_cast<uint64_t>(value);
}

std::vector<std::shared_ptr<SWAdProvider>> SWAdScheduler::scheduleProviders() {
    // A copy to draw from without replacement, so each provider appears at most once per order.
    std::vector<std::shared_ptr<SWAdProvider>> working = providers_;
    std::vector<std::shared_ptr<SWAdProvider>> order;
    while (!working.empty()) {
        // Each priority is at most kSWAdPriorityMaximum, so the sum of any
        // number of providers this build can have stays far inside 64 bits.
        uint64_t sum = 0;
        for (const auto& provider : working) sum += std::min(provider->priority(), kSWAdPriorityMaximum);
        // With priorities 3, 1, 0 and r = 3, the first is passed over (3 > 3 fails, r drops to 0)
        // and the second is taken (1 > 0).
        uint64_t r = random_->uniform(sum);
        // When no priority exceeds r, as with a sum of 0, the first remaining provider is taken;
        // one provider is removed per pass either way, so the loop ends.
        size_t chosen = 0;
        for (size_t i = 0; i < working.size(); ++i) {
            uint64_t priority = std::min(working[i]->priority(), kSWAdPriorityMaximum);
            if (priority > r) {
                chosen = i;
                break;
            }
            r -= priority;
        }
        auto provider = working[chosen];
        working.erase(working.begin() + static_cast<std::ptrdiff_t>(chosen));
        // Zero-priority providers are drawn but left out of the order and never configured.
        if (provider->priority() != 0) {
            // configure does nothing after its first call, so this only starts clients that have
            // not been started yet.
            provider->configure();
            order.push_back(std::move(provider));
        }
    }
    return order;
}

SWAdScheduler::Priorities SWAdScheduler::currentPriorities() const {
    Priorities priorities;
    // Keyed by name; providers that share a name end up with the last one's priority.
    for (const auto& provider : providers_) priorities[provider->name()] = provider->priority();
    return priorities;
}

SWAdScheduler::Priorities SWAdScheduler::parsePrioritiesFromString(const std::string& list) const {
    return parsePriorities(list, currentPriorities());
}

SWAdScheduler::Priorities SWAdScheduler::parsePriorities(const std::string& list, Priorities current) {
    size_t start = 0;
    // The <= reads a final line that has no newline; a trailing newline leaves one empty line,
    // which has no colon and is skipped.
    while (start <= list.size()) {
        size_t end = start;
        while (end < list.size() && !isNewline(list[end])) ++end;
        std::string_view line(list.data() + start, end - start);
        size_t colon = line.find(':');
        if (colon != std::string_view::npos) {
            // The name counts exactly, spaces and case included; only the
            // build's providers are taken, and a later line wins.
            auto entry = current.find(std::string(line.substr(0, colon)));
            if (entry != current.end()) {
                std::string_view rest = line.substr(colon + 1);
                // Only the text up to a second colon is read: for "X: 7:9" the value is " 7",
                // giving 7; an unreadable value gives 0 and takes the provider out.
                entry->second = clampedPriority(integerValue(rest.substr(0, rest.find(':'))));
            }
        }
        start = end + 1;
    }
    return current;
}

void SWAdScheduler::loadPriorities() {
    // Without a stored dictionary the providers keep the priorities they were made with.
    auto stored = defaults_.dictionaryForKey(kSWAdPriorityDefaultsKey);
    if (!stored) return;
    for (const auto& provider : providers_) {
        auto entry = stored->find(provider->name());
        // A name that is missing, or that maps to something other than a number, keeps its current
        // priority.
        if (entry == stored->end() || !entry->second.isNumber()) continue;
        const PlistValue& value = entry->second;
        // Booleans count as 1 or 0. Reals beyond about ±9.2e18 go to the int64_t ends instead of
        // being converted, and a NaN fails both comparisons and lands at INT64_MIN, which clamps
        // to 0.
        int64_t number = value.isInteger() ? value.integerValue()
                         : value.isBoolean() ? (value.booleanValue() ? 1 : 0)
                         : value.realValue() >= 9.2e18 ? INT64_MAX
                         : value.realValue() > -9.2e18  ? static_cast<int64_t>(value.realValue())
                                                        : INT64_MIN;
        provider->setPriority(clampedPriority(number));
    }
}

void SWAdScheduler::fetchPrioritiesWithCompletion(std::function<void()> completion) {
    // The priorities are read here, on the main thread, so that the
    // background work never touches a provider.
    Priorities current = currentPriorities();
    // Weak, so the reload and the completion are skipped if the scheduler is gone by the time the
    // fetch ends.
    std::weak_ptr<SWAdScheduler> weak = weak_from_this();
    TextLoader loader = loader_;
    // The loader and the defaults are copied out, so the background block touches no member of the
    // scheduler.
    NSUserDefaults* defaults = &defaults_;
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_LOW, 0),
                   [weak, loader, defaults, current = std::move(current), completion = std::move(completion)] {
                       auto text = loader(SWMakerWebServerURL(kSWAdPriorityListPath));
                       // A failed fetch ends silently: nothing is stored and the completion is
                       // never called.
                       if (!text) return;
                       // Merged over the values read at the call, so names the list leaves out
                       // keep those values when written back.
                       Priorities merged = parsePriorities(*text, current);
                       PlistValue::Dictionary stored;
                       for (const auto& [name, priority] : merged) stored[name] = PlistValue(priority);
                       defaults->setObject(PlistValue(std::move(stored)), kSWAdPriorityDefaultsKey);
                       dispatch_async(dispatch_get_main_queue(), [weak, completion] {
                           auto self = weak.lock();
                           if (!self) return;
                           // Reading back from the defaults, rather than applying merged directly,
                           // applies to providers the same values that were stored.
                           self->loadPriorities();
                           if (completion) completion();
                       });
                   });
}

std::optional<std::string> SWAdScheduler::loadASCIIText(const std::string& URL) {
    NSURLRequest request = NSURLRequestAdditions::requestWithURLString(URL, std::nullopt, std::nullopt, kFetchTimeout);
    std::optional<NSError> error;
    auto response = SWURLLoader::load(request, &error);
    // Any load error, or a status outside 200-299, yields no text.
    if (!response || response->statusCode < 200 || response->statusCode > 299) return std::nullopt;
    // One byte above 0x7f rejects the whole body, so the parser only ever sees ASCII.
    for (unsigned char c : response->body) {
        if (c > 0x7f) return std::nullopt;
    }
    return std::move(response->body);
}

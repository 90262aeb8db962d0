#pragma once
// The ad services' clients, simulated. A device image has no network, and
// the services' own client libraries are not part of this platform, so each
// service ("AdMob", "AdColony", "MoPub") gets one offline client behind the
// few operations the adapters use: start, load a banner view of a size,
// load and present an interstitial. Nothing goes to a network. Every view
// they deliver is a plainly labelled placeholder ("AdMob (simulated)").
//
// What a client does is a fact of the device image: the record at
// kSWSimulatedAdClientsPlistPath (make-device --ad-clients, --ad-client)
// holds one dictionary per service (SWSimulatedAdBehaviour::fromRecord).
// A service the record does not name, or a device without a record, fills.
//
// Reports arrive on the main queue, after the behaviour's delay on the
// run loop's clock; a client that is silent never reports. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSError.h"
#include "Foundation/PropertyList.h"
#include "CoreGraphics/CGGeometry.h"

class UIView;
class UIViewController;

inline constexpr const char* kSWSimulatedAdClientsPlistPath = "/private/var/db/SimulatedAdClients.plist";
inline constexpr const char* kSWSimulatedAdErrorDomain = "SWSimulatedAdErrorDomain";

struct SWSimulatedAdBehaviour {
    enum class Start { Ready, Raise, Silent };         // reports started; raises NSException; never reports
    enum class Load { Fill, Fail, Silent };            // loads; reports a failure; never reports
    enum class Interstitial { Fill, Fail, Expired, Silent };  // Expired: loads, then has expired when shown

    Start start = Start::Ready;
    Load banner = Load::Fill;
    Interstitial interstitial = Interstitial::Fill;
    double delay = 0;  // seconds before each report, on the run loop's clock (0 to 60)

    // The record's dictionary for one service: "Start" ("ready", "raise",
    // "silent"), "Banner" ("fill", "fail", "silent"), "Interstitial"
    // ("fill", "fail", "expired", "silent"), "Delay" (seconds). Missing or
    // unknown values keep the defaults above; a delay outside 0..60 is 0.
    static SWSimulatedAdBehaviour fromRecord(const PlistValue& record);
    PlistValue record() const;

    // The behaviour of a service on this device (the test override first).
    static SWSimulatedAdBehaviour forService(const std::string& service);
    // Lets host tests set a service's behaviour; nullopt reads the device again.
    static void setForTesting(const std::string& service, std::optional<SWSimulatedAdBehaviour> behaviour);
};

// A request as the services take them: test devices, when the request names
// any (an empty list says "no test devices"; nullopt leaves the client's
// own configuration).
struct SWSimulatedAdRequest {
    std::optional<std::vector<std::string>> testDeviceIdentifiers;
};

// What a client is started with; each service's client takes the parts it
// knows and keeps the whole for tests to read.
struct SWSimulatedAdStartConfiguration {
    std::string applicationIdentifier;            // the account's application, or its first ad unit
    std::vector<std::string> zoneIdentifiers;     // AdColony: banner zone, then interstitial zone
    std::optional<bool> gdprRequired;             // whether the consent rules apply, when told
    std::optional<std::string> gdprConsentString;
    bool legitimateInterestAllowed = false;
};

class SWSimulatedBannerView;
class SWSimulatedInterstitial;

// Told of a banner's load. Not owned by the view: its owner clears it
// before going away.
class SWSimulatedBannerViewDelegate {
public:
    virtual ~SWSimulatedBannerViewDelegate() = default;
    virtual void bannerViewDidReceiveAd(SWSimulatedBannerView& view) = 0;
    virtual void bannerViewDidFailToReceiveAd(SWSimulatedBannerView& view, const NSError& error) = 0;
};

// Told of an interstitial's load and its life on screen. Not owned.
class SWSimulatedInterstitialDelegate {
public:
    virtual ~SWSimulatedInterstitialDelegate() = default;
    virtual void interstitialDidReceiveAd(SWSimulatedInterstitial& interstitial) = 0;
    virtual void interstitialDidFailToReceiveAd(SWSimulatedInterstitial& interstitial, const NSError& error) = 0;
    virtual void interstitialDidFailToPresent(SWSimulatedInterstitial& interstitial, const NSError& error) {}
    virtual void interstitialDidDismiss(SWSimulatedInterstitial& interstitial) = 0;
};

class SWSimulatedAdClient {
public:
    // The one client of a service for the process.
    static SWSimulatedAdClient& shared(const std::string& service);

    const std::string& service() const { return service_; }
    // "AdMob (simulated)": the text every placeholder of the service shows.
    std::string placeholderTitle() const { return service_ + " (simulated)"; }

    // Starts the client: reports started through the handler (Ready),
    // raises NSException at once (Raise) or never answers (Silent).
    void start(SWSimulatedAdStartConfiguration configuration, std::function<void()> completionHandler);
    bool isStarted() const { return started_; }
    // The configuration of the last start, when there was one.
    const std::optional<SWSimulatedAdStartConfiguration>& startConfiguration() const { return configuration_; }

    // The client's global request configuration.
    const std::vector<std::string>& testDeviceIdentifiers() const { return testDevices_; }
    void setTestDeviceIdentifiers(std::vector<std::string> identifiers) { testDevices_ = std::move(identifiers); }

    // What the client has been asked, for tests: the requests of every
    // banner and interstitial load, in order.
    const std::vector<SWSimulatedAdRequest>& loadedRequests() const { return requests_; }
    void resetForTesting();

    // A banner view of the size; load it with SWSimulatedBannerView::loadRequest.
    std::shared_ptr<SWSimulatedBannerView> makeBannerView(CGSize size, std::string adUnitIdentifier);
    // An interstitial; load it with SWSimulatedInterstitial::loadRequest.
    std::shared_ptr<SWSimulatedInterstitial> makeInterstitial(std::string adUnitIdentifier);

private:
    friend class SWSimulatedBannerView;
    friend class SWSimulatedInterstitial;
    explicit SWSimulatedAdClient(std::string service) : service_(std::move(service)) {}

    // Runs the report on the main queue after the behaviour's delay.
    void report(double delay, std::function<void()> block) const;

    std::string service_;
    bool started_ = false;
    std::optional<SWSimulatedAdStartConfiguration> configuration_;
    std::vector<std::string> testDevices_;
    std::vector<SWSimulatedAdRequest> requests_;
};

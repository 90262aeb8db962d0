#pragma once
// The cellular provider of the SIM card in the device. Which card is in a
// device image is a fact of the image: the stand-in record at
// kSWCellularCarrierPlistPath, written by make-device (--carrier). Without
// a record (or with one that cannot be read, or is no dictionary) there is
// no SIM card and no provider.

#include <optional>
#include <string>

inline constexpr const char* kSWCellularCarrierPlistPath =
    "/private/var/wireless/Library/Preferences/CellularCarrier.plist";
// Its keys, each a string.
inline constexpr const char* kSWCellularCarrierNameKey = "CarrierName";
inline constexpr const char* kSWCellularCarrierMobileCountryCodeKey = "MobileCountryCode";  // "262"
inline constexpr const char* kSWCellularCarrierMobileNetworkCodeKey = "MobileNetworkCode";  // "01"
inline constexpr const char* kSWCellularCarrierISOCountryCodeKey = "ISOCountryCode";        // "de"

// The provider's codes as the card gives them; each may be missing.
struct CTCarrier {
    std::optional<std::string> carrierName;
    std::optional<std::string> mobileCountryCode;
    std::optional<std::string> mobileNetworkCode;
    std::optional<std::string> isoCountryCode;
};

class CTTelephonyNetworkInfo {
public:
    // The subscriber's provider, read from the device when asked; nullopt
    // without a SIM card.
    std::optional<CTCarrier> subscriberCellularProvider() const;

    // Lets host tests pretend the device holds this card (the inner nullopt:
    // no card); resetting goes back to reading the device.
    static void setProviderForTesting(std::optional<std::optional<CTCarrier>> carrier);
};

/*
 * Static functions hand out fixed identifier strings, and the class holds no state and cannot be
 * instantiated. Each call builds a new std::string, so a caller may store or change it without
 * affecting any other caller.
 */
#pragma once
// The bundle identifiers of the applications the cleaner treats by name.

#include <optional>
#include <string>

class SWAppId {
public:
    // Deleted so that the class serves only as a home for its static functions.
    SWAppId() = delete;

    // All of these begin with "com.apple", so SWAppList's filter that drops Apple applications
    // leaves every one of them out.
    static std::string AppStore() { return "com.apple.AppStore"; }
    static std::string Calculator() { return "com.apple.calculator"; }
    static std::string Health() { return "com.apple.Health"; }
    static std::string Mail() { return "com.apple.mobilemail"; }
    static std::string Maps() { return "com.apple.Maps"; }
    static std::string Messages() { return "com.apple.MobileSMS"; }
    static std::string News() { return "com.apple.news"; }
    static std::string Podcasts() { return "com.apple.podcasts"; }
    static std::string Preferences() { return "com.apple.Preferences"; }
    static std::string Safari() { return "com.apple.mobilesafari"; }
    static std::string Tips() { return "com.apple.tips"; }
    static std::string Weather() { return "com.apple.weather"; }
    // SWAppList looks identifiers up by exact, case-sensitive map keys, so the mixed case in these
    // strings must stay as written.
    static std::string Chrome() { return "com.google.chrome.ios"; }
    static std::string Facebook() { return "com.facebook.Facebook"; }
    static std::string FacebookMessenger() { return "com.facebook.Messenger"; }
    static std::string Google() { return "com.google.GoogleMobile"; }
    static std::string GoogleMaps() { return "com.google.Maps"; }
    static std::string Instagram() { return "com.burbn.instagram"; }
    static std::string Spotify() { return "com.spotify.client"; }
    static std::string Twitter() { return "com.atebits.Tweetie2"; }
    static std::string Cydia() { return "com.saurik.Cydia"; }
    static std::string Filza() { return "com.tigisoftware.Filza"; }
    static std::string iFile() { return "eu.heinelt.ifile"; }

    // The program's own identifier, from its bundle's Info.plist; nullopt
    // when the bundle does not name one.
    static std::optional<std::string> Sweepora();
};

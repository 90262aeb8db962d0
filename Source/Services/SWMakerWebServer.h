#pragma once
// The maker's web server: the one host the application fetches its texts
// from, always over HTTPS.

#include <string>

inline constexpr const char* kSWMakerWebHost = "www.fernhollow.io";

// The ad priority list (one "Name:priority" line per ad service).
inline constexpr const char* kSWAdPriorityListPath = "/sweepora/txt/ad_priority.txt";

// The HTTPS address of a path on the maker's server.
inline std::string SWMakerWebServerURL(const std::string& path) { return std::string("https://") + kSWMakerWebHost + path; }

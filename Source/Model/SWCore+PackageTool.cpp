#include "Model/SWCore+Steps.h"

// The package tool's listing as the dependencies step reads it.

namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n' || text[i] == '\r' || text[i] == '\v' || text[i] == '\f') {
            result.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return result;
}

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> result;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) result.push_back(line.substr(start, i - start));
    }
    return result;
}

}  // namespace

namespace SWCoreSteps {

std::vector<std::string> removedPackagesInListing(const std::string& listing) {
    std::vector<std::string> packages;
    for (const auto& line : lines(listing)) {
        if (line.rfind("rc", 0) != 0) continue;
        auto parts = fields(line);
        // A package name never begins with "-"; such a field would reach
        // the package tool as an option of its own.
        if (parts.size() < 2 || parts[1].front() == '-') continue;
        packages.push_back(parts[1]);
    }
    return packages;
}

}  // namespace SWCoreSteps

#pragma once
// The device's package database: the status file with one record per
// package (installed, half-installed, with only configuration files left,
// not installed; with pre-dependencies, dependencies, alternatives and
// version constraints), each package's list of files in
// "/var/lib/dpkg/info", the files those lists name, and diversions. The
// real package tools read it inside the sandbox.

#include <cstddef>
#include <string>
#include <vector>

class DeviceImage;

struct DevicePackageSpec {
    std::string identifier;
    std::string status = "install ok installed";
    std::string version = "1.0";
    // The device's own; packages with only configuration files left are
    // recorded as architecture-independent, so that the package tool lists
    // them by their bare names on any host.
    std::string architecture = "iphoneos-arm";
    std::string section = "Tweaks";
    std::string name;  // the "Name" field; none when empty
    std::string icon;  // the "Icon" field; none when empty
    std::string preDepends;
    std::string depends;
    std::string description = "a package";
    // Files the package installed: made (unless something is there) and
    // listed, with the folders above them, as the package manager lists them.
    std::vector<std::string> files;
    // Items listed but not made here (an application's bundle, made by the
    // application installer).
    std::vector<std::string> listedOnly;
};

struct DeviceDiversion {
    std::string path;
    std::string divertedTo;
    std::string package;
};

class DevicePackages {
public:
    explicit DevicePackages(const DeviceImage& image) : image_(image) {}

    // Empties the status and diversions files.
    bool reset(std::string& error) const;
    // Appends the packages' records to the status file and writes their
    // lists and files. A package that is not installed has no list; one with
    // only configuration files left has its list and a removal script.
    bool install(const std::vector<DevicePackageSpec>& specs, std::string& error) const;
    // Appends to the diversions file.
    bool addDiversions(const std::vector<DeviceDiversion>& diversions, std::string& error) const;

    // The lines of a package's list: "/.", then every folder above each
    // file (once, in order), then the file.
    static std::vector<std::string> listLines(const DevicePackageSpec& spec);
    // The status record of a package.
    static std::string statusRecord(const DevicePackageSpec& spec);

    // A realistic set: the code-injection platform and the settings loader,
    // add-ons (one disabled), preference bundles, an application, a launch
    // daemon, packages depending on one another in a cycle and through
    // alternatives, names with glob characters and ": ", one half-installed,
    // one not installed, two with only their configuration left; and a
    // diversion.
    static std::vector<DevicePackageSpec> defaultPackages();
    static std::vector<DeviceDiversion> defaultDiversions();
    // count packages for measurements, each with a few files and
    // dependencies on earlier ones.
    static std::vector<DevicePackageSpec> generatedPackages(size_t count);

private:
    const DeviceImage& image_;
};

// The package catalogue's reading of the package tools' output: the
// records of the package query ("dpkg-query -W"), the dependency fields in
// them, and the owners of files ("dpkg -S"). The graph built from any
// output can be walked (cycles included), and every package in it has a
// name; owners are whole paths with identifiers.
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "Model/Packages/SWPackageList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size == 0) return 0;
    std::string_view output(reinterpret_cast<const char*>(bytes + 1), size - 1);
    switch (bytes[0] % 3) {
        case 0: {
            auto packages = SWPackageList::packagesFromQueryOutput(output);
            for (const auto& [identifier, package] : packages) {
                SW_FUZZ_CHECK(package && !identifier.empty() && package->identifier() == identifier, identifier);
                (void)package->name();
                (void)package->localIconPath();
                (void)package->description();
                for (const auto& dependency : package->recursiveDependencies()) SW_FUZZ_CHECK(dependency != nullptr);
                for (const auto& dependant : package->recursiveDependants()) SW_FUZZ_CHECK(dependant != nullptr);
            }
            break;
        }
        case 1:
            // A field's value is one line of the query's output.
            output = output.substr(0, output.find('\n'));
            for (const auto& name : SWPackageList::dependencyNames(output)) {
                SW_FUZZ_CHECK(!name.empty());
                SW_FUZZ_CHECK(name.find_first_of(" \t\n,|") == std::string::npos, name);
            }
            break;
        default:
            for (const auto& [path, identifiers] : SWPackageList::ownersFromSearchOutput(output)) {
                SW_FUZZ_CHECK(!path.empty());
                SW_FUZZ_CHECK(path.find('\n') == std::string::npos, path);
                for (const auto& identifier : identifiers) SW_FUZZ_CHECK(!identifier.empty());
            }
    }
    return 0;
}

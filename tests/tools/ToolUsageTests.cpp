// The project's tools and scripts explain themselves: --help prints the usage
// and succeeds, a wrong option or value is named, and nothing is built or
// run on the way.

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

std::string source(const std::string& path) { return std::string(SW_SOURCE_ROOT) + "/" + path; }

struct Case {
    std::vector<std::string> argv;  // the first word is a path in the source tree, make-device or ui-gallery
    int status;
    std::vector<std::string> out;  // texts the standard output holds
    std::vector<std::string> err;  // texts the standard error holds
};

std::vector<std::string> command(const std::vector<std::string>& argv) {
    std::vector<std::string> full = argv;
    if (full[0] == "make-device")
        full[0] = SW_MAKE_DEVICE;
    else if (full[0] == "ui-gallery")
        full[0] = SW_UI_GALLERY;
    else
        full[0] = source(full[0]);
    return full;
}

TEST(ToolUsage, HelpAndWrongOptions) {
    SWTest::TemporaryDirectory dir;
    const std::string image = dir / "image";
    const Case cases[] = {
        {{"make-device", "--help"},
         0,
         {"usage: make-device", "iOS4_Sweepora: iOS 4.0 to 5.x", "iOS6_Sweepora: iOS 6.0 to 7.x", "iOS8_Sweepora: iOS 8.0 to 18.x"},
         {}},
        {{"make-device", "--bogus", image}, 2, {}, {"unknown option --bogus"}},
        {{"make-device", "--ios"}, 2, {}, {"--ios needs a value"}},
        {{"make-device", "--ios", "99.9", image}, 2, {}, {"iOS 99.9 is no version", "iOS4_Sweepora: iOS 4.0 to 5.x"}},
        {{"make-device", "--ios", "3.0", image}, 2, {}, {"iOS 3.0 is no version", "iOS6_Sweepora: iOS 6.0 to 7.x"}},
        {{"make-device", "--ios", "13", "--appearance", "grey", image}, 2, {}, {"--appearance takes light or dark"}},
        {{"make-device", "--addons", "-1", image}, 2, {}, {"--addons needs a whole number"}},
        {{"make-device", image, "second"}, 2, {}, {"one IMAGE only, not also second"}},
        {{"tools/device-run", "--help"}, 0, {"--app DIR", "--display"}, {}},
        {{"tools/device-run", "--bogus", image}, 2, {}, {"unknown option --bogus"}},
        {{"tools/device-run", "--uid", "abc", image, "--", "/bin/true"}, 2, {}, {"--uid must be a whole number"}},
        {{"tools/device-run", "--app"}, 2, {}, {"--app needs a folder"}},
        {{"tools/device-run", image, "/bin/true"}, 2, {}, {"expected -- after the image"}},
        {{"tools/device-run", image, "--"}, 2, {}, {"no command given"}},
        {{"tools/device-test", "--help"}, 0, {"--make-device PATH", "--device-option"}, {}},
        {{"tools/device-test", "--ios"}, 2, {}, {"--ios needs a version"}},
        {{"tools/device-test", "--bogus"}, 2, {}, {"unknown option --bogus"}},
        {{"scripts/touch-walkthrough", "--help"}, 0, {"scripts/touch-walkthrough BUILD IMAGE"}, {}},
        {{"scripts/touch-walkthrough"}, 2, {}, {"BUILD and IMAGE are needed"}},
        {{"scripts/fuzz", "--help"}, 0, {"scripts/fuzz [SECONDS] [TARGET...]"}, {}},
        {{"scripts/fuzz", "5", "no_such_target"}, 2, {}, {"no fuzz target no_such_target; there are: ", "property_list"}},
        {{"scripts/demo", "--help"}, 0, {"scripts/demo"}, {}},
        {{"scripts/test", "--help"}, 0, {"scripts/test --tsan"}, {}},
        {{"scripts/setup", "--bogus"}, 2, {}, {"unknown option --bogus"}},
        {{"scripts/demo", "--bogus"}, 2, {}, {"unknown option --bogus"}},
        {{"benchmarks/core-bench.sh", "--help"}, 0, {"benchmarks/core-bench.sh [FILES...]"}, {}},
        {{"benchmarks/core-bench.sh", "--threads", "many"}, 2, {}, {"--threads needs numbers"}},
        {{"benchmarks/clean-bench.sh", "--help"}, 0, {"benchmarks/clean-bench.sh [BULK...]"}, {}},
        {{"benchmarks/clean-bench.sh", "lots"}, 2, {}, {"BULK must be a whole number"}},
        {{"benchmarks/startup-bench.sh", "--help"}, 0, {"benchmarks/startup-bench.sh [RUNS]"}, {}},
        {{"benchmarks/startup-bench.sh", "--bogus"}, 2, {}, {"unknown option --bogus"}},
        {{"benchmarks/first-frame-bench.sh", "--help"}, 0, {"--instructions [LINES]"}, {}},
        {{"benchmarks/first-frame-bench.sh", "5", "6"}, 2, {}, {"one number at most"}},
        {{"benchmarks/touch-clean-bench.sh", "--help"}, 0, {"benchmarks/touch-clean-bench.sh [RUNS]"}, {}},
        {{"benchmarks/touch-clean-bench.sh", "-3"}, 2, {}, {"RUNS must be a whole number"}},
        {{"tools/artwork/tool-icons.py", "--help"}, 0, {"Usage: tools/artwork/tool-icons.py RESOURCES_FOLDER"}, {}},
        {{"tools/artwork/menu-icons.py", "--bogus"}, 2, {}, {"unknown option --bogus"}},
        {{"tools/artwork/settings-icons.py", image}, 2, {}, {"is not a folder"}},
        {{"tools/artwork/image-icon.py", "--help"}, 0, {"Usage: tools/artwork/image-icon.py RESOURCES_FOLDER"}, {}},
        {{"tools/artwork/image-icon.py", "a", "b"}, 2, {}, {"one folder is needed"}},
        {{"scripts/draw-artwork", "--bogus"}, 2, {}, {"unknown option --bogus"}},
        {{"scripts/draw-artwork", image}, 2, {}, {"is not a folder"}},
        {{"scripts/draw-tab-icons", "--bogus"}, 2, {}, {"unknown option --bogus"}},
        {{"ui-gallery", "--help"}, 0, {"usage: ui-gallery"}, {}},
        {{"ui-gallery", "--bogus", image}, 2, {}, {"unknown option --bogus"}},
        {{"ui-gallery", "--scale", "4", image}, 2, {}, {"--scale takes 1, 2 or 3"}},
        {{"ui-gallery", "--window", image}, 2, {}, {"--window writes no OUTDIR"}},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const auto& word : c.argv) line += word + " ";
        SCOPED_TRACE(line);
        auto result = SWTest::runProcess(command(c.argv), "", 30);
        EXPECT_EQ(result.status, c.status) << result.err;
        for (const auto& text : c.out) EXPECT_NE(result.out.find(text), std::string::npos) << result.out;
        for (const auto& text : c.err) EXPECT_NE(result.err.find(text), std::string::npos) << result.err;
        if (c.status != 0) {
            EXPECT_EQ(result.out, "");
        }
    }
    // Nothing was made on the way.
    EXPECT_FALSE(SWTest::runProcess({"/usr/bin/test", "-e", image}).status == 0);
}

// Every option a parser knows is in its usage.
TEST(ToolUsage, HelpNamesEveryOption) {
    struct Tool {
        const char* parser;             // the source that parses the options
        const char* pattern;            // how an option appears there
        std::vector<std::string> help;  // the command that prints the usage
    } tools[] = {
        {"tools/make-device/main.cpp", R"re(arg == "(--[a-z-]+)")re", {"make-device", "--help"}},
        {"tools/device-run", R"re(^ *(--[a-z-]+)(\|-[a-z])?\))re", {"tools/device-run", "--help"}},
        {"tools/device-test", R"re(^ *(--[a-z-]+)(\|-[a-z])?\))re", {"tools/device-test", "--help"}},
    };
    for (const auto& tool : tools) {
        SCOPED_TRACE(tool.parser);
        std::string text = SWTest::readFile(source(tool.parser));
        std::set<std::string> options;
        std::regex pattern(tool.pattern);
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            for (std::sregex_iterator it(line.begin(), line.end(), pattern), end; it != end; ++it)
                options.insert((*it)[1]);
        }
        EXPECT_GE(options.size(), 5u);
        auto help = SWTest::runProcess(command(tool.help));
        ASSERT_EQ(help.status, 0);
        for (const auto& option : options) {
            if (option == "--help") continue;
            EXPECT_NE(help.out.find(option + " "), std::string::npos) << option;
        }
    }
}

// A command from the application bundle without --app is refused before the
// sandbox starts, saying what is missing.
TEST(ToolUsage, DeviceRunWithoutTheBundle) {
    SWTest::TemporaryDirectory dir;
    auto made = SWTest::runProcess({SW_MAKE_DEVICE, "--ios", "13.0", dir / "image"});
    ASSERT_EQ(made.status, 0) << made.err;
    auto result = SWTest::runProcess(
        {source("tools/device-run"), dir / "image", "--", "/Applications/Sweepora.app/iOS8_Sweepora", "-printsettings"});
    EXPECT_EQ(result.status, 125);
    EXPECT_NE(result.err.find("only --app BUNDLE shows"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("bwrap"), std::string::npos) << result.err;
}

}  // namespace

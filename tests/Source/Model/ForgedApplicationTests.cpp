// The applications step stops an application before cleaning it, by the
// executable name its records give. Those records are the mobile user's to
// write (the installation cache below iOS 8, the bundle containers under the
// mobile user's home up to 9.1), so a forged application may name itself
// after a system daemon: the daemon must survive, while the application's
// real process, started from its bundle, is still stopped.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "DeviceApps.h"
#include "DeviceImage.h"
#include "Foundation/NSFoundationVersion.h"
#include "Model/SWApp.h"
#include "Model/SWAppList.h"
#include "Model/SWCore+Steps.h"
#include "Model/SWCore.h"
#include "NamedProcess.h"
#include "TestSupport.h"

namespace {

DeviceAppSpec userApp(const char* identifier, const char* name, const char* executable = "") {
    DeviceAppSpec spec;
    spec.identifier = identifier;
    spec.name = name;
    spec.executable = executable;
    return spec;
}

TEST(ForgedApplication, OnlyTheProgramInTheApplicationsOwnBundleIsStopped) {
    ASSERT_TRUE(SWTest::insideDevice());
    std::string error;
    const DeviceImage device("/");
    DeviceApps installer(device, SWSystemProductVersion().value_or(""));
    std::vector<DeviceInstalledApp> installed;
    // The forged one: a bundle of the mobile user's making (and, below iOS 8,
    // its record in the installation cache) whose executable is called like
    // a root daemon.
    ASSERT_TRUE(installer.install({userApp("com.example.real", "Real"),
                                   userApp("com.example.forged", "Forged", "lockdownd")},
                                  error, &installed))
        << error;
    ASSERT_EQ(installed.size(), 2u);
    const std::string realBundle = installed[0].bundlePath;
    const std::string forgedBundle = installed[1].bundlePath;
    ASSERT_EQ(chown(forgedBundle.c_str(), 501, 501), 0);

    auto list = std::make_shared<SWAppList>();
    auto forged = list->appWithIdentifier("com.example.forged");
    ASSERT_TRUE(forged) << "the forged application is in the catalogue";
    ASSERT_EQ(forged->executableFileName(), "lockdownd");

    SWTest::NamedProcess daemon("lockdownd", "/usr/local/libexec");
    SWTest::NamedProcess real("Real", realBundle);
    // The forged bundle's own program does run as the application it is.
    SWTest::NamedProcess forgedProgram("lockdownd", forgedBundle);
    ASSERT_TRUE(daemon.running());
    ASSERT_TRUE(real.running());

    SWCore core(list);
    core.setAnalyze(false);
    core.run([&] { SWCoreSteps::cleanApplications(core); }, nullptr);

    EXPECT_EQ(real.endingSignal(), SIGKILL) << "the application's own process must be stopped";
    EXPECT_EQ(forgedProgram.endingSignal(), SIGKILL);
    EXPECT_TRUE(daemon.running()) << "a root daemon named by the mobile user's records was stopped";
}

}  // namespace

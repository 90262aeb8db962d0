// Opening a run's log in the log viewer, in a window of 320 x 480 points:
// the viewer made and laid out on its preview (the file's first 4 KiB), and
// the whole file read as the viewer reads it (at most kMaximumTextBytes) and
// laid out. The logs: an ordinary run's (2,000 paths of some 100 bytes), one
// longer than the viewer reads (lines of 1 KiB), and any given with
// --log FILE (a device's log after a run, copied out). Runs on the host:
//   LogViewerBenchmark [--log FILE]... [benchmark options]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Controller/ViewController/SWTextViewController.h"
#include "Device/DeviceHardware.h"
#include "Foundation/NSFoundationVersion.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SWClock.h"
#include "Foundation/SWFileRead.h"
#include "UIKit/UIWindow.h"

namespace {

// The logs this program wrote, removed at its end.
std::vector<std::string> written;

std::string writeLog(const std::string& text) {
    char path[] = "/tmp/sweepora-log-viewer.XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return {};
    bool whole = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    written.push_back(path);
    return whole ? path : std::string();
}

std::string ordinaryLog() {
    std::string text;
    char line[160];
    for (int i = 0; i < 2000; ++i) {
        std::snprintf(line, sizeof line,
                      "/var/mobile/Containers/Data/Application/%08X-0000-4000-8000-%012d/Library/Caches/fsCachedData/%05d\n\n",
                      i * 2654435761u, i, i);
        text += line;
    }
    return text;
}

std::string longerThanShownLog() {
    std::string text;
    const std::string line = "/var/mobile/Library/Logs/" + std::string(1000, 'd') + "\n\n";
    while (text.size() < 2 * SWTextViewController::kMaximumTextBytes) text += line;
    return text;
}

struct Window {
    Window() {
        SWSetDeviceHardwareForTesting(SWDeviceHardwareInfo{"iPhone7,2", 375, 667, 2});
        SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_8_0);
        window->makeKeyAndVisible();
    }
    ~Window() { SWSetDeviceHardwareForTesting(std::nullopt); }

    std::shared_ptr<SWTextViewController> open(const std::string& path) {
        auto viewer = SWTextViewController::textViewControllerWithFilePath(path, true, "Log");
        if (!viewer) return nullptr;
        auto view = viewer->view();
        view->setFrame(window->bounds());
        window->addSubview(view);
        view->layoutIfNeeded();
        return viewer;
    }

    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
};

void BM_OpenOnPreview(benchmark::State& state, const std::string& path) {
    Window screen;
    for (auto _ : state) {
        auto viewer = screen.open(path);
        if (!viewer) {
            state.SkipWithError("the viewer cannot open the file");
            return;
        }
        viewer->view()->removeFromSuperview();
    }
}

void BM_LoadWholeFile(benchmark::State& state, const std::string& path) {
    Window screen;
    size_t shown = 0;
    for (auto _ : state) {
        auto viewer = screen.open(path);
        if (!viewer) {
            state.SkipWithError("the viewer cannot open the file");
            return;
        }
        viewer->loadWholeFile();
        while (!viewer->hasLoadedWholeFile())
            NSRunLoop::mainRunLoop().runMode(NSDefaultRunLoopMode, SWClock::current()->now() + 0.05);
        viewer->textView().layoutIfNeeded();
        shown = viewer->textView().text().size();
        viewer->view()->removeFromSuperview();
    }
    state.counters["shown_bytes"] = static_cast<double>(shown);
}

void add(const std::string& label, const std::string& path) {
    if (path.empty()) return;
    auto file = SWReadRegularFilePrefix(path, 0, SWFileOwnership::OwnSoleName);
    std::string name = label + " (" + std::to_string(file ? file->fileSize : 0) + " bytes)";
    benchmark::RegisterBenchmark(("open on the preview: " + name).c_str(), BM_OpenOnPreview, path)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("whole file: " + name).c_str(), BM_LoadWholeFile, path)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest = {argv[0]};
    std::vector<std::string> logs;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--log") == 0 && i + 1 < argc) {
            logs.push_back(argv[++i]);
        } else {
            rest.push_back(argv[i]);
        }
    }
    add("an ordinary log", writeLog(ordinaryLog()));
    add("a log longer than shown", writeLog(longerThanShownLog()));
    for (const auto& log : logs) add(log, log);
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& path : written) unlink(path.c_str());
    return 0;
}

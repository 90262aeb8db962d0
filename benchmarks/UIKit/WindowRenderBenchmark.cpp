// Drawing a window of 20 labelled rows at 375 x 667 points, scale 2 (an
// iPhone 6 screen), as the display host draws each frame: layout, then the
// layer tree through cairo into the screen's image. Reports the time per
// frame, the screen image's size, and the heap the window takes: its views
// and layers, and with one frame drawn. Also a grouped table of 500 rows
// (and one of 100,000) scrolled from top to bottom, frame by frame, and an
// alert over the list (its ground blurred), and a settings screen of
// switches, segmented controls, a search bar and a tab bar drawn afresh every frame. The table,
// the alert and the settings screen are drawn by each generation of the
// platform's look: iOS 6 (the older look), iOS 8 and iOS 13 in the dark
// style (argument 0, 1, 2); the table and the settings screen lie under a
// navigation bar, blurred by it from iOS 7. Runs on the host.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Device/DeviceHardware.h"
#include "DisplayHost/SWScreenRenderer.h"
#include "Foundation/NSFoundationVersion.h"
#include "UIKit/SWAlertOverlayView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationBar.h"
#include "UIKit/UIBezierPath.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UISearchBar.h"
#include "UIKit/UISegmentedControl.h"
#include "UIKit/UISwitch.h"
#include "UIKit/UITabBar.h"
#include "UIKit/UITableView.h"
#include "UIKit/UITraitCollection.h"
#include "UIKit/UIWindow.h"

namespace {

// Runs the generation the benchmark's argument names, and labels it.
void runGeneration(benchmark::State& state) {
    struct Generation {
        const char* label;
        double foundation;
        UIUserInterfaceStyle style;
    };
    static const Generation generations[] = {
        {"iOS 6", kSWFoundationVersion_iOS_6_0, UIUserInterfaceStyleLight},
        {"iOS 8", kSWFoundationVersion_iOS_8_0, UIUserInterfaceStyleLight},
        {"iOS 13 dark", kSWFoundationVersion_iOS_13_0, UIUserInterfaceStyleDark},
    };
    const Generation& g = generations[std::clamp<int64_t>(state.range(0), 0, 2)];
    SWSetFoundationVersionNumberForTesting(g.foundation);
    UITraitCollection::setSystemUserInterfaceStyle(g.style);
    state.SetLabel(g.label);
}

std::shared_ptr<UIWindow> makeWindow();

// A navigation bar under the status bar, its ground reaching up behind it.
std::shared_ptr<UINavigationBar> makeBar() {
    auto bar = std::make_shared<UINavigationBar>(CGRectMake(0, 20, 375, 44));
    bar->setBackgroundExtension(20);
    bar->pushNavigationItem(std::make_shared<UINavigationItem>("Settings"));
    return bar;
}

// The pretend iPhone 6 on the argument's generation, and the text system's
// one-time set-up (fonts, caches), which is not any frame's.
void prepareGeneration(benchmark::State& state) {
    SWSetDeviceHardwareForTesting(SWDeviceHardwareInfo{"iPhone7,2", 375, 667, 2});
    runGeneration(state);
    auto warm = makeWindow();
    cairo_surface_destroy(SWScreenRenderer::renderScreen());
}

// Heap bytes in use.
double heapBytes() { return static_cast<double>(mallinfo2().uordblks); }

// A list screen: 20 rows of 44 points under a 64-point bar, each with a
// title, a detail text on the right and a separator.
std::shared_ptr<UIWindow> makeWindow() {
    auto window = std::make_shared<UIWindow>();
    window->setBackgroundColor(UIColor(243 / 255.0, 243 / 255.0, 248 / 255.0, 1));
    for (int i = 0; i < 20; ++i) {
        auto row = std::make_shared<UIView>(CGRectMake(0, 64 + 44 * i, 375, 44));
        row->setBackgroundColor(UIColor(250 / 255.0, 250 / 255.0, 1, 1));
        row->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
        auto title = std::make_shared<UILabel>(CGRectMake(15, 0, 250, 43.5));
        title->setText("Cleanup step " + std::to_string(i + 1));
        auto detail = std::make_shared<UILabel>(CGRectMake(265, 0, 95, 43.5));
        detail->setText(std::to_string((i + 1) * 37) + " MB");
        detail->setTextAlignment(NSTextAlignmentRight);
        detail->setTextColor(UIColor(0.56, 1));
        auto separator = std::make_shared<UIView>(CGRectMake(15, 43.5, 360, 0.5));
        separator->setBackgroundColor(UIColor(0.78, 1));
        row->addSubview(title);
        row->addSubview(detail);
        row->addSubview(separator);
        window->addSubview(row);
    }
    window->makeKeyAndVisible();
    return window;
}

void BM_RenderWindowOf20Rows(benchmark::State& state) {
    SWSetDeviceHardwareForTesting(SWDeviceHardwareInfo{"iPhone7,2", 375, 667, 2});
    SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_8_0);
    // The text system's one-time set-up (fonts, caches) is not the window's.
    {
        auto warm = makeWindow();
        cairo_surface_destroy(SWScreenRenderer::renderScreen());
    }
    double before = heapBytes();
    auto window = makeWindow();
    window->layoutIfNeeded();
    double tree = heapBytes() - before;
    cairo_surface_t* first = SWScreenRenderer::renderScreen();
    double frameBytes = cairo_image_surface_get_stride(first) * static_cast<double>(cairo_image_surface_get_height(first));
    double afterFrame = heapBytes() - before;
    cairo_surface_destroy(first);
    for (auto _ : state) {
        cairo_surface_t* frame = SWScreenRenderer::renderScreen();
        benchmark::DoNotOptimize(frame);
        cairo_surface_destroy(frame);
    }
    state.counters["frame_bytes"] = frameBytes;
    state.counters["tree_heap_bytes"] = tree;
    state.counters["tree_and_frame_heap_bytes"] = afterFrame;
    window.reset();
    SWSetDeviceHardwareForTesting(std::nullopt);
}
BENCHMARK(BM_RenderWindowOf20Rows)->Unit(benchmark::kMillisecond);

// A grouped table of 10 titled sections of value-style rows with a detail
// text, every other one with a disclosure chevron.
class GroupedRows : public UITableViewDataSource {
public:
    explicit GroupedRows(long rowsPerSection) : rowsPerSection_(rowsPerSection) {}
    long numberOfSectionsInTableView(UITableView&) override { return 10; }
    long numberOfRowsInSection(UITableView&, long) override { return rowsPerSection_; }
    std::optional<std::string> titleForHeaderInSection(UITableView&, long section) override {
        return "Section " + std::to_string(section + 1);
    }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& table, const NSIndexPath& path) override {
        auto cell = table.dequeueReusableCellWithIdentifier("row");
        if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyleValue1, "row");
        cell->textLabel()->setText("Cleanup item " + std::to_string(path.section * rowsPerSection_ + path.row + 1));
        cell->detailTextLabel()->setText(std::to_string((path.row + 1) * 37) + " KB");
        cell->setAccessoryType(path.row % 2 ? UITableViewCellAccessoryDisclosureIndicator : UITableViewCellAccessoryNone);
        return cell;
    }

private:
    long rowsPerSection_;
};

// The table scrolled from top to bottom, 20 points a frame (then from the
// top again): each frame lays out (rows coming and going, cells reused)
// and draws the screen, the rows passing under a navigation bar (from iOS 7
// a translucent bar that blurs them). Reports the time per frame, the
// frames a whole scroll takes, the time the table took to show first
// (counting and measuring its rows), and the peak heap above the table's
// own while scrolling.
void scrollGroupedTable(benchmark::State& state, long rowsPerSection) {
    prepareGeneration(state);
    GroupedRows rows(rowsPerSection);
    double before = heapBytes();
    auto start = std::chrono::steady_clock::now();
    auto window = std::make_shared<UIWindow>();
    auto table = std::make_shared<UITableView>(window->bounds(), UITableViewStyleGrouped);
    table->setDataSource(&rows);
    window->addSubview(table);
    window->addSubview(makeBar());
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    const double firstLayout = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    double peak = heapBytes() - before;
    const CGFloat step = 20;
    CGFloat bottom = table->maximumContentOffset().y;
    CGFloat y = 0;
    for (auto _ : state) {
        y = y + step > bottom ? 0 : y + step;
        table->setContentOffset({0, y});
        window->layoutIfNeeded();
        cairo_surface_t* frame = SWScreenRenderer::renderScreen();
        benchmark::DoNotOptimize(frame);
        peak = std::max(peak, heapBytes() - before);
        cairo_surface_destroy(frame);
    }
    state.counters["frames_per_scroll"] = std::ceil(bottom / step);
    state.counters["content_height"] = table->contentSize().height;
    state.counters["first_layout_ms"] = firstLayout;
    state.counters["peak_heap_bytes"] = peak;
    table->setDataSource(nullptr);
    window.reset();
    SWSetDeviceHardwareForTesting(std::nullopt);
}

void BM_ScrollGroupedTableOf500Rows(benchmark::State& state) { scrollGroupedTable(state, 50); }
BENCHMARK(BM_ScrollGroupedTableOf500Rows)->Unit(benchmark::kMillisecond)->MinTime(3)->DenseRange(0, 2);

// The same with a hundred thousand rows: a frame costs what it costs with
// 500 (only the rows on screen have cells).
void BM_ScrollGroupedTableOf100000Rows(benchmark::State& state) { scrollGroupedTable(state, 10000); }
BENCHMARK(BM_ScrollGroupedTableOf100000Rows)->Unit(benchmark::kMillisecond)->MinTime(3)->DenseRange(0, 2);

// An alert over the list screen, in a window of its own as alerts come:
// the dimmed screen blurred behind the card and the card's soft edge, the
// frame the user sees while an alert is up.
void BM_RenderAlertOverBlurredScreen(benchmark::State& state) {
    prepareGeneration(state);
    auto window = makeWindow();
    auto alertWindow = std::make_shared<UIWindow>();
    alertWindow->setWindowLevel(UIWindowLevelAlert);
    auto overlay = std::make_shared<SWAlertOverlayView>(alertWindow->bounds(), [](size_t) {});
    overlay->setContent({"Clean the device?", "Test mode is off: cleaning deletes files for good.",
                         {{"Cancel", SWAlertButton::Cancel}, {"Clean", SWAlertButton::Destructive}}, {}, false});
    alertWindow->addSubview(overlay);
    alertWindow->setHidden(false);
    alertWindow->layoutIfNeeded();
    for (auto _ : state) {
        cairo_surface_t* frame = SWScreenRenderer::renderScreen();
        benchmark::DoNotOptimize(frame);
        cairo_surface_destroy(frame);
    }
    overlay.reset();
    alertWindow.reset();
    window.reset();
    SWSetDeviceHardwareForTesting(std::nullopt);
}
BENCHMARK(BM_RenderAlertOverBlurredScreen)->Unit(benchmark::kMillisecond)->DenseRange(0, 2);

// A settings screen of every control the generations draw differently: a
// grouped table of 12 rows (switches, segmented controls, disclosure and
// check marks), a search bar, a navigation bar and a tab bar of three items
// (from iOS 7 both bars blur what lies behind them); each frame every view
// draws its content again, the worst a frame can ask.
class SettingsRows : public UITableViewDataSource {
public:
    long numberOfSectionsInTableView(UITableView&) override { return 3; }
    long numberOfRowsInSection(UITableView&, long) override { return 4; }
    std::optional<std::string> titleForHeaderInSection(UITableView&, long section) override {
        return "Group " + std::to_string(section + 1);
    }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView&, const NSIndexPath& path) override {
        auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyleDefault, "");
        cell->textLabel()->setText("Setting " + std::to_string(path.section * 4 + path.row + 1));
        switch (path.row) {
            case 0: {
                auto toggle = std::make_shared<UISwitch>();
                toggle->setOn(path.section % 2 == 0);
                cell->setAccessoryView(toggle);
                break;
            }
            case 1: {
                auto control = std::make_shared<UISegmentedControl>(std::vector<std::string>{"One", "Two", "Three"});
                control->setSelectedSegmentIndex(1);
                cell->setAccessoryView(control);
                break;
            }
            case 2: cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator); break;
            default: cell->setAccessoryType(UITableViewCellAccessoryCheckmark); break;
        }
        return cell;
    }
};

void markAll(UIView& view) {
    view.setNeedsDisplay();
    for (const auto& child : view.subviews()) markAll(*child);
}

void BM_RedrawSettingsScreen(benchmark::State& state) {
    prepareGeneration(state);
    SettingsRows rows;
    auto window = std::make_shared<UIWindow>();
    auto table = std::make_shared<UITableView>(CGRectMake(0, 64, 375, 554), UITableViewStyleGrouped);
    table->setDataSource(&rows);
    table->setTableHeaderView(std::make_shared<UISearchBar>(CGRectMake(0, 0, 375, 44)));
    window->addSubview(table);
    auto tabs = std::make_shared<UITabBar>(CGRectMake(0, 618, 375, 49));
    std::vector<std::shared_ptr<UITabBarItem>> items;
    for (const char* title : {"Clean", "Tools", "Settings"}) {
        UIGraphicsBeginImageContextWithOptions({26, 26}, false, 0);
        UIColor::blackColor().setFill();
        UIBezierPath::bezierPathWithRoundedRect(CGRectMake(3, 3, 20, 20), 5).fill();
        auto item = std::make_shared<UITabBarItem>(title, UIGraphicsGetImageFromCurrentImageContext(), 0);
        UIGraphicsEndImageContext();
        items.push_back(item);
    }
    tabs->setItems(items, false);
    tabs->setSelectedItem(items[2].get());
    window->addSubview(tabs);
    window->addSubview(makeBar());
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    for (auto _ : state) {
        markAll(*window);
        cairo_surface_t* frame = SWScreenRenderer::renderScreen();
        benchmark::DoNotOptimize(frame);
        cairo_surface_destroy(frame);
    }
    table->setDataSource(nullptr);
    window.reset();
    UITraitCollection::setSystemUserInterfaceStyle(UIUserInterfaceStyleLight);
    SWSetDeviceHardwareForTesting(std::nullopt);
}
BENCHMARK(BM_RedrawSettingsScreen)->Unit(benchmark::kMillisecond)->DenseRange(0, 2);

}  // namespace

BENCHMARK_MAIN();

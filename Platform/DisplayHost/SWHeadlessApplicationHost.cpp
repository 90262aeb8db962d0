#include "DisplayHost/SWHeadlessApplicationHost.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

#include "CoreGraphics/CGImage.h"
#include "CoreGraphics/SWQuickPNG.h"
#include "DisplayHost/SWScreenInput.h"
#include "DisplayHost/SWScreenRenderer.h"
#include "DisplayHost/SWUITestDriver.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SWClock.h"
#include "Foundation/SWSafePath.h"
#include "UIKit/SWAlertOverlayView.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIControl.h"
#include "UIKit/UIPickerView.h"
#include "UIKit/UISegmentedControl.h"
#include "UIKit/UITabBar.h"
#include "UIKit/UITabBarController.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UITableViewCell.h"
#include "UIKit/UIWindow.h"

namespace {

using Kind = SWUIScriptStep::Kind;

void printError(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stderr); }

// A picture's path inside the device, on a line of its own on standard
// output, so that whoever runs the application finds what it wrote.
void printPicturePath(const std::string& path) {
    std::string line = path + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

bool isShown(const UIView& view) { return !view.isHidden() && view.alpha() > 0.01; }

// Shown views front to back: front window first, then depth first with the
// top subview first.
void collect(UIView& view, const std::function<void(UIView&)>& visit) {
    if (!isShown(view)) return;
    visit(view);
    const auto& children = view.subviews();
    for (auto it = children.rbegin(); it != children.rend(); ++it) collect(**it, visit);
}

void forEachShownView(const std::function<void(UIView&)>& visit) {
    auto windows = UIApplication::sharedApplication().windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) collect(**it, visit);
}

bool isTappable(const UIView* view) {
    for (; view; view = view->superview())
        if (dynamic_cast<const UIControl*>(view) || dynamic_cast<const UITableViewCell*>(view)) return true;
    return false;
}

// The segment of a segmented control whose title matches; nullopt when none.
std::optional<size_t> matchingSegment(const UIView& view, const SWUIScriptText& text) {
    auto* control = dynamic_cast<const UISegmentedControl*>(&view);
    if (!control) return std::nullopt;
    for (size_t i = 0; i < control->numberOfSegments(); ++i)
        if (text.matches(control->titleForSegmentAtIndex(i))) return i;
    return std::nullopt;
}

// The frontmost tappable view whose text (or one of whose segments' titles)
// matches, else the frontmost match; nullptr when none shows.
UIView* findMatch(const SWUIScriptText& text, bool rowsOnly = false) {
    UIView* first = nullptr;
    UIView* tappable = nullptr;
    forEachShownView([&](UIView& view) {
        if (tappable) return;
        if (rowsOnly && !dynamic_cast<UITableViewCell*>(&view)) return;
        if (!text.matches(view.displayedText()) && !matchingSegment(view, text)) return;
        if (!first) first = &view;
        if (isTappable(&view)) tappable = &view;
    });
    return tappable ? tappable : first;
}

// The lowest row on screen whose text matches (a list may show a text in
// two places); nullptr when none shows.
UIView* findLastRow(const SWUIScriptText& text) {
    UIView* lowest = nullptr;
    CGFloat lowestY = 0;
    forEachShownView([&](UIView& view) {
        if (!dynamic_cast<UITableViewCell*>(&view) || !text.matches(view.displayedText())) return;
        // How far down the interface the row lies: along the row's own
        // downward direction on the screen (a turned interface's below
        // iOS 8 runs across the upright screen).
        const CGPoint origin = SWUITestDriver::screenPoint(view, {0, 0}), below = SWUITestDriver::screenPoint(view, {0, 1});
        CGFloat y = origin.x * (below.x - origin.x) + origin.y * (below.y - origin.y);
        if (!lowest || y > lowestY) {
            lowest = &view;
            lowestY = y;
        }
    });
    return lowest;
}

// Taps the view found for the text: a segmented control at the matching
// segment (segments share the control's width equally), anything else at
// its centre.
bool tapMatch(UIView* view, const SWUIScriptText& text) {
    if (!view || !view->window()) return false;
    std::optional<size_t> segment = matchingSegment(*view, text);
    if (!segment) return SWUITestDriver::tap(view);
    auto keep = view->sharedView();
    CGRect b = view->bounds();
    size_t count = static_cast<UISegmentedControl*>(view)->numberOfSegments();
    CGPoint inView{b.origin.x + b.size.width * (static_cast<double>(*segment) + 0.5) / static_cast<double>(count),
                   CGRectGetMidY(b)};
    CGPoint inWindow = view->convertPointToView(inView, nullptr);
    UIWindow* window = view->window();
    CGPoint onScreen{inWindow.x + window->frame().origin.x - window->bounds().origin.x,
                     inWindow.y + window->frame().origin.y - window->bounds().origin.y};
    SWScreenInput::touch(0, UITouchPhaseBegan, onScreen);
    SWScreenInput::touch(0, UITouchPhaseEnded, onScreen);
    SWUITestDriver::pump();
    return true;
}

void runFor(double seconds) {
    double until = SWClock::current()->now() + seconds;
    UIApplicationRun::runUntilEndedOrDate(until);
}

UITabBarController* keyTabBarController() {
    UIWindow* window = UIApplication::sharedApplication().keyWindow();
    return window ? dynamic_cast<UITabBarController*>(window->rootViewController().get()) : nullptr;
}

bool tapTab(size_t index) {
    UITabBarController* tabs = keyTabBarController();
    if (!tabs) return false;
    UITabBar* bar = tabs->tabBar();
    if (!bar || index >= bar->items().size()) return false;
    // The item views are the bar's controls, in the items' order.
    size_t position = 0;
    for (const auto& view : bar->subviews()) {
        if (!dynamic_cast<UIControl*>(view.get())) continue;
        if (position++ == index) return SWUITestDriver::tap(view.get());
    }
    return false;
}

bool pressAlertButton(const SWUIScriptText& text) {
    auto alerts = SWAlertOverlayView::visibleAlerts();
    if (alerts.empty()) return false;
    const auto& buttons = alerts.back()->content().buttons;
    for (size_t i = 0; i < buttons.size(); ++i)
        if (text.matches(buttons[i].title)) return SWUITestDriver::pressAlertButton(*alerts.back(), i);
    return false;
}

// Turns the frontmost picker's column that holds a row with the text to
// that row, a row at a time, as the wheel turns it.
bool pickRow(const SWUIScriptText& text) {
    UIPickerView* picker = nullptr;
    forEachShownView([&](UIView& view) {
        if (!picker) picker = dynamic_cast<UIPickerView*>(&view);
    });
    if (!picker || !picker->dataSource() || !picker->delegate()) return false;
    auto keep = picker->sharedView();
    long components = picker->numberOfComponents();
    for (long component = 0; component < components; ++component) {
        for (long row = 0; row < picker->numberOfRowsInComponent(component); ++row) {
            if (!text.matches(picker->delegate()->titleForRow(*picker, row, component))) continue;
            // The columns share the picker's width equally.
            CGRect b = picker->bounds();
            CGPoint point{b.origin.x + b.size.width * (static_cast<double>(component) + 0.5) / static_cast<double>(components),
                          CGRectGetMidY(b)};
            picker->scrollRows(point, row - picker->selectedRowInComponent(component));
            SWUITestDriver::pump();
            return picker->selectedRowInComponent(component) == row;
        }
    }
    return false;
}

std::string describeFailure(const SWUIScriptStep& step, const std::string& what) {
    std::string out = fmt::format("Script line {}: {}\n  {}\n  Visible on screen:\n", step.line, step.source, what);
    for (const auto& text : SWHeadlessApplicationHost::visibleTexts()) {
        std::string shown;
        for (char c : text) shown += (static_cast<unsigned char>(c) < 0x20) ? ' ' : c;
        out += fmt::format("    \"{}\"\n", shown);
    }
    return out;
}

std::optional<std::string> englishText(const std::string& key) {
    static const std::optional<NSStringsTable> table = [] () -> std::optional<NSStringsTable> {
        auto path = NSBundle::mainBundle().pathForResource("English", "strings");
        if (!path) return std::nullopt;
        return NSBundle::stringsTableWithContentsOfFile(*path);
    }();
    if (!table) return std::nullopt;
    auto it = table->find(key);
    if (it == table->end()) return std::nullopt;
    return it->second;
}

}  // namespace

std::vector<std::string> SWHeadlessApplicationHost::visibleTexts() {
    std::vector<std::string> texts;
    forEachShownView([&](UIView& view) {
        std::string label = view.displayedText();
        if (!label.empty() && std::find(texts.begin(), texts.end(), label) == texts.end()) texts.push_back(label);
    });
    return texts;
}

std::optional<std::string> SWHeadlessApplicationHost::writeScreenshot(const std::string& folder,
                                                                        const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos)
        return std::nullopt;
    if (!SWSafePath::createDirectories(folder)) return std::nullopt;
    SWFileDescriptor folderFd = SWSafePath::openDirectory(folder);
    if (!folderFd.valid()) return std::nullopt;
    CGImageRef screen = SWCGImageCreateWithSurface(SWScreenRenderer::renderScreen());
    if (!screen) return std::nullopt;
    std::string file = name + ".png";
    if (!SWSafePath::replaceFileAtomically(folderFd.get(), file, SWCGImageQuickPNGData(*screen), SWFileReplacement{}))
        return std::nullopt;
    return folder + (folder.empty() || folder.back() == '/' ? "" : "/") + file;
}

int SWHeadlessApplicationHost::runSteps(const std::vector<SWUIScriptStep>& steps, const std::string& screenshotFolder) {
    for (const auto& step : steps) {
        if (UIApplicationRun::hasEnded()) {
            printError(describeFailure(step, "the application has ended; this step and those after it did not run"));
            return 3;
        }
        SWUITestDriver::pump();
        bool settle = true;
        std::optional<std::string> failure;
        switch (step.kind) {
            case Kind::Screenshot:
                settle = false;
                if (auto path = writeScreenshot(screenshotFolder, step.name))
                    printPicturePath(*path);
                else
                    failure = fmt::format("the picture could not be written into {}", screenshotFolder);
                break;
            case Kind::TapTab:
                if (!tapTab(step.index)) failure = fmt::format("there is no tab {}", step.index);
                break;
            case Kind::Tap:
                if (!tapMatch(findMatch(step.text), step.text)) failure = "nothing to tap shows that text";
                break;
            case Kind::TapRow:
                if (!SWUITestDriver::tap(findMatch(step.text, true))) failure = "no row shows that text";
                break;
            case Kind::Alert:
                if (!pressAlertButton(step.text)) failure = "no alert on screen has that button";
                break;
            case Kind::Type: SWUITestDriver::typeText(step.text.text); break;
            case Kind::SwipeDelete: {
                UIView* row = findMatch(step.text, true);
                if (!dynamic_cast<UITableViewCell*>(row)) failure = "no row shows that text";
                else if (!SWUITestDriver::swipeToDelete(row)) failure = "the row shows no delete button";
                break;
            }
            case Kind::MoveRow: {
                UIView* row = findMatch(step.text, true);
                UIView* onto = findMatch(step.target, true);
                if (!row || !onto) failure = "no row shows that text";
                else if (!SWUITestDriver::moveRow(row, onto)) failure = "the row shows no reorder control";
                break;
            }
            case Kind::TapLastRow:
                if (!SWUITestDriver::tap(findLastRow(step.text))) failure = "no row shows that text";
                break;
            case Kind::TapAccessory: {
                auto* cell = dynamic_cast<UITableViewCell*>(findMatch(step.text, true));
                if (!cell) failure = "no row shows that text";
                else if (!cell->accessoryView() || !SWUITestDriver::tap(cell->accessoryView().get()))
                    failure = "the row shows no accessory to tap";
                break;
            }
            case Kind::Scroll: {
                // The wheel at the middle of the screen: whatever scrolls there.
                CGRect screen = UIScreen::mainScreen().bounds();
                SWScreenInput::wheel({CGRectGetMidX(screen), CGRectGetMidY(screen)}, {0, step.distance});
                SWUITestDriver::pump();
                break;
            }
            case Kind::SwipeBack:
                if (!SWUITestDriver::swipeBack()) failure = "there is no screen to go back from";
                break;
            case Kind::Rotate:
                SWScreenInput::rotateDevice();
                SWUITestDriver::pump();
                break;
            case Kind::Wait:
                settle = false;
                runFor(step.seconds);
                break;
            case Kind::WaitFor: {
                settle = false;
                double deadline = SWClock::current()->now() + step.seconds;
                while (!findMatch(step.text)) {
                    if (UIApplicationRun::hasEnded() || SWClock::current()->now() >= deadline) {
                        failure = fmt::format("the text did not show within {:g} s", step.seconds);
                        break;
                    }
                    runFor(0.05);
                }
                break;
            }
            case Kind::Expect:
                settle = false;
                if (!findMatch(step.text)) failure = "the text is not on screen";
                break;
            case Kind::ExpectNot:
                settle = false;
                if (findMatch(step.text)) failure = "the text is on screen";
                break;
            case Kind::Home: settle = false; break;  // the run's end sends the application away
            case Kind::OpenURL: UIApplicationOpenURLFromOtherApplication(step.name, step.sourceApplication); break;
            case Kind::Shortcut: UIApplicationPerformShortcutItem(step.name); break;
            case Kind::Pick:
                if (!pickRow(step.text)) failure = "no picker on screen has a row with that text";
                break;
            case Kind::MemoryWarning: UIApplication::sharedApplication().simulateMemoryWarning(); break;
        }
        if (failure) {
            printError(describeFailure(step, *failure));
            return 3;
        }
        if (settle) runFor(kSWUIScriptSettleTime);
    }
    return 0;
}

std::optional<int> SWHeadlessApplicationHost::prepare() { return loadScript(steps_, screenshotFolder_); }

std::optional<int> SWHeadlessApplicationHost::loadScript(std::optional<std::vector<SWUIScriptStep>>& steps,
                                                         std::string& screenshotFolder) {
    const char* folder = std::getenv("SWEEPORA_SCREENSHOTS");
    screenshotFolder = folder && *folder ? folder : kSWDefaultScreenshotFolder;
    const char* script = std::getenv("SWEEPORA_UI_SCRIPT");
    if (!script || !*script) return std::nullopt;
    std::string reason;
    std::optional<std::string> text = SWUIScriptRead(script, reason);
    if (!text) {
        printError(fmt::format("The script {} cannot be read: {}.\n", script, reason));
        return 2;
    }
    SWUIScriptParseResult parsed = SWUIScriptParse(*text, englishText);
    if (parsed.error) {
        printError(fmt::format("Script line {} cannot be read ({}): {}\n", parsed.error->line, parsed.error->reason,
                               parsed.error->source));
        return 2;
    }
    steps = std::move(parsed.steps);
    return std::nullopt;
}

namespace {

int leaveApplication(int status) {
    // The user leaves the application, which ends as it does on a device.
    if (!UIApplicationRun::hasEnded()) UIApplication::sharedApplication().enterBackground();
    UIApplicationRun::runUntilEnded();
    return status;
}

}  // namespace

int SWHeadlessApplicationHost::runScript(const std::vector<SWUIScriptStep>& steps, const std::string& screenshotFolder) {
    return leaveApplication(runSteps(steps, screenshotFolder));
}

int SWHeadlessApplicationHost::run() {
    if (steps_) return runScript(*steps_, screenshotFolder_);
    int status = 0;
    {
        SWUITestDriver::pump();
        if (auto path = writeScreenshot(screenshotFolder_, "launch")) {
            printPicturePath(*path);
        } else {
            printError(fmt::format("The launch screen could not be written into {}.\n", screenshotFolder_));
            status = 1;
        }
    }
    return leaveApplication(status);
}

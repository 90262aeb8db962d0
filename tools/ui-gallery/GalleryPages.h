#pragma once
// The gallery's pages: each a screen-sized view showing controls of the
// view layer in their states, with captions.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "UIKit/UIView.h"

struct GalleryPage {
    std::string name;  // the PNG file's name, without ".png"
    // Builds the page into a screen-sized view; prepare runs once the page
    // is in its window (making a field first responder, say).
    std::function<std::shared_ptr<UIView>()> build;
    std::function<void(UIView& page)> prepare;
};

// A screen-sized page with the light grey ground and its title on top.
std::shared_ptr<UIView> galleryPageView(const std::string& title);

// Every page: the platform's controls, then the system's own views.
const std::vector<GalleryPage>& galleryPages();
// Pages of the system's own views (GalleryTableViews.cpp), each choosing
// its system version and colour scheme.
const std::vector<GalleryPage>& galleryTableViewPages();
// The system's own views (GallerySystemViews.cpp).
const std::vector<GalleryPage>& gallerySystemPages();
// The system's own small views in a light and a dark colour scheme
// (GallerySmallViews.cpp); part of galleryPages().
std::vector<GalleryPage> gallerySmallViewPages();
// The searchable text view with its search bar (GallerySearchViews.cpp);
// part of galleryPages().
std::vector<GalleryPage> gallerySearchPages();
// The status bar's content by system and the keyboard's states
// (GalleryMetrics.cpp); part of galleryPages().
std::vector<GalleryPage> galleryMetricsPages();

// The built-in themes and a populated device's theme side by side, each
// applied by the theming engine (GalleryThemes.cpp); written as a file only.
std::vector<GalleryPage> galleryThemePages();

class UIViewController;

// Screens made of view controllers (GalleryScreens.cpp): each builds the
// window's root controller; prepare runs once it is on screen (pushing,
// presenting) and the clock then runs on until every transition is done.
struct GalleryScreen {
    std::string name;
    std::function<std::shared_ptr<UIViewController>()> build;
    std::function<void(UIViewController& root)> prepare;
    // How long the clock runs after prepare before the picture.
    double settle = 1;
};

// Every screen: the platform's controllers, then the system's own alerts.
const std::vector<GalleryScreen>& galleryScreens();
// The system's alert presets on both generations (GallerySystemViews.cpp).
const std::vector<GalleryScreen>& gallerySystemScreens();
// Screens caught part-way through their motion (GalleryMotion.cpp).
std::vector<GalleryScreen> galleryMotionScreens();
// Presents the cleaning action sheet ("Clean now?") over ROOT, animated
// (GalleryScreens.cpp).
void galleryPresentActionSheet(UIViewController& root);

// The same screens drawn by iOS 6, iOS 8 and iOS 13 in the dark style side by
// side, one picture each (GalleryGenerations.cpp); 0 when all were written.
int writeGenerationPages(const std::string& folder);
// Pushes a screen of the generations' most different parts on the second
// tab of the generations' tab bar controller and brings up its picker
// (GalleryPeriodParts.cpp).
void galleryShowPeriodParts(UIViewController& root);

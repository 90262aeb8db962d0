#include "Controller/ViewController/SWMoreInfoViewController.h"

#include "Categories/NSURL+SWUtils.h"
#include "Categories/NSURLRequest+Additions.h"
#include "Categories/UIImage+Tools.h"
#include "Categories/UIViewController+SWModal.h"
#include "Controller/Other/SWAlertCenter.h"
#include "Controller/ViewController/SWNavigationController.h"
#include "Controller/ViewController/SWWebViewController.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSFoundationVersion.h"
#include "Services/SWDeviceInformation.h"
#include "Services/SWLocalizationManager.h"
#include "Services/SWMakerWebServer.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UIWindow.h"
#include "View/SWBarButtonSystemItemView.h"
#include "View/Table/SWTableViewCell.h"
#include "View/Theming/UIColor+SWColorScheme.h"

namespace {

constexpr const char* kCheckUpdatesSection = "checkUpdates";
constexpr const char* kHelpSection = "help";
constexpr const char* kContactSection = "contact";
constexpr const char* kCheckUpdatesRow = "checkUpdates";
constexpr const char* kEmailRow = "email";

// The maker's accounts on the two social services.
constexpr const char* kFacebookAppURL = "fb://profile/fernhollow";
constexpr const char* kFacebookPageURL = "https://www.facebook.com/fernhollow";
constexpr const char* kTwitterAppURL = "twitter://user?screen_name=fernhollow";
constexpr const char* kTwitterFollowURL = "https://twitter.com/intent/follow?screen_name=fernhollow";

constexpr const char* kSupportAddress = "support@sweepora.app";
constexpr const char* kSupportSubject = "Sweepora Support";

struct RowSpec {
    const char* section;
    const char* name;
    const char* text;  // fixed English; the update row's is localized
    const char* image;
    const char* path;  // the page on the maker's server
};

constexpr RowSpec kRows[] = {
    {kCheckUpdatesSection, kCheckUpdatesRow, nullptr, nullptr, nullptr},
    {kHelpSection, "legal", "Legal notes", "TextIcon", nullptr},
    {kHelpSection, "userGuide", "Sweepora user guide", "WebsiteIcon", "/sweepora/guide/"},
    {kHelpSection, "website", "Sweepora website", "WebsiteIcon", "/sweepora/"},
    {kHelpSection, "translate", "Translate Sweepora", "WebsiteIcon", "/sweepora/translate/"},
    {kHelpSection, "credits", "Credits", "CreditsIcon", "/sweepora/credits/"},
    {kContactSection, "facebook", "Facebook", "FacebookIcon", nullptr},
    {kContactSection, "twitter", "Twitter", "TwitterIcon", nullptr},
    {kContactSection, kEmailRow, "Email", "MailIcon", nullptr},
};

constexpr const char* kTroubleshootingPath = "/sweepora/troubleshooting/";

std::string infoString(const char* key) {
    const PlistValue* value = NSBundle::mainBundle().objectForInfoDictionaryKey(key);
    return value && value->isString() ? value->stringValue() : std::string();
}

}  // namespace

SWMoreInfoViewController::SWMoreInfoViewController() = default;
SWMoreInfoViewController::~SWMoreInfoViewController() = default;

// ---- presenting ------------------------------------------------------------------

void SWMoreInfoViewController::presentOnViewController(UIViewController& controller) {
    // Already on screen: a second tap of the button changes nothing.
    if (navigation_) return;
    navigation_ = std::make_shared<SWNavigationController>(sharedController());
    navigation_->setModalTransitionStyle(UIModalTransitionStyleCoverVertical);
    UIViewControllerSWModal::SWPresentViewController(controller, navigation_, true);
}

void SWMoreInfoViewController::dismiss() {
    auto navigation = navigation_;
    if (!navigation) return;
    std::weak_ptr<SWMoreInfoViewController> weak = std::static_pointer_cast<SWMoreInfoViewController>(sharedController());
    UIViewControllerSWModal::SWDismissViewControllerHierarchy(*navigation, [weak, navigation] {
        // The screen leaves the old navigation controller, so the next
        // presentation can put it in a new one.
        navigation->setViewControllers({});
        if (auto self = weak.lock(); self && self->navigation_ == navigation) self->navigation_.reset();
    });
}

std::shared_ptr<UIImage> SWMoreInfoViewController::refreshIcon() {
    auto glyph = std::make_shared<SWBarButtonSystemItemView>(CGRectMake(0, 0, 35, 44), UIBarButtonSystemItemRefresh);
    glyph->setGlyphColor(UIColorSWColorScheme::generalTintColor());
    glyph->setOpaque(false);
    // Drawn inside the window so that it takes the window's look.
    UIWindow* window = UIApplication::sharedApplication().keyWindow();
    if (window) window->addSubview(glyph);
    glyph->layoutIfNeeded();
    auto image = UIImageTools::imageFromView(*glyph);
    glyph->removeFromSuperview();
    return image;
}

// ---- the table -------------------------------------------------------------------

void SWMoreInfoViewController::viewDidLoad() {
    SWTableViewController::viewDidLoad();
    std::weak_ptr<SWMoreInfoViewController> weak = std::static_pointer_cast<SWMoreInfoViewController>(sharedController());
    auto close = std::make_shared<UIBarButtonItem>(UIBarButtonSystemItemStop, [weak](UIBarButtonItem&) {
        if (auto self = weak.lock()) self->dismiss();
    });
    navigationItem().setLeftBarButtonItem(close);
    localize();
}

void SWMoreInfoViewController::populateDataSource() {
    SWTableViewController::populateDataSource();
    auto& source = dataSource();
    std::shared_ptr<UIImage> refresh;
    for (const RowSpec& spec : kRows) {
        if (!source.containsSectionWithName(spec.section))
            source.addSection(std::make_shared<SWTableViewSection>(spec.section));
        auto row = std::make_shared<SWTableViewRow>(spec.name);
        if (spec.text) row->text = spec.text;
        if (spec.image) {
            row->image = UIImage::imageNamed(spec.image);
            row->accessoryType = UITableViewCellAccessoryDisclosureIndicator;
        } else {
            if (!refresh) refresh = refreshIcon();
            row->image = refresh;
            row->accessoryView = std::make_shared<UIImageView>(refresh);
        }
        source.addRow(row, spec.section);
    }
}

void SWMoreInfoViewController::localize() {
    SWTableViewController::localize();
    if (tableView()) tableView()->setHeaderTitle(SWLocalizedString("MOREINFOLBL"), "");
    if (auto path = dataSource().indexPathOfRowWithName(kCheckUpdatesRow, kCheckUpdatesSection))
        dataSource().rowAtIndexPath(*path)->text = SWLocalizedString("UPDATELBL");
    reloadTableAnimated(false);
}

std::shared_ptr<UITableViewCell> SWMoreInfoViewController::cellForRowAtIndexPath(UITableView& tableView,
                                                                                  const NSIndexPath& indexPath) {
    auto cell = SWTableViewController::cellForRowAtIndexPath(tableView, indexPath);
    bool centred = dataSource().sectionNameAtIndex(indexPath.section) == kCheckUpdatesSection;
    cell->textLabel()->setTextAlignment(centred ? NSTextAlignmentCenter : NSTextAlignmentLeft);
    return cell;
}

void SWMoreInfoViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    const std::string& section = dataSource().sectionNameAtIndex(indexPath.section);
    const std::string& name = dataSource().rowAtIndexPath(indexPath)->name();
    if (section == kCheckUpdatesSection) {
        // By hand: the check always reports what it found.
        SWAlertCenter::checkForUpdatesAutomatic(false);
    } else if (name == kEmailRow) {
        composeSupportEmail();
    } else {
        handleSupportUrlForRowWithName(name);
    }
}

// ---- pages and mail --------------------------------------------------------------

std::string SWMoreInfoViewController::webAddressForRowWithName(const std::string& name) {
    if (name == "legal") {
        auto path = NSBundle::mainBundle().pathForResource("legal", "html");
        return path ? "file://" + *path : std::string();
    }
    if (name == "facebook") return kFacebookPageURL;
    if (name == "twitter") return kTwitterFollowURL;
    for (const RowSpec& spec : kRows)
        if (spec.path && name == spec.name) return SWMakerWebServerURL(spec.path);
    return {};
}

void SWMoreInfoViewController::handleSupportUrlForRowWithName(const std::string& name) {
    UIApplication& application = UIApplication::sharedApplication();
    const char* appURL = name == "facebook" ? kFacebookAppURL : name == "twitter" ? kTwitterAppURL : nullptr;
    if (appURL && application.canOpenURL(appURL)) {
        application.openURL(appURL);
        return;
    }
    std::string address = webAddressForRowWithName(name);
    if (address.empty()) return;
    auto web = std::make_shared<SWWebViewController>(NSURLRequestAdditions::requestWithURLString(address));
    web->presentOnViewController(*this);
}

std::string SWMoreInfoViewController::supportEmailBody() {
    std::string body = "Before you write, please look at our troubleshooting page: " +
                       SWMakerWebServerURL(kTroubleshootingPath) +
                       " - most questions are answered there.\n\nPlease don't remove the following info:\n";
    body += "Device: " + SWDeviceInformation::hardwareString() + "\n";
    body += "iOS version: " + SWSystemProductVersion().value_or("") + "\n";
    body += "App version: " + infoString("CFBundleDisplayName") + " " + infoString("CFBundleShortVersionString") + "\n";
    return body;
}

void SWMoreInfoViewController::composeSupportEmail() {
    auto url = NSURLSWUtils::SWMailURLTo(kSupportAddress, kSupportSubject, supportEmailBody());
    if (url) UIApplication::sharedApplication().openURL(url->absoluteString());
}

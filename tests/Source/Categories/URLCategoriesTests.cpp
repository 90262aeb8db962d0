// URL, request and array categories.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Categories/NSArray+SWSafety.h"
#include "Categories/NSURL+SWCompatibility.h"
#include "Categories/NSURL+SWImageCache.h"
#include "Categories/NSURL+SWUtils.h"
#include "Categories/NSURLRequest+Additions.h"
#include "Foundation/NSString.h"

namespace {

using Map = std::map<std::string, std::string>;

// A URL that does not parse records a failure and gives an empty map, so the comparison fails too.
Map queryOf(const std::string& url) {
    auto parsed = NSURL::URLWithString(url);
    EXPECT_TRUE(parsed) << url;
    return parsed ? NSURLSWUtils::SWQueryArguments(*parsed) : Map{};
}

// Only the first "=" splits a field, so "a=b=c" yields "b=c". A key without "=" gets an empty
// value, and a repeated key keeps its last value. Values stay percent-encoded, and the fragment is
// not part of the query. "?=x" gives nothing, while "?=" gives one empty key.
TEST(NSURLSWUtils, QueryArguments) {
    struct Case {
        const char* url;
        Map expected;
    } cases[] = {
        {"sweepora://plugin?plugin=", {{"plugin", ""}}},
        {"sweepora://plugin?plugin", {{"plugin", ""}}},
        {"sweepora://plugin?=x", {}},
        {"sweepora://plugin?a=b=c", {{"a", "b=c"}}},
        {"sweepora://plugin?plugin=activator&x=1&plugin=flipswitch", {{"plugin", "flipswitch"}, {"x", "1"}}},
        {"sweepora://plugin?p=a%20b", {{"p", "a%20b"}}},  // not decoded
        {"sweepora://plugin?a=1#b=2", {{"a", "1"}}},
        {"sweepora://plugin", {}},
        {"sweepora://plugin?=", {{"", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(queryOf(c.url), c.expected);
    }
}

// The body holds each character that could start a new field or a fragment, or that could be
// misread as an escape. "&", "=", "#", "%" and "+" come out as %26, %3D, %23, %25 and %2B,
// newlines and spaces as %0A and %20, while ":", "," and "?" stay as they are.
TEST(NSURLSWUtils, MailValuesCannotAddOrCutFields) {
    const std::string body = "Read this first.\n\nDevice: iPhone10,3 & more\nsubject=hijack#frag 100% + 1?";
    auto url = NSURLSWUtils::SWMailURLTo("support@example.com", "Sweepora Support", body);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->absoluteString(),
              "mailto:?to=support@example.com&subject=Sweepora%20Support&body=Read%20this%20first.%0A%0ADevice:"
              "%20iPhone10,3%20%26%20more%0Asubject%3Dhijack%23frag%20100%25%20%2B%201?");
    EXPECT_EQ(url->scheme(), "mailto");
    EXPECT_FALSE(url->fragment());
    Map fields = NSURLSWUtils::SWQueryArguments(*url);
    // Exactly three fields come back, and decoding each restores the text that was passed in.
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(NSString::stringByRemovingPercentEncoding(fields["to"]), "support@example.com");
    EXPECT_EQ(NSString::stringByRemovingPercentEncoding(fields["subject"]), "Sweepora Support");
    EXPECT_EQ(NSString::stringByRemovingPercentEncoding(fields["body"]), body);

    // Non-ASCII text is encoded as its UTF-8 bytes: "Ü" becomes %C3%9C. An empty body still leaves
    // "body=".
    auto unicode = NSURLSWUtils::SWMailURLTo("a@b.c", "\u00dcber", "");
    ASSERT_TRUE(unicode);
    EXPECT_EQ(unicode->absoluteString(), "mailto:?to=a@b.c&subject=%C3%9Cber&body=");
}

TEST(NSURLSWCompatibility, URLsFromTheirParts) {
    auto icon = NSURLSWCompatibility::SWURLWithScheme("SWIcon", "", "/var/mobile/My Icons/a#1.png");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->absoluteString(), "SWIcon:///var/mobile/My%20Icons/a%231.png");
    EXPECT_EQ(icon->scheme(), "SWIcon");
    EXPECT_EQ(icon->path(), "/var/mobile/My Icons/a#1.png");

    auto app = NSURLSWCompatibility::SWURLWithScheme("SWAppId", "com.apple.mobilesafari", "/");
    ASSERT_TRUE(app);
    EXPECT_EQ(app->absoluteString(), "SWAppId://com.apple.mobilesafari/");
    EXPECT_EQ(app->host(), "com.apple.mobilesafari");
    EXPECT_EQ(app->path(), "/");

    auto filza = NSURLSWCompatibility::SWURLWithScheme("filza", "", "/var/mobile");
    ASSERT_TRUE(filza);
    EXPECT_EQ(filza->absoluteString(), "filza:///var/mobile");

    // A relative path, a scheme with a space, or an empty scheme gives no URL.
    EXPECT_FALSE(NSURLSWCompatibility::SWURLWithScheme("SWIcon", "", "relative/path"));
    EXPECT_FALSE(NSURLSWCompatibility::SWURLWithScheme("bad scheme", "", "/"));
    EXPECT_FALSE(NSURLSWCompatibility::SWURLWithScheme("", "", "/"));
}

TEST(NSURLSWImageCache, TheCachesOwnSchemes) {
    // The identifier becomes the host, with "/" as the path.
    auto app = NSURLSWImageCache::appIconURLWithIdentifier("com.example.app");
    ASSERT_TRUE(app);
    EXPECT_EQ(app->absoluteString(), "SWAppId://com.example.app/");
    EXPECT_EQ(app->scheme(), "SWAppId");
    EXPECT_EQ(app->host(), "com.example.app");

    // The icon URL has an empty host and the file path as its path; only absolute paths are
    // accepted, so the empty, relative and "~" paths below give no URL.
    auto icon = NSURLSWImageCache::iconURLWithPath("/Library/My Icons/a.png");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->absoluteString(), "SWIcon:///Library/My%20Icons/a.png");
    EXPECT_EQ(icon->host(), "");
    EXPECT_EQ(icon->path(), "/Library/My Icons/a.png");
    for (const char* relative : {"", "a.png", "Library/a.png", "~/a.png"})
        EXPECT_FALSE(NSURLSWImageCache::iconURLWithPath(relative)) << relative;
}

TEST(NSURLRequestAdditions, Requests) {
    // With only a URL string, the request uses GET, no body, a 60-second timeout and the
    // protocol's cache policy.
    NSURLRequest plain = NSURLRequestAdditions::requestWithURLString("https://example.com/sweepora/txt/ad_priority.txt");
    ASSERT_TRUE(plain.URL);
    EXPECT_EQ(plain.URL->absoluteString(), "https://example.com/sweepora/txt/ad_priority.txt");
    EXPECT_EQ(plain.HTTPMethod, "GET");
    EXPECT_FALSE(plain.HTTPBody);
    EXPECT_EQ(plain.timeoutInterval, 60.0);
    EXPECT_EQ(plain.cachePolicy, NSURLRequestUseProtocolCachePolicy);

    NSURLRequest post = NSURLRequestAdditions::requestWithURLString("https://example.com/a", "POST", "k=v", 15);
    EXPECT_EQ(post.HTTPMethod, "POST");
    EXPECT_EQ(post.HTTPBody, "k=v");
    EXPECT_EQ(post.timeoutInterval, 15.0);

    // A missing method falls back to GET, and a body that is not ASCII is left out entirely.
    NSURLRequest defaults = NSURLRequestAdditions::requestWithURLString("https://example.com/a", std::nullopt,
                                                                        "caf\u00e9", 5);
    EXPECT_EQ(defaults.HTTPMethod, "GET");
    EXPECT_FALSE(defaults.HTTPBody);  // not ASCII

    // A string that is not a URL still gives a request, only with no URL.
    EXPECT_FALSE(NSURLRequestAdditions::requestWithURLString("not a url").URL);
}

// The range is clamped to the array: a length past the end is cut, a location at or past the end
// gives an empty result, and a length of NSNotFound runs to the end. An empty array gives an empty
// result.
TEST(NSArraySWSafety, SubarraysStayInside) {
    const std::vector<int> array{0, 1, 2, 3, 4};
    struct Case {
        NSRange range;
        std::vector<int> expected;
    } cases[] = {
        {{1, 2}, {1, 2}},
        {{0, 5}, {0, 1, 2, 3, 4}},
        {{3, 10}, {3, 4}},
        {{5, 1}, {}},
        {{10, 2}, {}},
        {{2, 0}, {}},
        {{2, NSNotFound}, {2, 3, 4}},
        {{NSNotFound, NSNotFound}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.range.location) + "+" + std::to_string(c.range.length));
        EXPECT_EQ(NSArraySWSafety::SWSafety_subarrayWithRange(array, c.range), c.expected);
    }
    EXPECT_TRUE(NSArraySWSafety::SWSafety_subarrayWithRange(std::vector<int>{}, {0, 1}).empty());
}

}  // namespace

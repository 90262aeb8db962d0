// When the URL loader opens the transfer library: at the first load that
// reaches the network, not when the program starts, and not to look at or
// forget cookies (which only a load can have set). A program of its own,
// so that nothing has loaded before.
#include <gtest/gtest.h>
#include <link.h>

#include <string>

#include "Foundation/SWURLLoader.h"
#include "Foundation/NSURL.h"

namespace {

bool transferLibraryOpen() {
    bool open = false;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) {
            if (info->dlpi_name && std::string(info->dlpi_name).find("/libcurl") != std::string::npos)
                *static_cast<bool*>(found) = true;
            return 0;
        },
        &open);
    return open;
}

std::optional<NSError> loadError(const std::string& url) {
    NSURLRequest request;
    request.URL = NSURL::URLWithString(url);
    std::optional<NSError> error;
    EXPECT_FALSE(SWURLLoader::load(request, &error)) << url;
    return error;
}

TEST(SWURLLoaderOpening, TheTransferLibraryOpensAtTheFirstLoadThatReachesTheNetwork) {
    EXPECT_FALSE(transferLibraryOpen()) << "open when the program started";
    auto& store = NSHTTPCookieStorage::sharedHTTPCookieStorage();
    EXPECT_TRUE(store.cookies().empty());
    store.deleteAllCookies();
    auto refused = loadError("http://127.0.0.1:1/");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code(), NSURLErrorUnsupportedURL);
    EXPECT_FALSE(transferLibraryOpen()) << "open before a load reached the network";

    // Nothing listens on port 1: the load fails, but it went through curl.
    auto unreachable = loadError("https://127.0.0.1:1/");
    ASSERT_TRUE(unreachable);
    EXPECT_EQ(unreachable->code(), NSURLErrorCannotConnectToHost);
    EXPECT_TRUE(transferLibraryOpen());
    EXPECT_TRUE(store.cookies().empty());
}

}  // namespace

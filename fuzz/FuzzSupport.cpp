/*
 * Supplies the fuzz targets with a scratch folder of their own, a UTF-8 check, and property-list
 * inputs built from the fuzzer's bytes. scratchFolder makes the folder on its first call, and
 * writeScratchFile writes inside it. plistBytes uses the input's first byte to choose between
 * passing the rest through unchanged and building a value with plistValue, which recurses, then
 * serialising that value.
 */
#include "FuzzSupport.h"

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Foundation/NSFileManager.h"

namespace SWFuzz {

namespace {

// nftw stops the walk as soon as this returns nonzero, so the first failed removal ends the
// cleanup.
int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

struct Scratch {
    std::string path;
    Scratch() {
        // Memory-backed where there is such a folder: the readers take paths,
        // and every input is written before it is read.
        const char* base = std::getenv("TMPDIR");
        struct stat st;
        // TMPDIR wins when it is set and non-empty; otherwise /dev/shm if it is a folder, else
        // /tmp.
        std::string folder = base && *base ? base : stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm" : "/tmp";
        std::string pattern = folder + "/sweepora-fuzz.XXXXXX";
        // mkdtemp fills in the X's in place, which is why pattern is copied into path afterwards.
        if (!mkdtemp(pattern.data())) fail("cannot make a scratch folder", pattern);
        path = pattern;
    }
    // FTW_DEPTH hands over a folder's contents before the folder itself, so each folder is already
    // empty when it is removed; FTW_PHYS keeps links from being followed.
    ~Scratch() { nftw(path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS); }
};

}  // namespace

const std::string& scratchFolder() {
    // A function-local static is made once, on first use, and destroyed at normal exit, taking the
    // folder with it.
    static Scratch scratch;
    return scratch.path;
}

std::string writeScratchFile(const std::string& relativePath, const std::string& bytes) {
    std::string path = scratchFolder() + "/" + relativePath;
    // The scratch path always holds a slash, so this finds one: "Container/x" gives the scratch
    // folder plus "/Container".
    std::string folder = path.substr(0, path.rfind('/'));
    NSFileManager::createDirectoryAtPath(folder, true);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) fail("cannot write", path);
    size_t done = 0;
    // write may take fewer bytes than asked, so the loop continues from where it stopped; an error
    // or zero written fails.
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) fail("cannot write", path);
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    return path;
}

bool isValidUTF8(const std::string& text) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        // Continuation bytes, C0, C1 and F5 to FF get length 0 and are refused.
        size_t length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
        if (length == 0 || i + length > n) return false;
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        // length is at least 2 here, so text[i + 1] is in range. These limits refuse overlong 3-
        // and 4-byte forms, surrogates (ED A0 and up) and anything past F4 8F.
        unsigned char c1 = static_cast<unsigned char>(text[i + 1]);
        if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0) || (c == 0xF0 && c1 < 0x90) ||
            (c == 0xF4 && c1 >= 0x90))
            return false;
        i += length;
    }
    return true;
}

namespace {

std::string text(FuzzedDataProvider& data, const std::vector<std::string>& vocabulary) {
    // With an empty vocabulary no bool is consumed.
    if (!vocabulary.empty() && data.ConsumeBool()) return pick(data, vocabulary);
    return data.ConsumeRandomLengthString(64);
}

}  // namespace

PlistValue plistValue(FuzzedDataProvider& data, const std::vector<std::string>& vocabulary, int depth) {
    // From depth 6 the choices stop at 6, so no further arrays or dictionaries appear and
    // recursion ends. Kinds 4 and 5 both make texts, which doubles their weight.
    int kind = data.ConsumeIntegralInRange<int>(0, depth >= 6 ? 6 : 8);
    switch (kind) {
        case 0: return PlistValue(data.ConsumeBool());
        case 1:
            // Above the signed range too, which the readers keep unsigned.
            if (data.ConsumeBool()) return PlistValue(data.ConsumeIntegral<uint64_t>());
            return PlistValue(data.ConsumeIntegral<int64_t>());
        case 2: return PlistValue(static_cast<int64_t>(data.ConsumeIntegralInRange<int>(-2, 4)));
        case 3: return PlistValue(data.ConsumeFloatingPoint<double>());
        case 4:
        case 5: return PlistValue(text(data, vocabulary));
        case 6: {
            std::string bytes = data.ConsumeRandomLengthString(32);
            return PlistValue(PlistValue::Data(bytes.begin(), bytes.end()));
        }
        case 7: {
            PlistValue::Array array;
            size_t count = data.ConsumeIntegralInRange<size_t>(0, 6);
            for (size_t i = 0; i < count && data.remaining_bytes() > 0; ++i)
                array.push_back(plistValue(data, vocabulary, depth + 1));
            return PlistValue(std::move(array));
        }
        default: {
            PlistValue::Dictionary dictionary;
            size_t count = data.ConsumeIntegralInRange<size_t>(0, 8);
            for (size_t i = 0; i < count && data.remaining_bytes() > 0; ++i) {
                std::string key = text(data, vocabulary);
                // A repeated key replaces the earlier value, so the dictionary can end up smaller
                // than count.
                dictionary.insert_or_assign(key, plistValue(data, vocabulary, depth + 1));
            }
            return PlistValue(std::move(dictionary));
        }
    }
}

std::string plistBytes(const uint8_t* bytes, size_t size, const std::vector<std::string>& vocabulary) {
    if (size == 0) return {};
    // For example, a first byte of 0x04 passes the rest through, 0x05 builds and writes binary,
    // and 0x07 builds and writes XML.
    if (bytes[0] % 2 == 0) return std::string(reinterpret_cast<const char*>(bytes + 1), size - 1);
    FuzzedDataProvider data(bytes + 1, size - 1);
    PlistValue value = plistValue(data, vocabulary, 0);
    return value.serialize(bytes[0] % 4 == 1 ? PlistValue::Format::Binary : PlistValue::Format::XML);
}

}  // namespace SWFuzz

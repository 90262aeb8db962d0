#include "CoreGraphics/CGImageSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "CoreGraphics/CGImage.h"
#include "Foundation/SWFileRead.h"

namespace {

// Reads exactly length bytes at offset; false at the end of the file.
bool readAt(int fd, off_t offset, unsigned char* out, size_t length) {
    while (length > 0) {
        ssize_t got = ::pread(fd, out, length, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        out += got;
        length -= static_cast<size_t>(got);
        offset += got;
    }
    return true;
}

uint32_t be32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
uint32_t be16(const unsigned char* p) { return (uint32_t{p[0]} << 8) | p[1]; }

PlistValue sizeProperties(std::optional<uint32_t> width, std::optional<uint32_t> height) {
    PlistValue::Dictionary properties;
    if (width) properties[kCGImagePropertyPixelWidth] = PlistValue(int64_t{*width});
    if (height) properties[kCGImagePropertyPixelHeight] = PlistValue(int64_t{*height});
    return PlistValue(std::move(properties));
}

std::optional<PlistValue> pngProperties(int fd) {
    // The first chunk of every PNG file is its header: width and height.
    unsigned char chunk[16];
    if (!readAt(fd, 8, chunk, sizeof chunk) || std::memcmp(chunk + 4, "IHDR", 4) != 0) return std::nullopt;
    return sizeProperties(be32(chunk + 8), be32(chunk + 12));
}

bool isStartOfFrame(unsigned marker) {
    // SOF0-SOF15 except DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

// What the JPEG probe reads of a file, in blocks: the marker segments before
// the frame header are small, and the large ones (Exif, colour profiles)
// are skipped without reading them, so a real header costs a block or two.
// A file of fill bytes or of endless empty segments costs no more than the
// budget.
constexpr size_t kJPEGHeaderBlockBytes = 2048;
constexpr size_t kJPEGHeaderMaximumBlocks = 8;

// The bytes of a file read block by block, at most the budget's blocks.
class HeaderReader {
public:
    explicit HeaderReader(int fd) : fd_(fd) {}

    // The byte at offset; false at the end of the file or of the budget.
    bool byteAt(off_t offset, unsigned char& byte) {
        if (offset < 0) return false;
        if (offset < blockStart_ || offset >= blockStart_ + static_cast<off_t>(blockLength_)) {
            if (blocksRead_ == kJPEGHeaderMaximumBlocks) return false;
            ++blocksRead_;
            blockStart_ = offset;
            blockLength_ = 0;
            while (blockLength_ < sizeof block_) {
                ssize_t got = ::pread(fd_, block_ + blockLength_, sizeof block_ - blockLength_,
                                      blockStart_ + static_cast<off_t>(blockLength_));
                if (got < 0 && errno == EINTR) continue;
                if (got <= 0) break;
                blockLength_ += static_cast<size_t>(got);
            }
            if (blockLength_ == 0) return false;
        }
        byte = block_[offset - blockStart_];
        return true;
    }

    bool bytesAt(off_t offset, unsigned char* out, size_t length) {
        for (size_t i = 0; i < length; ++i) {
            if (!byteAt(offset + static_cast<off_t>(i), out[i])) return false;
        }
        return true;
    }

private:
    int fd_;
    unsigned char block_[kJPEGHeaderBlockBytes];
    off_t blockStart_ = 0;
    size_t blockLength_ = 0;
    size_t blocksRead_ = 0;
};

std::optional<PlistValue> jpegProperties(int fd) {
    // Walks the marker segments, skipping their contents, up to the frame
    // header; the pixels that follow the start of scan are never read.
    HeaderReader reader(fd);
    off_t offset = 2;
    for (;;) {
        unsigned char byte;
        if (!reader.byteAt(offset, byte)) break;
        if (byte != 0xff) break;  // not at a marker: damaged
        unsigned marker = 0xff;
        while (marker == 0xff) {  // fill bytes
            ++offset;
            if (!reader.byteAt(offset, byte)) return sizeProperties(std::nullopt, std::nullopt);
            marker = byte;
        }
        ++offset;
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8)) continue;  // no length
        if (marker == 0xd9 || marker == 0xda) break;                          // end of image, start of scan
        unsigned char length[2];
        if (!reader.bytesAt(offset, length, 2) || be16(length) < 2) break;
        if (isStartOfFrame(marker)) {
            unsigned char frame[5];  // precision, height, width
            if (!reader.bytesAt(offset + 2, frame, sizeof frame)) break;
            return sizeProperties(be16(frame + 3), be16(frame + 1));
        }
        offset += be16(length);
    }
    // A JPEG file whose frame header cannot be found within the bytes read
    // tells no size.
    return sizeProperties(std::nullopt, std::nullopt);
}

}  // namespace

CGImageSource::~CGImageSource() { ::close(descriptor_); }

CGImageSourceRef CGImageSourceCreateWithURL(const std::string& path) {
    SWFileDescriptor fd = SWOpenRegularFile(path);
    if (!fd) return nullptr;
    return std::make_unique<CGImageSource>(fd.release());
}

std::optional<PlistValue> CGImageSourceCopyPropertiesAtIndex(const CGImageSourceRef& source, size_t index) {
    if (!source || index != 0) return std::nullopt;
    // A file too large to be read as an image is none.
    struct stat st;
    if (fstat(source->descriptor(), &st) != 0 || static_cast<uint64_t>(st.st_size) > kSWMaximumImageFileBytes)
        return std::nullopt;
    unsigned char signature[8];
    static constexpr unsigned char kPNG[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (readAt(source->descriptor(), 0, signature, sizeof kPNG) && std::memcmp(signature, kPNG, sizeof kPNG) == 0)
        return pngProperties(source->descriptor());
    if (readAt(source->descriptor(), 0, signature, 3) && signature[0] == 0xff && signature[1] == 0xd8 &&
        signature[2] == 0xff)
        return jpegProperties(source->descriptor());
    return std::nullopt;
}

// input.cpp - reading input bytes and decoding pages with Leptonica's in-memory readers.
#include "input.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sstream>

namespace blockseg::host {

namespace {

// Chunk in which pipes and standard input are read, bytes.
constexpr size_t kReadChunk = size_t{1} << 16;

// Appends everything that fd still delivers to *bytes. On failure the bytes read so far stay in
// *bytes and *reason is set; fd is left open for the caller either way.
bool read_all(int fd, std::vector<uint8_t>* bytes, std::string* reason) {
    for (;;) {
        const size_t used = bytes->size();
        // The vector grows by a whole chunk so that read() can write straight into it, then
        // shrinks to what arrived: with 1000 bytes held it becomes 66536 long, and a read of 200
        // cuts it to 1200.
        bytes->resize(used + kReadChunk);
        const ssize_t got = ::read(fd, bytes->data() + used, kReadChunk);
        if (got < 0) {
            bytes->resize(used);
            // A signal that interrupts the read is no error. The unfilled chunk has just been
            // dropped, so the retry starts from the same length.
            if (errno == EINTR) continue;
            *reason = std::strerror(errno);
            return false;
        }
        bytes->resize(used + size_t(got));
        // Only a read of 0 bytes means the end; a pipe may deliver less than a chunk while more is
        // to come.
        if (got == 0) return true;
    }
}

// Leptonica has a format code for each TIFF compression, so TIFF has to be tested as a group.
bool is_tiff(int32_t format) {
    switch (format) {
        case IFF_TIFF: case IFF_TIFF_PACKBITS: case IFF_TIFF_RLE: case IFF_TIFF_G3:
        case IFF_TIFF_G4: case IFF_TIFF_LZW: case IFF_TIFF_ZIP: case IFF_TIFF_JPEG:
            return true;
        default:
            return false;
    }
}

bool is_readable(int32_t format) {
    switch (format) {
        case IFF_BMP: case IFF_JFIF_JPEG: case IFF_PNG: case IFF_PNM: case IFF_GIF: case IFF_JP2:
        case IFF_WEBP: case IFF_SPIX:
            return true;
        default:
            return is_tiff(format);
    }
}

// Bytes in memory as a libtiff client stream.
struct MemoryStream {
    const uint8_t* data;
    toff_t size;
    // May lie beyond size after a seek; stream_read then finds nothing left.
    toff_t pos;
};

// Returns fewer than n bytes at the end of the data: with size 100 and pos 90, a request for 20
// copies 10 and leaves pos at 100.
tmsize_t stream_read(thandle_t handle, void* buffer, tmsize_t n) {
    auto* s = static_cast<MemoryStream*>(handle);
    const toff_t left = s->pos < s->size ? s->size - s->pos : 0;
    const toff_t count = std::min<toff_t>(left, toff_t(n));
    std::memcpy(buffer, s->data + s->pos, size_t(count));
    s->pos += count;
    return tmsize_t(count);
}

tmsize_t stream_write(thandle_t, void*, tmsize_t) { return 0; }

// toff_t is unsigned, so a backward seek arrives as a huge offset and the addition wraps round to
// the right position.
toff_t stream_seek(thandle_t handle, toff_t offset, int whence) {
    auto* s = static_cast<MemoryStream*>(handle);
    const toff_t base = whence == SEEK_CUR ? s->pos : whence == SEEK_END ? s->size : 0;
    s->pos = base + offset;
    return s->pos;
}

// Nothing to release: the MemoryStream is a local of tiff_pages and the bytes belong to its
// caller.
int stream_close(thandle_t) { return 0; }

toff_t stream_size(thandle_t handle) { return static_cast<MemoryStream*>(handle)->size; }

// tiff_pages: the number of pages (directories) libtiff can read from a TIFF in memory, and whether
// that chain of directories ends where the file says it ends.  False when the first directory
// cannot be read.
bool tiff_pages(const uint8_t* data, size_t size, int32_t* pages, bool* complete) {
    static std::once_flag quiet;
    // libtiff's handlers are global to the process, so they are replaced just once, even when
    // several threads get here together.
    std::call_once(quiet, [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    });
    MemoryStream stream{data, toff_t(size), 0};
    // "m" turns off libtiff's memory mapping, which is why the two mapping callbacks can be null.
    TIFF* tif = TIFFClientOpen("input", "rm", &stream, stream_read, stream_write, stream_seek, stream_close,
                               stream_size, nullptr, nullptr);
    if (tif == nullptr) return false;
    // A successful open has already read the first directory, so the count starts at 1.
    int32_t n = 1;
    *complete = true;
    // A file whose third directory names an unreadable fourth ends with n = 3 and *complete false;
    // its three pages still count.
    while (!TIFFLastDirectory(tif)) {
        if (!TIFFReadDirectory(tif)) {
            *complete = false;  // the previous page names a next one that cannot be read
            break;
        }
        ++n;
    }
    TIFFClose(tif);
    *pages = n;
    return true;
}

// Leptonica's readers want at least this many bytes (they look for a signature of 12).
constexpr size_t kMinReaderBytes = 12;

// Bytes of a tiny input, padded with zeros to the size Leptonica's readers accept (a 1 x 1 PBM is
// 8 bytes long); larger inputs are used as they are.
class ReaderBytes {
public:
    // An input of 8 bytes is copied and gets 4 zeros after it. One of 12 or more is only pointed
    // to, so it must outlive this object; a padded pointer is valid just as long as the object
    // itself.
    ReaderBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {
        if (size_ < kMinReaderBytes) {
            std::memcpy(padded_, data, size);
            data_ = padded_;
            size_ = kMinReaderBytes;
        }
    }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

private:
    uint8_t padded_[kMinReaderBytes] = {};
    const uint8_t* data_;
    size_t size_;
};

std::string detail(const char* what) {
    std::string message = what;
    const std::string lept = take_leptonica_message();
    if (!lept.empty()) message += " (" + lept + ")";
    return message;
}

}  // namespace

// Regular files with a size are mapped; standard input and everything else are read into owned_. A
// null result comes with *reason set.
std::unique_ptr<InputBytes> InputBytes::open(const std::string& path, std::string* reason) {
    std::unique_ptr<InputBytes> input(new InputBytes());
    if (path == "-") {
        if (!read_all(STDIN_FILENO, &input->owned_, reason)) return nullptr;
    } else {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            *reason = std::strerror(errno);
            return nullptr;
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            *reason = std::strerror(errno);
            ::close(fd);
            return nullptr;
        }
        // Opening a directory read-only succeeds, so it has to be refused by its type.
        if (S_ISDIR(st.st_mode)) {
            *reason = "is a directory";
            ::close(fd);
            return nullptr;
        }
        // mmap() rejects a length of 0, and some special files report size 0 yet have contents, so
        // these go through read_all like pipes.
        if (S_ISREG(st.st_mode) && st.st_size > 0) {
            void* map = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            // close() may overwrite errno, so it is saved first. The mapping itself outlives the
            // descriptor.
            const int map_errno = errno;
            ::close(fd);
            if (map == MAP_FAILED) {
                *reason = std::strerror(map_errno);
                return nullptr;
            }
            input->data_ = static_cast<const uint8_t*>(map);
            input->size_ = size_t(st.st_size);
            input->mapped_ = true;
            return input;
        }
        const bool ok = read_all(fd, &input->owned_, reason);
        ::close(fd);
        if (!ok) return nullptr;
    }
    if (input->owned_.empty()) {
        *reason = "empty file";
        return nullptr;
    }
    // Taken only once reading is over, because a growing vector moves its bytes.
    input->data_ = input->owned_.data();
    input->size_ = input->owned_.size();
    return input;
}

// An empty vector is accepted here; survey_image refuses it later by its size.
std::unique_ptr<InputBytes> InputBytes::from_bytes(std::vector<uint8_t> bytes) {
    std::unique_ptr<InputBytes> input(new InputBytes());
    input->owned_ = std::move(bytes);
    input->data_ = input->owned_.data();
    input->size_ = input->owned_.size();
    return input;
}

InputBytes::~InputBytes() {
    // Only a mapping needs releasing by hand; owned_ frees itself.
    if (mapped_) ::munmap(const_cast<uint8_t*>(data_), size_);
}

// *survey is meaningful only when the result is true: a TIFF without a readable first directory
// fails after format and pages have been set.
bool survey_image(const uint8_t* data, size_t size, ImageSurvey* survey, std::string* reason) {
    take_leptonica_message();
    if (size == 0) {
        *reason = "empty file";
        return false;
    }
    const ReaderBytes bytes(data, size);
    l_int32 format = IFF_UNKNOWN;
    // The format is told from the leading bytes alone, so damaged data can pass here and fail in
    // load_page.
    if (findFileFormatBuffer(bytes.data(), &format) != 0 || !is_readable(format)) {
        *reason = "not an image format that blockseg reads (PNG, TIFF, PNM, JPEG, BMP, GIF, WebP, "
                  "JPEG 2000)";
        return false;
    }
    survey->format = format;
    survey->pages = 1;
    bool complete = true;
    if (is_tiff(format) && !tiff_pages(bytes.data(), bytes.size(), &survey->pages, &complete)) {
        *reason = "corrupt or truncated TIFF: cannot read its first page directory";
        return false;
    }
    survey->truncated = !complete;
    return true;
}

// Checks run from cheap to costly: header, size, limit, then the decoding. index selects a page of
// a TIFF and is ignored for other formats.
bool load_page(const uint8_t* input, size_t input_size, int32_t format, int32_t index, int64_t max_pixels,
               LoadedPage* page, std::string* reason) {
    // Clears what earlier work left behind, so that detail() reports on this page.
    take_leptonica_message();
    const ReaderBytes bytes(input, input_size);
    const uint8_t* data = bytes.data();
    const size_t size = bytes.size();
    l_int32 w = 0, h = 0, bps = 0, spp = 0, res = 0, cmap = 0, fmt = 0;
    const bool header = is_tiff(format)
                            ? readHeaderMemTiff(data, size, index, &w, &h, &bps, &spp, &res, &cmap, &fmt) == 0
                            : pixReadHeaderMem(data, size, &fmt, &w, &h, &bps, &spp, &cmap) == 0;
    if (!header) {
        std::ostringstream text;
        text << "corrupt or truncated " << format_name(format) << ": cannot read the image header";
        *reason = detail(text.str().c_str());
        return false;
    }
    if (w <= 0 || h <= 0) {
        std::ostringstream text;
        text << "page has zero size (" << w << " x " << h << " pixels)";
        *reason = text.str();
        return false;
    }
    // Multiplied in 64 bits, since 50000 x 50000 already overflows 32. Testing the header's size
    // first keeps an oversized page from being decoded at all.
    if (int64_t{w} * int64_t{h} > max_pixels) {
        std::ostringstream text;
        text << "page of " << w << " x " << h << " pixels exceeds the limit of " << max_pixels
             << " pixels (raise it with --max-pixels)";
        *reason = text.str();
        return false;
    }
    PIX* pix = is_tiff(format) ? pixReadMemTiff(data, size, index) : pixReadMem(data, size);
    if (pix == nullptr) {
        std::ostringstream text;
        text << "corrupt or truncated " << format_name(format) << " data";
        *reason = detail(text.str().c_str());
        return false;
    }
    // page owns the bitmap from here on; pix is just a borrowed pointer.
    page->pix.reset(pix);
    if (pixGetWidth(pix) != w || pixGetHeight(pix) != h) {
        std::ostringstream text;
        text << "corrupt " << format_name(format) << ": header says " << w << " x " << h
             << " pixels, data holds " << pixGetWidth(pix) << " x " << pixGetHeight(pix);
        *reason = text.str();
        // Released only after the message is built, which still reads the bitmap's size.
        page->pix.reset();
        return false;
    }
    page->x_dpi = pixGetXRes(pix);
    page->y_dpi = pixGetYRes(pix);
    return true;
}

const char* format_name(int32_t format) {
    if (is_tiff(format)) return "TIFF";
    switch (format) {
        case IFF_BMP: return "BMP";
        case IFF_JFIF_JPEG: return "JPEG";
        case IFF_PNG: return "PNG";
        case IFF_PNM: return "PNM";
        case IFF_GIF: return "GIF";
        case IFF_JP2: return "JPEG 2000";
        case IFF_WEBP: return "WebP";
        case IFF_SPIX: return "SPIX";
        default: return "image";
    }
}

}  // namespace blockseg::host

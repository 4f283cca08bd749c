/*
 * Reads loop counts and frame timings from GIF and WebP files by parsing their bytes directly.
 * gif_loop_count walks a GIF header and its extension blocks in an in-memory prefix of the file.
 * read_webp walks RIFF chunks through a reader supplied by the caller, fetching only each chunk's
 * 8-byte header and at most its first 16 bytes. Both decode their multi-byte fields with
 * little_endian. pictures_shown then turns the WebP frame durations into a count of fixed-length
 * pictures.
 */
#include "platform/ffmpeg/animation_file_rules.h"

#include <algorithm>
#include <cmath>

namespace animation_file {
namespace {

// Builds the value from `length` bytes at `at`, least significant byte first, so bytes 0x34 0x12
// give 0x1234. Every caller checks beforehand that at + length bytes exist.
uint32_t little_endian(const QByteArray& bytes, qsizetype at, int length) {
    uint32_t value = 0;
    for (int i = length - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
    return value;
}

} // namespace

std::optional<int> gif_loop_count(const QByteArray& head) {
    if (!head.startsWith("GIF87a") && !head.startsWith("GIF89a"))
        return std::nullopt;
    constexpr qsizetype kScreenEnd = 13;
    if (head.size() < kScreenEnd)
        return std::nullopt;
    // Bit 0x80 of the packed byte means a global colour table follows the 13-byte screen
    // descriptor. The table takes 3 bytes times 2^(n+1) entries for low bits n, so n = 7 skips 3 *
    // 256 = 768 bytes.
    const auto flags = static_cast<unsigned char>(head.at(10));
    qsizetype at = kScreenEnd + ((flags & 0x80) ? 3 * (qsizetype(2) << (flags & 7)) : 0);
    // Extension blocks up to the first picture: 0x21, a label, then sub-blocks of a length byte
    // and that many bytes, ended by a length of 0.
    while (at + 1 < head.size() && head.at(at) == '\x21') {
        // Only an application extension (label 0xff) is checked for the loop count, and its first
        // sub-block names the application.
        const bool application = head.at(at + 1) == '\xff';
        at += 2;
        bool netscape = false;
        // If `head` ends in the middle of an extension, `at` reaches its size, and the outer loop
        // stops as well.
        for (int block = 0; at < head.size(); ++block) {
            const auto length = static_cast<unsigned char>(head.at(at));
            if (length == 0) {
                ++at;
                break;
            }
            // A sub-block cut off by the end of `head` gives no count rather than a guess.
            if (at + 1 + length > head.size())
                return std::nullopt;
            const QByteArray data = head.mid(at + 1, length);
            // The NETSCAPE2.0 sub-block that follows holds 3 bytes: an id of 1, then the count as
            // 16 bits, least significant first. For example, 01 05 00 gives 5.
            if (application && block == 0)
                netscape = data == "NETSCAPE2.0";
            else if (netscape && block == 1 && length == 3 && data.at(0) == 1)
                return int(little_endian(data, 1, 2));
            at += 1 + length;
        }
    }
    // Reaching a byte other than 0x21, or the end of `head`, without finding the block means there
    // is no count.
    return std::nullopt;
}

bool is_webp(const QByteArray& head) {
    return head.size() >= 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WEBP";
}

WebpAnimation read_webp(const std::function<QByteArray(int64_t, int64_t)>& read, int64_t size) {
    WebpAnimation animation;
    if (!is_webp(read(0, 12))) {
        animation.problem = "is not a WebP file";
        return animation;
    }
    bool animated = false;
    for (int64_t at = 12; at < size;) {
        const QByteArray header = read(at, 8);
        if (header.size() < 8) {
            animation.problem = "ends inside a chunk's header";
            return animation;
        }
        const QByteArray name = header.left(4);
        const int64_t length = little_endian(header, 4, 4);
        // A chunk whose declared length runs past `size` makes the whole file unreadable; the walk
        // does not stop early with what it has.
        if (at + 8 + length > size) {
            animation.problem = "ends inside its " + name.trimmed() + " chunk";
            return animation;
        }
        // Only the first 16 bytes are fetched, which covers the VP8X, ANIM and ANMF fields read
        // below.
        const QByteArray data = read(at + 8, std::min<int64_t>(length, 16));
        if (name == "VP8X" && data.size() >= 10) {
            animated = (static_cast<unsigned char>(data.at(0)) & 0x02) != 0;
            // Canvas sizes are stored minus one in 24 bits, so a stored value of 639 gives a width
            // of 640.
            animation.width = int(little_endian(data, 4, 3)) + 1;
            animation.height = int(little_endian(data, 7, 3)) + 1;
        } else if (name == "ANIM" && data.size() >= 6) {
            animation.loopCount = int(little_endian(data, 4, 2));
        } else if (name == "ANMF" && data.size() >= 16) {
            // The ANMF duration is 24 bits in milliseconds, so 100 becomes 100000 microseconds.
            animation.frameTimesUs << int64_t(little_endian(data, 12, 3)) * 1000;
        }
        // Chunks are padded to an even length, so a chunk of length 5 advances `at` by 8 + 5 + 1 =
        // 14.
        at += 8 + length + (length & 1);
    }
    if (!animated || animation.frameTimesUs.isEmpty())
        animation.problem = "is a still WebP picture, not an animation";
    return animation;
}

int64_t pictures_shown(const QVector<int64_t>& frameTimesUs, int64_t pictureUs) {
    if (pictureUs <= 0)
        return frameTimesUs.size();
    int64_t pictures = 0;
    for (const int64_t time : frameTimesUs)
        pictures += std::max<int64_t>(1, std::llround(double(time) / double(pictureUs)));
    return pictures;
}

} // namespace animation_file

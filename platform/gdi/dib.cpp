/*
 * Decodes JPEG and BMP pictures into one 24-bit bottom-up buffer. Load reads the file and passes
 * its bytes to Decode, which reads the header, applies the size limit, and picks the decoder by
 * the leading bytes. Both decoders fill the same size, pitch and bits members, and DecodeJpeg also
 * relies on m_source being set beforehand. A load that does not succeed leaves the object empty,
 * so an earlier picture does not survive a failed one.
 */
#include "platform/gdi/dib.h"

#include <turbojpeg.h>

#include <fstream>
#include <memory>

#include "platform/gdi/bmp_reader.h"
#include "platform/os/device_path.h"

namespace platform::gdi {
namespace {

constexpr uint8_t kJpegStart[] = {0xFF, 0xD8};
constexpr size_t kBmpHeaderBytes = 26;  // file header and the info header up to the height

int32_t ReadLe32(std::span<const uint8_t> b, size_t at) {
    // The bytes are joined as unsigned values and cast last, so that a high top byte is not
    // shifted into the sign bit of an int.
    return static_cast<int32_t>(static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
                                static_cast<uint32_t>(b[at + 2]) << 16 |
                                static_cast<uint32_t>(b[at + 3]) << 24);
}

bool IsJpeg(std::span<const uint8_t> b) {
    return b.size() >= 2 && b[0] == kJpegStart[0] && b[1] == kJpegStart[1];
}

bool IsBmp(std::span<const uint8_t> b) {
    return b.size() >= kBmpHeaderBytes && b[0] == 'B' && b[1] == 'M';
}

struct TjCloser {
    // unique_ptr skips the deleter for a null pointer, so a failed tjInitDecompress needs no
    // special care.
    void operator()(void* handle) const { tjDestroy(handle); }
};
using TjHandle = std::unique_ptr<void, TjCloser>;

std::optional<PictureHeader> JpegHeader(tjhandle handle, std::span<const uint8_t> bytes) {
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(handle, bytes.data(), static_cast<unsigned long>(bytes.size()), &width, &height,
                            &subsampling, &colorspace) != 0)
        return std::nullopt;
    if (width <= 0 || height <= 0) return std::nullopt;
    return PictureHeader{width, height};
}

// The smallest of the reduced scales that still covers the target in both directions.
tjscalingfactor ChooseScale(const PictureHeader& source, int32_t targetWidth, int32_t targetHeight) {
    tjscalingfactor best{1, 1};
    if (targetWidth <= 0 || targetHeight <= 0) return best;
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    for (int i = 0; factors && i < count; ++i) {
        const tjscalingfactor f = factors[i];
        if (f.num * 2 > f.denom) continue;  // only far larger pictures are reduced
        // Both directions must cover the target. For 4000 x 3000 and a target of 900 x 600, 1/4
        // gives 1000 x 750 and is accepted, but 1/8 gives 500 x 375 and is skipped.
        if (TJSCALED(source.width, f) < targetWidth || TJSCALED(source.height, f) < targetHeight) continue;
        // Cross-multiplying compares the fractions without division: 3/8 beats 1/2 because 3 * 2 <
        // 1 * 8. If no factor qualifies, full size remains.
        if (static_cast<int64_t>(f.num) * best.denom < static_cast<int64_t>(best.num) * f.denom) best = f;
    }
    return best;
}

}  // namespace

uint64_t CDIB::DecodedSize24(int64_t width, int64_t height) {
    if (width <= 0 || height <= 0) return 0;
    // Rounds up to a multiple of 4: a width of 5 needs 15 bytes and takes 16. With 32-bit
    // dimensions the final product still fits in 64 bits.
    const uint64_t row = (static_cast<uint64_t>(width) * 3 + 3) & ~uint64_t{3};
    return row * static_cast<uint64_t>(height);
}

std::optional<PictureHeader> CDIB::ReadHeader(std::span<const uint8_t> bytes) {
    if (IsJpeg(bytes)) {
        TjHandle handle(tjInitDecompress());
        if (!handle) return std::nullopt;
        return JpegHeader(handle.get(), bytes);
    }
    if (IsBmp(bytes)) {
        const int32_t width = ReadLe32(bytes, 18);
        const int32_t height = ReadLe32(bytes, 22);
        // Only the size is judged here. ReadBmp applies stricter rules, so a BMP can have a
        // readable header and still fail to decode.
        if (width <= 0 || height == 0 || height == INT32_MIN) return std::nullopt;
        return PictureHeader{width, height < 0 ? -height : height};
    }
    return std::nullopt;
}

PictureLoad CDIB::Decode(std::span<const uint8_t> bytes, const Limits& limits) {
    // This frees the current bits, so bytes must not point into this object's own buffer.
    Release();
    const auto header = ReadHeader(bytes);
    if (!header) return PictureLoad::Failed;
    // The test uses the full size from the header, even when a JPEG would be reduced to a smaller
    // target.
    if (limits.maxDecodedBytes != 0 && DecodedSize24(header->width, header->height) > limits.maxDecodedBytes)
        return PictureLoad::TooLarge;
    m_source = *header;
    const PictureLoad result = IsJpeg(bytes) ? DecodeJpeg(bytes, limits) : DecodeBmp(bytes);
    if (result != PictureLoad::Loaded) Release();
    return result;
}

PictureLoad CDIB::DecodeJpeg(std::span<const uint8_t> bytes, const Limits& limits) {
    TjHandle handle(tjInitDecompress());
    if (!handle) return PictureLoad::Failed;
    const tjscalingfactor scale = ChooseScale(m_source, limits.targetWidth, limits.targetHeight);
    m_width = TJSCALED(m_source.width, scale);
    m_height = TJSCALED(m_source.height, scale);
    // The size of a single row is the pitch, so the padding rule stays in one place.
    m_pitch = static_cast<size_t>(DecodedSize24(m_width, 1));
    m_bits.resize(m_pitch * static_cast<size_t>(m_height));
    // Any error or warning (a truncated file, bad data) counts as a picture that did not decode.
    if (tjDecompress2(handle.get(), bytes.data(), static_cast<unsigned long>(bytes.size()), m_bits.data(),
                      m_width, static_cast<int>(m_pitch), m_height, TJPF_BGR,
                      TJFLAG_BOTTOMUP | TJFLAG_STOPONWARNING) != 0)
        return PictureLoad::Failed;
    return PictureLoad::Loaded;
}

PictureLoad CDIB::DecodeBmp(std::span<const uint8_t> bytes) {
    const std::unique_ptr<Bitmap> bitmap = ReadBmp(bytes);
    if (!bitmap) return PictureLoad::Failed;
    m_width = bitmap->Width();
    m_height = bitmap->Height();
    m_pitch = static_cast<size_t>(DecodedSize24(m_width, 1));
    m_bits.assign(m_pitch * static_cast<size_t>(m_height), 0);
    for (int32_t y = 0; y < m_height; ++y) {
        // The top row goes last in the buffer: with a height of 3, y = 0 is written to row 2.
        // Padding bytes keep the zero they were assigned.
        uint8_t* row = m_bits.data() + static_cast<size_t>(m_height - 1 - y) * m_pitch;
        for (int32_t x = 0; x < m_width; ++x) {
            const uint32_t rgb = bitmap->Pixel(x, y);
            row[3 * x] = static_cast<uint8_t>(rgb);
            row[3 * x + 1] = static_cast<uint8_t>(rgb >> 8);
            row[3 * x + 2] = static_cast<uint8_t>(rgb >> 16);
        }
    }
    return PictureLoad::Loaded;
}

PictureLoad CDIB::Load(std::u16string_view devicePath, const Limits& limits) {
    // Decode releases too, but it is not reached when the file cannot be read; without this call
    // the old picture would remain.
    Release();
    const auto bytes = ReadDeviceFile(devicePath, kPictureMaxFileBytes);
    if (!bytes) return PictureLoad::Failed;
    return Decode(*bytes, limits);
}

void CDIB::Release() {
    m_source = {};
    m_width = 0;
    m_height = 0;
    m_pitch = 0;
    m_bits.clear();
    // clear alone keeps the capacity, so the memory of a large picture would stay with the object.
    m_bits.shrink_to_fit();
}

BitmapInfoHeader CDIB::Info() const {
    return {m_width, m_height, 24, static_cast<uint32_t>(m_bits.size())};
}

std::optional<std::vector<uint8_t>> ReadDeviceFile(std::u16string_view devicePath, uint64_t maxBytes) {
    const auto host = os::ResolveDevicePath(devicePath);
    if (!host) return std::nullopt;
    std::ifstream in(*host, std::ios::binary);
    if (!in) return std::nullopt;
    in.seekg(0, std::ios::end);
    const auto size = in.tellg();
    if (size < 0 || static_cast<uint64_t>(size) > maxBytes) return std::nullopt;
    in.seekg(0);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // An empty file is a success here and gives an empty vector; Decode then fails it because it
    // matches neither format.
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) return std::nullopt;
    return bytes;
}

}  // namespace platform::gdi

// Reader of bitmap bytes in the OS/2 bitmap format.  Layer: platform/gpi;
// calls cairo (for the decoded image only).
//
// Layout (little-endian throughout):
//   file header, 14 bytes: type "BM", size (4), hotspot x and y (2 + 2),
//     offset of the bits from the start of the file (4);
//   bitmap array header, 14 bytes: type "BA", size (4), offset of the next
//     array element (4), display width and height (2 + 2), followed by the
//     file header of its first bitmap, whose offsets count from the start of
//     the file;
//   information header: its length cbFix (4), then in the old form (cbFix 12)
//     width, height, planes, bits per pixel as 2-byte fields; in the 2.0 form
//     (cbFix 16 to 64) width and height as 4-byte fields, planes and bits per
//     pixel (2 + 2), then, as far as cbFix reaches, compression (4), image
//     size, resolutions, colours used (4, at offset 32), colours important and
//     further fields this reader does not need;
//   colour table right after the information header: blue, green, red per
//     entry, plus one byte of flags in the 2.0 form; 2^bits entries, or the
//     colours used when the 2.0 header gives that number;
//   bits: rows from the bottom up, each padded to a multiple of 4 bytes.
//
// Every field is checked against the buffer before anything it locates is
// read; every count is bounded before it is multiplied.  The file header's
// size field is not checked: writers disagree on whether it holds the size
// of the file or of the header, and the bits' own bounds are checked anyway.
#include <cstdint>
#include <cstring>

#include "platform/gpi/bitmapimpl.h"
#include "platform/gpi/gpierror.h"

namespace gpi {
namespace {

struct Bytes {
    const uint8_t* p;
    size_t size;
    bool Has(uint64_t offset, uint64_t count) const { return offset <= size && count <= size - offset; }
    uint16_t U16(size_t o) const { return static_cast<uint16_t>(p[o] | (p[o + 1] << 8)); }
    uint32_t U32(size_t o) const {
        return static_cast<uint32_t>(p[o]) | (static_cast<uint32_t>(p[o + 1]) << 8) |
               (static_cast<uint32_t>(p[o + 2]) << 16) | (static_cast<uint32_t>(p[o + 3]) << 24);
    }
};

long Damaged(const char* what) {
    return RecordError(GPIERR_BITMAP_DAMAGED, std::string("The bitmap data is damaged: ") + what);
}

// A parsed bitmap: where its colour table and bits lie.
struct Layout {
    BITMAPINFO info;
    size_t table;        // offset of the colour table
    int entrySize;       // 3 or 4 bytes
    size_t bits;         // offset of the bits
    size_t rowBytes;
};

// Parses the information header at `header` and its colour table; the bits
// are at `bits` (none known yet when bitsKnown is false: they follow the
// table).  Checks everything against the buffer.
long ParseInfo(const Bytes& b, size_t header, uint64_t bits, bool bitsKnown, Layout* out) {
    if (!b.Has(header, 4)) return Damaged("the information header is cut off.");
    uint32_t cbFix = b.U32(header);
    BITMAPINFO& info = out->info;
    uint32_t compression = 0, colorsUsed = 0;
    if (cbFix == 12) {
        if (!b.Has(header, 12)) return Damaged("the information header is cut off.");
        info.cx = b.U16(header + 4);
        info.cy = b.U16(header + 6);
        if (b.U16(header + 8) != 1) return Damaged("a bitmap has one plane.");
        info.bitCount = b.U16(header + 10);
        info.newFormat = false;
        out->entrySize = 3;
    } else if (cbFix >= 16 && cbFix <= 64) {
        if (!b.Has(header, cbFix)) return Damaged("the information header is cut off.");
        info.cx = b.U32(header + 4);
        info.cy = b.U32(header + 8);
        if (b.U16(header + 12) != 1) return Damaged("a bitmap has one plane.");
        info.bitCount = b.U16(header + 14);
        if (cbFix >= 20) compression = b.U32(header + 16);
        if (cbFix >= 36) colorsUsed = b.U32(header + 32);
        info.newFormat = true;
        out->entrySize = 4;
    } else {
        return Damaged("the information header has an unknown length.");
    }
    if (info.cx < 1 || info.cy < 1) return Damaged("a bitmap has at least one pixel.");
    if (info.cx > BITMAP_MAX_SIDE || info.cy > BITMAP_MAX_SIDE || info.cx * info.cy > BITMAP_MAX_PIXELS)
        return RecordError(GPIERR_BITMAP_TOO_LARGE, "The bitmap is too large to be drawn.");
    int bc = info.bitCount;
    if (bc != 1 && bc != 4 && bc != 8 && bc != 24)
        return RecordError(GPIERR_BITMAP_UNSUPPORTED, "Only bitmaps of 1, 4, 8 or 24 bits a pixel can be drawn.");
    if (compression != 0)
        return RecordError(GPIERR_BITMAP_UNSUPPORTED, "Compressed bitmaps cannot be drawn.");
    long maxColors = bc == 24 ? 256 : 1L << bc;
    if (colorsUsed > static_cast<uint32_t>(maxColors))
        return Damaged("the colour table has more entries than the pixels can name.");
    info.colors = colorsUsed ? static_cast<long>(colorsUsed) : (bc == 24 ? 0 : maxColors);
    out->table = header + cbFix;
    uint64_t tableEnd = static_cast<uint64_t>(out->table) + static_cast<uint64_t>(info.colors) * out->entrySize;
    if (!b.Has(out->table, tableEnd - out->table)) return Damaged("the colour table runs past the end.");
    if (!bitsKnown) bits = tableEnd;
    if (bits < tableEnd) return Damaged("the bits overlap the headers.");
    out->rowBytes = static_cast<size_t>((static_cast<uint64_t>(info.cx) * bc + 31) / 32 * 4);
    uint64_t need = static_cast<uint64_t>(out->rowBytes) * static_cast<uint64_t>(info.cy);
    if (!b.Has(bits, need)) return Damaged("the bits run past the end.");
    out->bits = static_cast<size_t>(bits);
    return 0;
}

// Parses a file ("BM" or "BA") starting at offset 0.
long ParseFile(const Bytes& b, Layout* out) {
    if (!b.Has(0, 14)) return Damaged("the file header is cut off.");
    size_t fileHeader = 0;
    if (b.p[0] == 'B' && b.p[1] == 'A') {
        fileHeader = 14;
        if (!b.Has(fileHeader, 14)) return Damaged("the first bitmap of the array is cut off.");
    }
    if (b.p[fileHeader] != 'B' || b.p[fileHeader + 1] != 'M')
        return RecordError(GPIERR_BITMAP_UNSUPPORTED, "The data is not a bitmap file.");
    uint32_t offBits = b.U32(fileHeader + 10);
    return ParseInfo(b, fileHeader + 14, offBits, true, out);
}

long ParsePacked(const Bytes& b, Layout* out) {
    if (!b.Has(0, 4)) return Damaged("the length of the bitmap information is cut off.");
    uint64_t bits = 4 + static_cast<uint64_t>(b.U32(0));
    return ParseInfo(b, 4, bits, true, out);
}

long Decode(const Bytes& b, const Layout& l, HBITMAP* out) {
    *out = nullptr;
    const BITMAPINFO& info = l.info;
    uint32_t palette[256];
    for (long i = 0; i < 256; ++i) palette[i] = 0xFF000000u;   // entries the table lacks: black
    for (long i = 0; i < info.colors && i < 256; ++i) {
        const uint8_t* e = b.p + l.table + static_cast<size_t>(i) * l.entrySize;
        palette[i] = 0xFF000000u | (uint32_t(e[2]) << 16) | (uint32_t(e[1]) << 8) | e[0];
    }
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(info.cx),
                                                    static_cast<int>(info.cy));
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return RecordError(GPIERR_OUT_OF_MEMORY, "Out of memory for the bitmap.");
    }
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (long row = 0; row < info.cy; ++row) {
        const uint8_t* src = b.p + l.bits + static_cast<size_t>(row) * l.rowBytes;
        uint32_t* dst = reinterpret_cast<uint32_t*>(data + (info.cy - 1 - row) * stride);
        for (long x = 0; x < info.cx; ++x) {
            switch (info.bitCount) {
            case 1: dst[x] = palette[(src[x >> 3] >> (7 - (x & 7))) & 1]; break;
            case 4: dst[x] = palette[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 15]; break;
            case 8: dst[x] = palette[src[x]]; break;
            default: {
                const uint8_t* px = src + x * 3;
                dst[x] = 0xFF000000u | (uint32_t(px[2]) << 16) | (uint32_t(px[1]) << 8) | px[0];
            }
            }
        }
    }
    cairo_surface_mark_dirty(s);
    *out = WrapSurface(s);
    if (!*out) return RecordError(GPIERR_OUT_OF_MEMORY, "Out of memory for the bitmap.");
    return 0;
}

} // namespace

long ReadBitmapFile(const void* data, size_t size, HBITMAP* out) {
    *out = nullptr;
    Bytes b{static_cast<const uint8_t*>(data), data ? size : 0};
    Layout l;
    if (long rc = ParseFile(b, &l)) return rc;
    return Decode(b, l, out);
}

long ReadPackedBitmap(const void* data, size_t size, HBITMAP* out) {
    *out = nullptr;
    Bytes b{static_cast<const uint8_t*>(data), data ? size : 0};
    Layout l;
    if (long rc = ParsePacked(b, &l)) return rc;
    return Decode(b, l, out);
}

long QueryPackedBitmapInfo(const void* data, size_t size, BITMAPINFO* info) {
    Bytes b{static_cast<const uint8_t*>(data), data ? size : 0};
    Layout l;
    if (long rc = ParsePacked(b, &l)) return rc;
    *info = l.info;
    return 0;
}

} // namespace gpi

// Bitmaps: pictures loaded from PNG files or from bytes in the OS/2 bitmap
// format, drawn at a point or stretched into a rectangle, and the memory
// bitmaps that presentation spaces draw into.  Layer: platform/gpi; calls
// cairo.
//
// Bitmap coordinates are pixels with (0, 0) at the bottom-left, like page
// coordinates.  Bytes in the OS/2 format are read only after every header
// field has been checked against the size of the buffer: damaged bytes are
// refused with GPIERR_BITMAP_DAMAGED, never read past their end.
#pragma once

#include <cstddef>
#include <string>

#include "platform/gpi/gpi.h"

namespace gpi {

// Largest width or height, and largest number of pixels, of a bitmap this
// layer decodes or makes (larger ones give GPIERR_BITMAP_TOO_LARGE).
constexpr long BITMAP_MAX_SIDE = 32767;
constexpr long BITMAP_MAX_PIXELS = 1L << 26;

// What the headers of OS/2 bitmap bytes say.
struct BITMAPINFO {
    long cx;
    long cy;
    int bitCount;        // 1, 4, 8 or 24
    long colors;         // entries of the colour table
    bool newFormat;      // the 2.0 information header (else the old 12-byte one)
};

// A bitmap of cx by cy pixels, all white.  Null (with the error recorded) for
// sizes below 1 or beyond the limits, or out of memory.
HBITMAP CreateBitmap(long cx, long cy);
// Releases a bitmap; a memory presentation space on it keeps it alive until
// it is destroyed too.
void DeleteBitmap(HBITMAP bmp);
long QueryBitmapSize(HBITMAP bmp, SIZEL* size);

// A PNG image from bytes or from a file (the program's resource bitmaps).
long LoadPNG(const void* data, size_t size, HBITMAP* out);
long LoadPNGFile(const std::string& path, HBITMAP* out);
// Writes a bitmap as a PNG file.
long SavePNGFile(HBITMAP bmp, const std::string& path);

// Bytes of an OS/2 bitmap file: a file header ("BM"), or a bitmap array
// ("BA") whose first bitmap is taken, then the information header (the old
// 12-byte form or the 2.0 form), the colour table and the bits, which the
// file header locates.  Uncompressed bitmaps of 1, 4, 8 and 24 bits a pixel.
long ReadBitmapFile(const void* data, size_t size, HBITMAP* out);
// Packed bitmap bytes, as binary values hold them: a 4-byte little-endian
// length N, the information header and its colour table, and the bits from
// offset 4 + N to the end.
long ReadPackedBitmap(const void* data, size_t size, HBITMAP* out);
// The headers of packed bitmap bytes, checked as by ReadPackedBitmap, without
// decoding the bits.
long QueryPackedBitmapInfo(const void* data, size_t size, BITMAPINFO* info);

// Draws the part src of a bitmap (pixels, right and top exclusive; null: the
// whole bitmap) with its bottom-left at pt, one bitmap pixel per page unit.
long DrawBitmap(HPS hps, HBITMAP bmp, const POINTL& pt, const RECTL* src = nullptr);
// Draws the part src (as above) stretched over target (inclusive corners),
// each target cell taking the nearest source pixel.
long DrawBitmapStretched(HPS hps, HBITMAP bmp, const RECTL& target, const RECTL* src = nullptr);
// Decodes packed bitmap bytes and draws the whole bitmap stretched over target.
long DrawPackedBitmap(HPS hps, const void* data, size_t size, const RECTL& target);

} // namespace gpi

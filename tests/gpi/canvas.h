// A memory bitmap with a presentation space on it, for the drawing layer's
// pixel tests, and helpers to read what was drawn.
#pragma once

#include <set>
#include <string>
#include <utility>

#include "platform/gpi/gpibitmap.h"
#include "platform/gpi/gpi.h"

namespace gpitest {

using Cell = std::pair<int, int>;   // (x, y) in page coordinates

class Canvas {
public:
    Canvas(int cx, int cy, long units = PU_PELS) : cx_(cx), cy_(cy) {
        bmp_ = gpi::CreateBitmap(cx, cy);
        ps_ = gpi::CreateMemoryPS(bmp_, units);
    }
    ~Canvas() {
        gpi::DestroyPS(ps_);
        gpi::DeleteBitmap(bmp_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HPS ps() const { return ps_; }
    HBITMAP bitmap() const { return bmp_; }
    int cx() const { return cx_; }
    int cy() const { return cy_; }

    // RGB of the pixel of cell (x, y) of a pixel-unit canvas.
    uint32_t At(int x, int y) const {
        uint32_t rgb = 0xDEADBE;
        gpi::QueryPel(ps_, POINTL{x, y}, &rgb);
        return rgb;
    }
    // Every pixel, for comparing whole pictures.
    std::string Snapshot() const {
        std::string s;
        for (int y = 0; y < cy_; ++y)
            for (int x = 0; x < cx_; ++x) {
                uint32_t p = At(x, y);
                s.append(reinterpret_cast<const char*>(&p), 3);
            }
        return s;
    }
    // The cells whose pixel is not `background`.
    std::set<Cell> Painted(uint32_t background = 0xFFFFFF) const {
        std::set<Cell> out;
        for (int y = 0; y < cy_; ++y)
            for (int x = 0; x < cx_; ++x)
                if (At(x, y) != background) out.insert({x, y});
        return out;
    }
    // Fills the canvas with a pattern of many colours, so that an inversion
    // shows wherever it happens.
    void Pattern() {
        for (int y = 0; y < cy_; ++y)
            for (int x = 0; x < cx_; ++x)
                gpi::FillRect(ps_, RECTL{x, y, x + 1, y + 1}, (x * 7 + y * 3) % 16);
    }

private:
    int cx_, cy_;
    HBITMAP bmp_ = nullptr;
    HPS ps_ = nullptr;
};

// Cells of a rectangle's outline / of the whole rectangle (inclusive).
inline std::set<Cell> OutlineCells(int l, int b, int r, int t) {
    std::set<Cell> s;
    for (int x = l; x <= r; ++x) {
        s.insert({x, b});
        s.insert({x, t});
    }
    for (int y = b; y <= t; ++y) {
        s.insert({l, y});
        s.insert({r, y});
    }
    return s;
}
inline std::set<Cell> AreaCells(int l, int b, int r, int t) {
    std::set<Cell> s;
    for (int x = l; x <= r; ++x)
        for (int y = b; y <= t; ++y) s.insert({x, y});
    return s;
}

inline std::string Describe(const std::set<Cell>& cells) {
    std::string s;
    for (const Cell& c : cells) s += "(" + std::to_string(c.first) + "," + std::to_string(c.second) + ")";
    return s;
}

} // namespace gpitest

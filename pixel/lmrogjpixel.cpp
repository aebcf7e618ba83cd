/*
 * Holds the whole canvas as a row-major grid of colours with a parallel grid of per-pixel info
 * words. Pixels can be read and written by canvas point, by index, or by point within the working
 * area, which the option values offset. Info writes grow two inclusive rectangles: the used one
 * bounds what ClearAllPGInfos must wipe, and the changed one batches notifications until
 * TakePGInfoChange empties it. Other methods gather pixels for the zoomed editor's transforms,
 * render cells as DEFCHR text, and save or load the colour plane through a property store with
 * version checks.
 */
#include "pixel/lmrogjpixel.h"

#include <QApplication>
#include <algorithm>
#include <cstring>

#include "foundation/fxrevpropstore.h"
#include "foundation/fxsharedvalues.h"
#include "foundation/fxutils.h"
#include "pixel/lmrestate.h"
#include "pixel/lmrgoption.h"
#include "platform/inputfile.h"
#include "platform/uiservices.h"

namespace {

bool OnCanvas(int x, int y) {
    return x >= 0 && x < CLmrOGJPixel::OGJP_WIDTH && y >= 0 && y < CLmrOGJPixel::OGJP_HEIGHT;
}

// v in upper-case hex, zero-padded to w digits and cut to its last w.
void AppendHex(std::string& text, DWORD v, int w) {
    static const char kDigits[] = "0123456789ABCDEF";
    // Digits go most significant first; v = 0x1A3 with w = 2 gives "A3", the higher digit dropped.
    for (int i = w - 1; i >= 0; --i) text += kDigits[(v >> (4 * i)) & 0xF];
}

// Logs the reason code and returns 0, so a failing read can end in one return statement.
int FailRead(const char* reason) {
    LogWrite(std::string("OGJPixelFromFile Fail Reason ") + reason);
    return 0;
}

DWORD ZoomDrawColor() {
    const CLmrEGJPEState* state = LmrEGJPEState();
    // Without a zoomed-editor state the draw colour counts as black (0).
    return state ? state->m_dwDrawColor : 0x000000;
}

// The inclusive rectangle grown to cover another (a null one covers nothing).
CRect GrownBy(const CRect& r, const CRect& more) {
    if (LmrIsNullRect(r)) return more;
    return CRect(std::min(r.left, more.left), std::min(r.top, more.top),
                 std::max(r.right, more.right), std::max(r.bottom, more.bottom));
}

}  // namespace

int LmrGetVersionNumber() { return VersionCodeOf(LUMARET_VERSION_TEXT); }

// Starts with every pixel white, every info word 0 and both rectangles null, so the first
// SetPGInfo starts them afresh.
CLmrOGJPixel::CLmrOGJPixel()
    : m_dwColors(OGJP_COUNT, kWhite),
      m_dwPGInfos(OGJP_COUNT, 0),
      m_rcPGInfoUsed(LmrNullRect()),
      m_rcPGInfoChanged(LmrNullRect()) {}

CLmrOGJPixel::~CLmrOGJPixel() = default;

int CLmrOGJPixel::GetJPixelByOSLPoint(int x, int y) const {
    // Off the canvas the result is -1, which no 24-bit colour equals; colours are stored row by
    // row, so (x, y) sits at x + OGJP_WIDTH * y.
    if (!OnCanvas(x, y)) return -1;
    return static_cast<int>(m_dwColors[static_cast<size_t>(x + OGJP_WIDTH * y)]);
}

void CLmrOGJPixel::SetJPixelByOSLPoint(int x, int y, DWORD color) {
    if (OnCanvas(x, y)) m_dwColors[static_cast<size_t>(x + OGJP_WIDTH * y)] = color;
}

int CLmrOGJPixel::GetJPixelByOSLIndex(int index) const {
    if (index < 0 || index >= OGJP_COUNT) return -1;
    return static_cast<int>(m_dwColors[static_cast<size_t>(index)]);
}

void CLmrOGJPixel::SetJPixelByOSLIndex(int index, DWORD color) {
    if (index >= 0 && index < OGJP_COUNT) m_dwColors[static_cast<size_t>(index)] = color;
}

int CLmrOGJPixel::GetJPixelByESLPoint(int x, int y) const {
    // Working-area coordinates: the area's top-left cell from the options, times OGJP_CELL, is
    // added; a point that lands off the canvas reads -1 as any other would.
    return GetJPixelByOSLPoint(x + LmrOpt().omlegjpleft * OGJP_CELL,
                               y + LmrOpt().omlegjptop * OGJP_CELL);
}

void CLmrOGJPixel::SetJPixelByESLPoint(int x, int y, DWORD color) {
    SetJPixelByOSLPoint(x + LmrOpt().omlegjpleft * OGJP_CELL, y + LmrOpt().omlegjptop * OGJP_CELL,
                        color);
}

void CLmrOGJPixel::SetJPixelByESLIndex(int index, DWORD color) {
    // The index runs row by row through the working area, mlegjpwidth cells wide; with an area 32
    // pixels wide, index 70 is (6, 2).
    const int width = LmrOpt().mlegjpwidth * OGJP_CELL;
    SetJPixelByESLPoint(index % width, index / width, color);
}

DWORD CLmrOGJPixel::GetPGInfoByOSLPoint(int x, int y) const {
    return OnCanvas(x, y) ? m_dwPGInfos[static_cast<size_t>(x + OGJP_WIDTH * y)] : 0;
}

DWORD CLmrOGJPixel::GetPGInfoByESLPoint(int x, int y) const {
    return GetPGInfoByOSLPoint(x + LmrOpt().omlegjpleft * OGJP_CELL,
                               y + LmrOpt().omlegjptop * OGJP_CELL);
}

void CLmrOGJPixel::SetPGInfo(int x, int y, DWORD color, DWORD mark, int merge) {
    if (!OnCanvas(x, y)) return;
    DWORD& value = m_dwPGInfos[static_cast<size_t>(x + OGJP_WIDTH * y)];
    // With merge the new bits are ORed into the stored word, otherwise they replace it; a write
    // that leaves the word as it was neither grows the rectangles nor notifies.
    const DWORD next = merge ? (value | color | mark) : (color | mark);
    if (next == value) return;
    value = next;
    const CRect here(x, y, x, y);
    m_rcPGInfoUsed = GrownBy(m_rcPGInfoUsed, here);
    PGInfoChanged(here);
}

void CLmrOGJPixel::PGInfoChanged(const CRect& rect) {
    // OnPGInfoChanged fires only when the changed rectangle turns from null to set; later changes
    // only grow it until TakePGInfoChange hands it out and nulls it, so a burst of writes makes
    // one notification.
    const bool first = LmrIsNullRect(m_rcPGInfoChanged);
    m_rcPGInfoChanged = GrownBy(m_rcPGInfoChanged, rect);
    if (first) OnPGInfoChanged();
}

CRect CLmrOGJPixel::TakePGInfoChange() {
    const CRect changed = m_rcPGInfoChanged;
    m_rcPGInfoChanged = LmrNullRect();
    return changed;
}

void CLmrOGJPixel::OGJPClear() { std::fill(m_dwColors.begin(), m_dwColors.end(), kWhite); }

void CLmrOGJPixel::ClearAllPGInfos() {
    // Only the rows and columns of the used rectangle can hold non-zero words, so just those are
    // wiped, bounds included; the used rectangle is nulled before the change is reported.
    if (LmrIsNullRect(m_rcPGInfoUsed)) return;
    const CRect used = m_rcPGInfoUsed;
    m_rcPGInfoUsed = LmrNullRect();
    for (LONG y = used.top; y <= used.bottom; ++y) {
        const auto row = m_dwPGInfos.begin() + OGJP_WIDTH * y;
        std::fill(row + used.left, row + used.right + 1, 0);
    }
    PGInfoChanged(used);
}

CRect CLmrOGJPixel::GetWorkingAreaOSLRect() {
    const LmrOptionValues& o = LmrOpt();
    // Inclusive bounds: with omlegjpleft 1, mlegjpwidth 2 and OGJP_CELL c, x runs from c to 3c -
    // 1.
    return CRect(o.omlegjpleft * OGJP_CELL, o.omlegjptop * OGJP_CELL,
                 (o.omlegjpleft + o.mlegjpwidth) * OGJP_CELL - 1,
                 (o.omlegjptop + o.mlegjpheight) * OGJP_CELL - 1);
}

void CLmrOGJPixel::GetUJPixelByPGInfo(std::vector<DWORD>& xs, std::vector<DWORD>& ys,
                                      std::vector<DWORD>& colors, const CRect* rect) const {
    xs.clear();
    ys.clear();
    colors.clear();
    const CRect area = rect ? *rect : GetWorkingAreaOSLRect();
    // The area is clamped to the canvas, so a rectangle partly off it yields only on-canvas
    // pixels.
    const int left = std::max<int>(area.left, 0), right = std::min<int>(area.right, OGJP_WIDTH - 1);
    const int top = std::max<int>(area.top, 0),
              bottom = std::min<int>(area.bottom, OGJP_HEIGHT - 1);
    const DWORD drawColor = ZoomDrawColor();
    // Columns are walked outermost, so results come column by column, each from top to bottom.
    for (int x = left; x <= right; ++x) {
        for (int y = top; y <= bottom; ++y) {
            const size_t i = static_cast<size_t>(x + OGJP_WIDTH * y);
            const DWORD pg = m_dwPGInfos[i];
            // Only info words from kPGMark through 0x1FFFFFF count, and pixels already in the draw
            // colour are left out.
            if (pg < kPGMark || pg > 0x1FFFFFF || m_dwColors[i] == drawColor) continue;
            xs.push_back(static_cast<DWORD>(x));
            ys.push_back(static_cast<DWORD>(y));
            colors.push_back(m_dwColors[i]);
        }
    }
}

int CLmrOGJPixel::GetUJPixelForKGJPEdit(std::vector<DWORD>& xs, std::vector<DWORD>& ys,
                                        std::vector<DWORD>& colors, int kind) const {
    xs.clear();
    ys.clear();
    colors.clear();
    // Kinds 3, 4 and 9 need no pixels and succeed with empty lists; any kind outside 5 to 8 fails
    // with 0.
    if (kind == 3 || kind == 4 || kind == 9) return 1;
    if (kind < 5 || kind > 8) return 0;
    const CLmrEGJPEState* state = LmrEGJPEState();
    // A placed selection bounds the edit; otherwise the whole working area does.
    CRect area = state && state->HasSelection() ? state->m_rcPlaced : GetWorkingAreaOSLRect();
    area.left = std::max<LONG>(area.left, 0);
    area.top = std::max<LONG>(area.top, 0);
    area.right = std::min<LONG>(area.right, OGJP_WIDTH - 1);
    area.bottom = std::min<LONG>(area.bottom, OGJP_HEIGHT - 1);
    auto take = [&](int x, int y) {
        xs.push_back(static_cast<DWORD>(x));
        ys.push_back(static_cast<DWORD>(y));
        colors.push_back(static_cast<DWORD>(GetJPixelByOSLPoint(x, y)));
    };
    // Kind 5 takes the left column, 6 the right, 7 the top row and 8 the bottom row, each in
    // reading order.
    if (kind == 5 || kind == 6) {
        const int x = kind == 5 ? area.left : area.right;
        for (int y = area.top; y <= area.bottom; ++y) take(x, y);
    } else {
        const int y = kind == 7 ? area.top : area.bottom;
        for (int x = area.left; x <= area.right; ++x) take(x, y);
    }
    return 1;
}

void CLmrOGJPixel::BHFCreate(CRevolver& bitmap, CPoint cell) const {
    bitmap.Free();
    BYTE bytes[32] = {};
    const int x0 = cell.x * OGJP_CELL, y0 = cell.y * OGJP_CELL;
    // Only black (0) pixels set bits; each cell row takes two bytes with the leftmost pixel in the
    // top bit, so pixel 9 of row 3 sets 0x40 in byte 7.
    for (int y = 0; y < OGJP_CELL; ++y)
        for (int x = 0; x < OGJP_CELL; ++x)
            if (GetJPixelByOSLPoint(x0 + x, y0 + y) == 0)
                bytes[2 * y + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
    bitmap.Append(bytes, 32);
}

int CLmrOGJPixel::SHFCreate(std::string& text, CPoint cell, int code) const {
    CRevolver bitmap;
    BHFCreate(bitmap, cell);
    BYTE bytes[32];
    if (!bitmap.ReadAt(bytes, 32, 0)) return 0;
    // The shfdindent option gives the number of leading tabs; a negative value gives none.
    const std::string indent(static_cast<size_t>(std::max(0, LmrGOption().GetInt("shfdindent", 1))),
                             '\t');
    const std::string lineStart = indent + "  ";
    text = indent + "DEFCHR &H";
    // Codes 0 to 255 take two hex digits, others four (cut to the last four).
    AppendHex(text, static_cast<DWORD>(code), code >= 0 && code < 256 ? 2 : 4);
    text += ",_\r\n";
    text += lineStart;
    for (int i = 0; i < 32; ++i) {
        text += "&H";
        AppendHex(text, bytes[i], 2);
        if (i < 31) text += ',';
        // A continuation "_" and CRLF after bytes 7, 15 and 23 lay the 32 bytes out as four lines
        // of eight.
        if (i == 7 || i == 15 || i == 23) {
            text += "_\r\n";
            text += lineStart;
        }
    }
    return 1;
}

void CLmrOGJPixel::GSHFCreate(std::string& text, const CRect& cells, int startCode) const {
    text.clear();
    int code = startCode;
    std::string one;
    // Cells go row by row with consecutive codes: cells (0,0) to (1,1) from code 0x41 give 0x41
    // and 0x42 for the top row and 0x43 and 0x44 below, joined by CRLF.
    for (LONG y = cells.top; y <= cells.bottom; ++y) {
        for (LONG x = cells.left; x <= cells.right; ++x) {
            SHFCreate(one, CPoint(x, y), code++);
            if (!text.empty()) text += "\r\n";
            text += one;
        }
    }
}

int CLmrOGJPixel::OGJPixelToFile(const std::string& path) const {
    CFxRevPropStore store;
    CRevolver plane;
    std::vector<BYTE> bytes(OGJP_FILE_BYTES);
    // Each colour takes four bytes, in the order DWordToBytes writes them.
    for (size_t i = 0; i < m_dwColors.size(); ++i) DWordToBytes(m_dwColors[i], &bytes[4 * i]);
    plane.Append(bytes.data(), OGJP_FILE_BYTES);
    store.SetRevolver("ogjpixel", plane);
    // All three requirement versions are written as 100, so a reader whose version is 100 or more
    // loads the file without a warning.
    store.SetInt("erqversion", 100);
    store.SetInt("frqversion", 100);
    store.SetInt("grqversion", 100);
    store.SetInt("wrversion", LmrGetVersionNumber());
    return store.ToFile(path) ? 1 : 0;
}

int CLmrOGJPixel::OGJPixelFromFile(const std::string& path) {
    std::string bytes;
    // The file is read whole, up to kMaxLmrFileBytes; any read error fails with reason 1.0.
    if (ReadInputFile(path, bytes, kMaxLmrFileBytes) != InputFileError::None)
        return FailRead("1.0");
    CRevolver buffer;
    buffer.Append(bytes.data(), static_cast<int>(bytes.size()));
    return OGJPixelFromRevolver(buffer);
}

int CLmrOGJPixel::OGJPixelFromRevolver(const CRevolver& bytes) {
    CFxRevPropStore store;
    if (!store.FromRevolver(bytes)) return FailRead("1.1");
    const int e = store.GetInt("erqversion", 0);
    const int f = store.GetInt("frqversion", 0);
    const int g = store.GetInt("grqversion", 0);
    // Each of the three requirement versions must be present and non-zero.
    if (e == 0 || f == 0 || g == 0) return FailRead("2.0");
    const int version = LmrGetVersionNumber();
    // The checks run from the strictest: below grqversion the load stops; below frqversion, or
    // else below erqversion, a warning is shown and loading goes on.
    if (version < g) return FailRead("3.0");
    if (version < f)
        MessageBox("Orvanta version is old. Data may appear mixed-up. Please upgrade.",
                   "Unsuitable Program Version", MB_OK, QApplication::activeWindow());
    else if (version < e)
        MessageBox(
            "Orvanta version is old. Some elements could be omitted. Please upgrade your "
            "Dravik.",
            "Unsuitable Program Version", MB_OK, QApplication::activeWindow());
    const CRevolver* plane = store.FindRevolver("ogjpixel");
    if (plane == nullptr) return FailRead("4.0");
    // The whole plane must be there before a single pixel changes.
    const CRevolver& block = *plane;
    if (block.GetLength() < OGJP_FILE_BYTES) return FailRead("5.0");
    std::vector<BYTE> raw(OGJP_FILE_BYTES);
    if (!block.ReadAt(raw.data(), OGJP_FILE_BYTES, 0)) return FailRead("5.1");
    // The top byte is dropped: a colour has 24 bits.
    for (size_t i = 0; i < m_dwColors.size(); ++i)
        m_dwColors[i] = DWordFromBytes(&raw[4 * i]) & 0xFFFFFF;
    return 1;
}

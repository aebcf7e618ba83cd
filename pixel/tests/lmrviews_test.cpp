// The two views and their tool frames driven by mouse and key events.

#include <QClipboard>
#include <QKeyEvent>
#include <QMainWindow>
#include <set>

#include "pixel/lmrmwindow.h"
#include "pixel/lmrnotice.h"
#include "pixeltesting.h"
#include "platform/clipboard.h"
#include "platform/uiservices.h"
#include "viewstesting.h"

namespace {

using viewtest::ViewsTest;
using Pixels = std::vector<std::pair<int, int>>;

// Black and white as the DWORD pixel values the canvas stores and FromQRgb returns. Most checks
// below either count these two values or compare against them.
constexpr DWORD kBlack = 0x000000;
constexpr DWORD kWhite = 0xFFFFFF;

// ---- Coordinates ---------------------------------------------------------

TEST_F(ViewsTest, ZoomedViewMapsClientPointsToCanvasPixels) {
    // Each case sets a square breadth, maps one client point and expects an OSL point. With
    // breadth 13, a square plus its one-pixel gap spans 14 client pixels. So client 53 is (53 -
    // 40) / 14 = 0 squares in and maps to 16, while 54 is one square in and maps to 17.
    struct Case {
        int breadth, clientX, clientY, oslX, oslY;
    } cases[] =
        {
            // Default area at cell (1, 2): OSL origin (16, 32); squares 13 + 1 gap.
            {13, 40, 40, 16, 32},
            {13, 53, 53, 16, 32},  // the gap belongs to the square before it
            {13, 54, 54, 17, 33},
            {13, 39, 39, 15, 31},  // the margin maps before the area (floor)
            {13, 26, 40, 15, 32},
            {13, 25, 40, 14, 32},
            {1, 40 + 2 * 31, 40 + 2 * 15, 47, 47},
            {1, 40 + 2 * 32, 40, 48, 32},
        };
    // Before each mapping, the breadth goes through the option store, is refreshed and the scroll
    // size is reset, so each case sees only its own breadth. Points left of client 40 floor toward
    // the margin: 26 is (26 - 40) / 14 = -1, giving 15, and 25 is -15 / 14, floored to -2, giving
    // 14.
    for (const Case& c : cases) {
        LmrGOption().SetInt("ejpbreadth", c.breadth);
        LmrGOption().Refresh();
        zoom().ResetScrollSize();
        const CPoint p = zoom().ClientToOSL(CPoint(c.clientX, c.clientY));
        EXPECT_EQ(p, CPoint(c.oslX, c.oslY)) << c.breadth << " " << c.clientX << "," << c.clientY;
    }
    // This is checked after the last case, so the breadth is 1 and the pitch is 2. The area's 2 x
    // 1 cells of 16 pixels then span 16 * 2 * 2 = 64 by 16 * 1 * 2 = 32 client pixels, and a fixed
    // 78 is added to each.
    EXPECT_EQ(zoom().GetScrollSize(), CSize(16 * 2 * 2 + 78, 16 * 1 * 2 + 78));
}

// The checked points imply squares 13 wide with a one-pixel gap. Square (0, 0) of the area covers
// client 40..52, the gap column is 53, and square (1, 0) starts at 54. So 54 + 6 and 68 + 6 land
// in the middle of the area's second and third squares.
TEST_F(ViewsTest, ZoomedViewPaintsSquaresGridAndFrame) {
    canvas().SetJPixelByOSLPoint(16, 32, kBlack);
    // The layer mark is bit 24 of the info value, the same bit the text carving check counts; the
    // colour part alone does not show.
    canvas().SetPGInfo(17, 32, 0x0000FF, 0x1000000, 0);  // a layer pixel shows over the canvas
    canvas().SetPGInfo(18, 32, 0x0000FF, 0, 0);          // without the mark it does not
    QImage image;
    zoom().RenderTo(image);
    auto at = [&](int x, int y) { return FromQRgb(image.pixel(x, y)); };
    EXPECT_EQ(at(40, 40), kBlack);
    EXPECT_EQ(at(52, 52), kBlack);
    EXPECT_EQ(at(53, 40), 0xF0F0F0u);  // the gap
    EXPECT_EQ(at(54 + 6, 46), 0x0000FFu);
    EXPECT_EQ(at(68 + 6, 46), kWhite);
    EXPECT_EQ(at(39, 39), 0x505050u);  // the frame, one pixel outside
    // A point well inside the margin, away from the frame, reads the margin's own colour.
    EXPECT_EQ(at(10, 10), 0x828282u);
    // The last square of the area ends one gap before the frame.
    const int end = 40 + 32 * 14 - 1;
    // Thirty-two squares of pitch 14 from client 40 put the last square at 474..486 and its gap at
    // 487, which the frame takes instead. Client 486 is still inside that square and stays white
    // because nothing was drawn there.
    EXPECT_EQ(at(end - 1, 41), kWhite);
    EXPECT_EQ(at(end, 41), 0x505050u);
}

// The whole-canvas view draws OSL pixels 1:1 from client (40, 40), so OSL (16, 0) sits at client
// 56. Cells alternate their shading, and cell (1, 0) is one of the odd ones.
TEST_F(ViewsTest, WholeCanvasViewShadesCheckerboardAndFramesTheArea) {
    canvas().SetJPixelByOSLPoint(0, 0, kBlack);
    canvas().SetJPixelByOSLPoint(16, 0, kBlack);  // cell (1, 0): odd, lightened
    QImage image;
    canvas().RenderTo(image);
    auto at = [&](int x, int y) { return FromQRgb(image.pixel(x, y)); };
    EXPECT_EQ(at(40, 40), kBlack);
    EXPECT_EQ(at(41, 40), kWhite);
    EXPECT_EQ(at(56, 40), kBlack);     // black lightened by 20 % stays black
    // White 255 less 4 % is 244.8, and the expected 0xF4 shows it is kept at 244 rather than
    // rounded up.
    EXPECT_EQ(at(57, 40), 0xF4F4F4u);  // white darkened by 4 %
    EXPECT_EQ(at(39, 39), 0x505050u);  // canvas frame
    // Working area (1, 2) 2 x 1 cells: x 16..47, y 32..47; innermost frame.
    EXPECT_EQ(at(40 + 16 - 1, 40 + 32 + 3), 0x5367D2u);
    // The area's x range of 16..47 puts its innermost outline one pixel outside each side: client
    // 40 + 15 on the left and 40 + 48 on the right. Both are sampled three rows into the area's
    // height.
    EXPECT_EQ(at(40 + 48, 40 + 32 + 3), 0x5367D2u);
    // Each further outline is the one inside it lightened by 40 % of itself.
    EXPECT_EQ(at(40 + 16 - 2, 40 + 32 + 3), 0x7490FFu);
    EXPECT_EQ(at(40 + 16 - 3, 40 + 32 + 3), 0xA2C9FFu);
}

// ---- Pencil --------------------------------------------------------------

TEST_F(ViewsTest, PencilClickOnSameColourAddsNoStep) {
    // A left click at area pixel (3, 4), with the default pencil and colour, paints OSL (19, 36)
    // black and records one undo step.
    QTest::mouseClick(zoomPort(), Qt::LeftButton, Qt::NoModifier, AtArea(3, 4));
    ASSERT_EQ(canvas().GetYUStepCount(), 1);
    EXPECT_EQ(canvas().GetJPixelByOSLPoint(16 + 3, 32 + 4), static_cast<int>(kBlack));
    QTest::mouseClick(zoomPort(), Qt::LeftButton, Qt::NoModifier, AtArea(3, 4));
    // Painting a pixel the colour it already has records no step, and the view is idle again after
    // the release.
    EXPECT_EQ(canvas().GetYUStepCount(), 1);
    EXPECT_EQ(zoom().m_nMode, CLmrEGJPEState::EM_IDLE);
}

// The drag goes straight from the first point to the last with no points between them. So the 11
// black pixels can only come from the view joining the two ends, one per column from x 16 to x 26.
TEST_F(ViewsTest, FastPencilDragMarksAConnectedLine) {
    DragZoom({AtArea(0, 0), AtArea(10, 3)});
    const Pixels black = PixelsOf(kBlack, CLmrOGJPixel::GetWorkingAreaOSLRect());
    ASSERT_EQ(black.size(), 11u);
    std::set<std::pair<int, int>> set(black.begin(), black.end());
    EXPECT_TRUE(set.count({16, 32}));
    EXPECT_TRUE(set.count({26, 35}));
    // Each column once, each step at most one row.
    for (int x = 16; x <= 26; ++x) {
        // Each column from 16 to 26 must hold exactly one black pixel in rows 32..35, so the
        // stroke leaves no gaps and never doubles up a column.
        int rows = 0;
        for (int y = 32; y <= 35; ++y) rows += static_cast<int>(set.count({x, y}));
        EXPECT_EQ(rows, 1) << x;
    }
    // The whole stroke, however many pixels it paints, is recorded as a single step.
    EXPECT_EQ(canvas().GetYUStepCount(), 1);
}

TEST_F(ViewsTest, PencilOutsideTheWorkingAreaNeverStartsAStroke) {
    // A stroke earlier leaves its last point behind.
    QTest::mouseClick(zoomPort(), Qt::LeftButton, Qt::NoModifier, AtArea(1, 1));
    // The earlier click leaves one step and one black pixel at area (1, 1), which is OSL (17, 33).
    ASSERT_EQ(canvas().GetYUStepCount(), 1);
    // From the margin into the area: nothing, and no line from the old point.
    DragZoom({QPoint(10, 10), AtArea(8, 8), AtArea(9, 8)});
    EXPECT_EQ(canvas().GetYUStepCount(), 1);
    EXPECT_EQ(PixelsOf(kBlack, CLmrOGJPixel::GetWorkingAreaOSLRect()).size(), 1u);
}

// ---- Shapes --------------------------------------------------------------

struct ShapeCase {
    // Shown through SCOPED_TRACE so that a failing case names itself. The button ids map to tools
    // as the tooltip check lists them: 28010 Line, 28011 Box, 28012 Ellipse, 28013 Filled Box and
    // 28015 Filled Ellipse.
    const char* name;
    int button;          // the tool's button
    int x1, y1, x2, y2;  // relative to the area
    Pixels expected;     // relative to the area
};

// Builds a box from (l, t) to (r, b) inclusive, row by row. The unfilled form keeps only pixels on
// one of the four edges, so Box(1, 1, 4, 3, false) gives 4 + 2 + 4 = 10 pixels. There are no
// duplicates because each position is visited once.
Pixels Box(int l, int t, int r, int b, bool filled) {
    Pixels out;
    for (int y = t; y <= b; ++y)
        for (int x = l; x <= r; ++x)
            if (filled || x == l || x == r || y == t || y == b) out.emplace_back(x, y);
    return out;
}

TEST_F(ViewsTest, ShapesCommitExactPixels) {
    // Positions here are relative to the area origin, OSL (16, 32). The first line case shows that
    // both end pixels are drawn, one per column from x 0 to 4, and the backwards box shows that
    // corners come out normalised.
    const ShapeCase cases[] = {
        {"line with its end pixel", 28010, 0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {"vertical line", 28010, 5, 1, 5, 4, {{5, 1}, {5, 2}, {5, 3}, {5, 4}}},
        {"box", 28011, 1, 1, 4, 3, Box(1, 1, 4, 3, false)},
        {"box dragged backwards", 28011, 4, 3, 1, 1, Box(1, 1, 4, 3, false)},
        {"filled box", 28013, 2, 2, 5, 4, Box(2, 2, 5, 4, true)},
        {"ellipse 5 x 5",
         28012,
         0,
         0,
         4,
         4,
         {{1, 0},
          {2, 0},
          {3, 0},
          {0, 1},
          {4, 1},
          {0, 2},
          {4, 2},
          {0, 3},
          {4, 3},
          {1, 4},
          {2, 4},
          {3, 4}}},
        {"filled ellipse 5 x 5", 28015, 0, 0, 4, 4, {{1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1},
                                                     {3, 1}, {4, 1}, {0, 2}, {1, 2}, {2, 2}, {3, 2},
                                                     {4, 2}, {0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3},
                                                     {1, 4}, {2, 4}, {3, 4}}},
    };
    // Each case clears the canvas, picks its tool by clicking the button, and drags through a
    // middle point (halfway along x, on the start row) before reaching the end. The expected
    // pixels depend on the start and end alone.
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        canvas().OGJPClear();
        QTest::mouseClick(eframe->GetButton(c.button), Qt::LeftButton);
        // Steps are counted after the tool click, so only the drag's own step is measured.
        const int steps = canvas().GetYUStepCount();
        DragZoom({AtArea(c.x1, c.y1), AtArea((c.x1 + c.x2) / 2, c.y1), AtArea(c.x2, c.y2)});
        EXPECT_EQ(canvas().GetYUStepCount(), steps + 1);
        Pixels got;
        // Black pixels found in the working area are turned back into area-relative positions by
        // subtracting (16, 32). Both sides then become sets, so order plays no part.
        for (auto [x, y] : PixelsOf(kBlack, CLmrOGJPixel::GetWorkingAreaOSLRect()))
            got.emplace_back(x - 16, y - 32);
        std::set<std::pair<int, int>> want(c.expected.begin(), c.expected.end());
        const std::set<std::pair<int, int>> gotSet(got.begin(), got.end());
        EXPECT_EQ(gotSet, want);
        EXPECT_EQ(zoom().m_nMode, CLmrEGJPEState::EM_IDLE);
        EXPECT_EQ(canvas().GetPGInfoByOSLPoint(16 + c.x2, 32 + c.y2), 0u);  // layer cleared
    }
}

// The line starts in the margin at OSL x 13, three pixels left of the area's x 16, and ends at x
// 19.
TEST_F(ViewsTest, LineFromTheMarginCommitsOnlyInsideTheArea) {
    eframe->OnEnableUJPLine();
    // From three pixels left of the area to its fourth column, on row 2.
    DragZoom({At(13, 34), At(14, 34), At(19, 34)});
    // The search covers the whole 256 x 208 canvas, so nothing outside the area may turn black
    // either.
    const Pixels black = PixelsOf(kBlack, CRect(0, 0, 255, 207));
    const Pixels want = {{16, 34}, {17, 34}, {18, 34}, {19, 34}};
    // The two are compared as vectors, so PixelsOf must return the pixels in the listed
    // left-to-right order.
    EXPECT_EQ(black, want);
}

// ---- Selection -----------------------------------------------------------

class SelectionTest : public ViewsTest {
protected:
    // Fills only the working area with x * 256 + y, a different value for every pixel because y
    // stays below 256, and then turns on the Select tool. Pixels outside the area are not set
    // here.
    SelectionTest() {
        // A recognisable pattern: every pixel its own colour.
        const CRect work = CLmrOGJPixel::GetWorkingAreaOSLRect();
        for (int y = work.top; y <= work.bottom; ++y)
            for (int x = work.left; x <= work.right; ++x)
                canvas().SetJPixelByOSLPoint(x, y, static_cast<DWORD>(x * 256 + y));
        eframe->OnEnableGJPSelect();
    }
    // Recomputes the seeded value so that a check can tell which pixel a moved value came from.
    // For example, Pattern(21, 35) is 21 * 256 + 35 = 5411.
    DWORD Pattern(int x, int y) { return static_cast<DWORD>(x * 256 + y); }
    // Returns the int the canvas reports, so callers compare it against cast DWORD values.
    int At_(int x, int y) { return canvas().GetJPixelByOSLPoint(x, y); }
};

TEST_F(SelectionTest, MovingTwiceLeavesWhiteThenRestoresWhatItCovered) {
    // Select area pixels (0,0)..(2,1): OSL (16,32)..(18,33).
    DragZoom({AtArea(0, 0), AtArea(1, 1), AtArea(2, 1)});
    ASSERT_EQ(zoom().m_nMode, CLmrEGJPEState::EM_SELECTED);
    EXPECT_EQ(zoom().m_rcPlaced, CRect(16, 32, 18, 33));
    EXPECT_EQ(canvas().GetYUStepCount(), 0);
    EXPECT_TRUE(eframe->EGJPWFrameIsGJPSCopiable());

    // First move: 5 right.
    DragZoom({AtArea(1, 0), AtArea(3, 0), AtArea(6, 0)});
    ASSERT_EQ(zoom().m_nMode, CLmrEGJPEState::EM_FLOATING);
    EXPECT_EQ(zoom().m_rcPlaced, CRect(21, 32, 23, 33));
    for (int y = 32; y <= 33; ++y)
        for (int x = 16; x <= 18; ++x) {
            EXPECT_EQ(At_(x, y), static_cast<int>(kWhite)) << x << "," << y;
            EXPECT_EQ(At_(x + 5, y), static_cast<int>(Pattern(x, y)));
        }
    // Second move: 1 down, 2 right.
    DragZoom({AtArea(6, 1), AtArea(8, 2)});
    EXPECT_EQ(zoom().m_rcPlaced, CRect(23, 33, 25, 34));
    // What the floating pixels covered at their second place comes back
    // where they no longer lie.
    EXPECT_EQ(At_(21, 32), static_cast<int>(Pattern(21, 32)));
    EXPECT_EQ(At_(22, 33), static_cast<int>(Pattern(22, 33)));
    EXPECT_EQ(At_(16, 32), static_cast<int>(kWhite));  // the first place stays white
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(At_(23 + x, 33 + y), static_cast<int>(Pattern(16 + x, 32 + y)));
    // Each move is one step and the selecting itself none, so two moves give two steps.
    EXPECT_EQ(canvas().GetYUStepCount(), 2);

    // Undo twice: the picture as it was.
    canvas().YUndo(1, 1, 1);
    canvas().YUndo(1, 1, 1);
    // Each undo reverts one move, so after both, every pixel from 16..26 by 32..35 holds its
    // seeded value again.
    for (int y = 32; y <= 35; ++y)
        for (int x = 16; x <= 26; ++x) EXPECT_EQ(At_(x, y), static_cast<int>(Pattern(x, y)));
}

// Whatever arrives while a selection is dragged finishes the move where it
// is shown, as one step, before it acts; the release after it does nothing.
// (The seeded session checks the pixel values after each of these.)
TEST_F(SelectionTest, AnythingArrivingDuringAMoveFinishesItFirst) {
    QWidget* port = zoomPort();
    // Wraps a key click on the zoom viewport in a callable, so that keys and direct calls share
    // one case table.
    auto key = [&](Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        return [=] { QTest::keyClick(port, k, mods); };
    };
    const struct {
        const char* name;
        std::function<void()> arrive;
        // The position is the index of the latest step, so three steps give 2. Here it is -1 when
        // Ctrl+Z or menu undo has also taken back the finished move, 0 when only the move remains,
        // and 1 when the arriving action records its own step after the move.
        int position;  // of the undo buffer afterwards
    } cases[] = {
        {"Esc", key(Qt::Key_Escape), 0},
        {"Ctrl+A", key(Qt::Key_A, Qt::ControlModifier), 0},
        {"Ctrl+V", key(Qt::Key_V, Qt::ControlModifier), 1},
        {"Ctrl+Z", key(Qt::Key_Z, Qt::ControlModifier), -1},
        {"Ctrl+Y", key(Qt::Key_Y, Qt::ControlModifier), 0},
        {"Delete", key(Qt::Key_Delete), 1},
        {"Ctrl+X", key(Qt::Key_X, Qt::ControlModifier), 1},
        {"a tool", [&] { eframe->OnEnableUJPLine(); }, 0},
        {"menu undo", [&] { canvas().YUndo(1, 1, 1); }, -1},
        {"a flip", [&] { eframe->OnKGJPMXFlip(); }, 1},
        {"a click in the whole-canvas view",
         [&] { QTest::mouseClick(canvas().viewport(), Qt::LeftButton); }, 0},
        {"the focus going",
         [&] {
             QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
             QApplication::sendEvent(&zoom(), &out);
         },
         0},
        {"Clear All answered No", [&] { oframe->AGJPEADelete(); }, 0},
    };
    // A one-pixel black image goes on the clipboard for each case, so that Ctrl+V has something to
    // paste.
    QImage dot(1, 1, QImage::Format_RGB32);
    dot.fill(Qt::black);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the same state: area (1, 2) of 2 x 1 cells, the Select tool, a
        // cleared canvas, the area seeded with the pattern, and No queued for any question asked.
        SetWorkingArea(1, 2, 2, 1);
        eframe->OnEnableGJPSelect();
        canvas().AGJPEADelete();
        for (int y = 32; y <= 47; ++y)
            for (int x = 16; x <= 47; ++x) canvas().SetJPixelByOSLPoint(x, y, Pattern(x, y));
        // The snapshot covers the whole canvas and is taken before any selection or move.
        const std::vector<int> original = pixeltest::Snapshot(canvas());
        ASSERT_TRUE(SetClipboardImage(dot));  // pasted at (16, 32), away from the move
        ui.messageAnswers = {IDNO};
        // The first drag selects area (4, 0)..(6, 1), which is OSL 20..22 by 32..33. The second
        // presses inside that selection at (5, 0) and lets c.arrive run while the move toward (8,
        // 0) is under way.
        DragZoom({AtArea(4, 0), AtArea(6, 1)});
        Drag(port, {AtArea(5, 0), AtArea(8, 0)}, c.arrive);
        // Lets posted work run, such as the Ctrl+V paste, which runs only from the event loop.
        QApplication::processEvents();
        EXPECT_FALSE(zoom().IsMoving());
        EXPECT_EQ(canvas().GetYUPosition(), c.position);
        while (canvas().IsYUndoable()) canvas().YUndo(1, 1, 1);
        // Undoing every step must give back the snapshot, so the finished move and anything after
        // it were each recorded whole.
        EXPECT_EQ(pixeltest::Snapshot(canvas()), original);
    }
}

// A change of the canvas under a selection leaves nothing stale in it: a
// drag afterwards changes nothing, and its undo gives the canvas before it.
TEST_F(SelectionTest, ChangesUnderASelectionLeaveNothingStale) {
    struct Case {
        const char* name;
        int button;  // of the whole-canvas frame
        // Walk right moves the area away from the floating selection, so the drag afterwards
        // records nothing. After Clear Selected Area, the drag records one step that changes no
        // pixel.
        int dragSteps;
    } cases[] = {
        {"walk right", CDlgOGJPWFrame::IDC_RWALK, 0},
        {"Clear Selected Area", CDlgOGJPWFrame::IDC_CLEARAREA, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetWorkingArea(1, 2, 2, 1);
        eframe->OnEnableGJPSelect();
        canvas().AGJPEADelete();
        // Seeding x 0..63 covers both the area at left 1 (x 16..47) and the same area walked one
        // cell right (x 32..63).
        for (int y = 32; y <= 47; ++y)
            for (int x = 0; x <= 63; ++x) canvas().SetJPixelByOSLPoint(x, y, Pattern(x, y));
        // A selection floating after one move, over pixel values it covers.
        DragZoom({AtArea(4, 0), AtArea(6, 1)});
        DragZoom({AtArea(5, 0), AtArea(6, 0)});
        ASSERT_EQ(zoom().m_nMode, CLmrEGJPEState::EM_FLOATING);
        QTest::mouseClick(oframe->GetButton(c.button), Qt::LeftButton);
        const std::vector<int> changed = pixeltest::Snapshot(canvas());
        const int position = canvas().GetYUPosition();
        // The press at OSL (22, 32) falls where the floating selection lay before the button was
        // clicked.
        DragZoom({At(22, 32), At(23, 32), At(26, 33)});
        EXPECT_EQ(canvas().GetYUPosition(), position + c.dragSteps);
        EXPECT_EQ(pixeltest::Snapshot(canvas()), changed);
        if (c.dragSteps) canvas().YUndo(1, 1, 1);
        // Neither the drag nor undoing its step alters the snapshot, so no stale floating pixels
        // or covered values were put back.
        EXPECT_EQ(pixeltest::Snapshot(canvas()), changed);
    }
}

TEST_F(SelectionTest, GrabbingWithoutMovingRecordsNothing) {
    // The click at area (1, 1) lands inside the selection, so it grabs it but never moves it: no
    // step is recorded, the selection stays and the pixel keeps its value.
    DragZoom({AtArea(0, 0), AtArea(2, 1)});
    QTest::mouseClick(zoomPort(), Qt::LeftButton, Qt::NoModifier, AtArea(1, 1));
    EXPECT_EQ(canvas().GetYUStepCount(), 0);
    EXPECT_EQ(zoom().m_nMode, CLmrEGJPEState::EM_SELECTED);
    EXPECT_EQ(At_(16, 32), static_cast<int>(Pattern(16, 32)));
}

TEST_F(SelectionTest, ClickInsideAreaOutsideSelectionDropsIt) {
    DragZoom({AtArea(0, 0), AtArea(2, 1)});
    ASSERT_TRUE(zoom().HasSelection());
    // A click inside the area but away from the selection ends it. The view goes idle, the layer
    // info at the selection's first pixel is zero, and copy turns off.
    QTest::mouseClick(zoomPort(), Qt::LeftButton, Qt::NoModifier, AtArea(10, 10));
    EXPECT_EQ(zoom().m_nMode, CLmrEGJPEState::EM_IDLE);
    EXPECT_EQ(canvas().GetPGInfoByOSLPoint(16, 32), 0u);
    EXPECT_FALSE(eframe->EGJPWFrameIsGJPSCopiable());
}

// Each way of ending the selection is tried with both Delete and Ctrl+X. After clearing, the
// seeded pixel at OSL (16, 32) is the only value either key could turn white.
TEST_F(SelectionTest, DeleteAndCutActOnlyOnAShownSelection) {
    QWidget* target = zoomPort();
    struct Case {
        const char* name;
        std::function<void()> end;  // how the selection ended (null: it did not)
        bool acts;
    } cases[] = {
        {"shown selection", nullptr, true},
        {"after Esc", [&] { QTest::keyClick(target, Qt::Key_Escape); }, false},
        {"after a tool change", [&] { eframe->OnEnableUJPixel(); }, false},
    };
    for (const Case& c : cases) {
        for (const bool cut : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (cut ? " cut" : " delete"));
            eframe->OnEnableGJPSelect();
            canvas().AGJPEADelete();
            canvas().SetJPixelByOSLPoint(16, 32, Pattern(16, 32));
            DragZoom({AtArea(0, 0), AtArea(2, 1)});
            if (c.end) c.end();
            if (cut)
                QTest::keyClick(target, Qt::Key_X, Qt::ControlModifier);
            else
                QTest::keyClick(target, Qt::Key_Delete);
            // When the key acts, it records exactly one step and turns the seeded pixel white;
            // otherwise nothing changes.
            EXPECT_EQ(canvas().GetYUStepCount(), c.acts ? 1 : 0);
            EXPECT_EQ(At_(16, 32), static_cast<int>(c.acts ? kWhite : Pattern(16, 32)));
        }
    }
}

TEST_F(ViewsTest, CutIgnoresAbsentRectangles) {
    // The mode claims a selection while the placed rect is null. GJPSCut is then given a null
    // rect, a rect with a negative left and a rect with a null right coordinate, and none of them
    // may record a step.
    zoom().m_nMode = CLmrEGJPEState::EM_SELECTED;  // even with a mode that claims a selection
    zoom().m_rcPlaced = LmrNullRect();
    canvas().GJPSCut(LmrNullRect());
    canvas().GJPSCut(CRect(-1, 0, 3, 3));
    canvas().GJPSCut(CRect(16, 32, LMR_NULL_COORD, 33));
    EXPECT_EQ(canvas().GetYUStepCount(), 0);
}

TEST_F(SelectionTest, SelectAllCopyAndPasteRoundTrip) {
    // Select all places the selection on the whole working area. The two pixels set after that
    // still appear in the copy, so copy reads the canvas at the moment it runs.
    eframe->EGJPWFrameAZGJPSelect();
    EXPECT_EQ(zoom().m_rcPlaced, CLmrOGJPixel::GetWorkingAreaOSLRect());
    canvas().SetJPixelByOSLPoint(16, 32, kBlack);
    canvas().SetJPixelByOSLPoint(17, 32, kWhite);
    eframe->EGJPWFrameGJPSCopy();
    const std::optional<QImage> image = GetClipboardImage();
    ASSERT_TRUE(image.has_value());
    // The area's 2 x 1 cells of 16 pixels give a 32 x 16 image, and image pixel (5, 3) is OSL (16
    // + 5, 32 + 3).
    EXPECT_EQ(image->size(), QSize(32, 16));
    EXPECT_EQ(FromQRgb(image->pixel(0, 0)), kBlack);
    EXPECT_EQ(FromQRgb(image->pixel(1, 0)), kWhite);
    EXPECT_EQ(FromQRgb(image->pixel(5, 3)), Pattern(21, 35));
    // Once the clipboard holds an image, paste is enabled.
    EXPECT_TRUE(eframe->EGJPWFrameIsQDShiftable());
}

// ---- Paste ---------------------------------------------------------------

struct PasteCase {
    const char* name;
    QSize bitmap;
    int answer;  // 0: the dialog is not asked
    // The size the pasted selection must take inside the 32 x 16 working area.
    QSize expected;
    QRgb fill = qRgb(0, 0, 0);  // not premultiplied
    bool ink = true;            // what the fill pastes as
};

class PasteTest : public ViewsTest {
protected:
    PasteTest() {
        // Every dialog shown goes to this hook, which counts it, checks that it is a CDlgFitBitmap
        // and returns the answer the case sets.
        SetDialogHook([this](QDialog& dialog) {
            ++asked;
            EXPECT_NE(dynamic_cast<CDlgFitBitmap*>(&dialog), nullptr);
            return answer;
        });
    }
    // Removes the hook so it cannot call into a fixture that no longer exists.
    ~PasteTest() override { SetDialogHook(nullptr); }
    // Defaults to cancel, which the cancel case shows pastes nothing.
    int answer = LMR_FIT_CANCEL;
    int asked = 0;
};

TEST_F(PasteTest, EachFitAnswerIsOneUndoableStep) {
    // Worked through: shrink only halves 64 x 16 to 32 x 8 to fit the 32-pixel width. For 4000 x
    // 4000, the 16-pixel height is the limit, giving 16 x 16. For 4000 x 1, scaling the height by
    // 32 / 4000 gives less than one pixel, and 1 is kept.
    const PasteCase cases[] = {
        {"fits", {10, 6}, 0, {10, 6}},
        {"shrink only keeps proportions", {64, 16}, LMR_FIT_SHRINK_ONLY, {32, 8}},
        {"shrink and extend fills the area", {64, 64}, LMR_FIT_SHRINK_EXTEND, {32, 16}},
        {"cut out keeps the top-left", {40, 20}, LMR_FIT_CUT_OUT, {32, 16}},
        {"very elongated keeps a pixel", {4000, 1}, LMR_FIT_SHRINK_ONLY, {32, 1}},
        {"very tall keeps a pixel", {1, 4000}, LMR_FIT_SHRINK_ONLY, {1, 16}},
        {"huge, shrink only", {4000, 4000}, LMR_FIT_SHRINK_ONLY, {16, 16}},
        {"huge, shrink and extend", {4000, 4000}, LMR_FIT_SHRINK_EXTEND, {32, 16}},
        {"huge, cut out", {4000, 4000}, LMR_FIT_CUT_OUT, {32, 16}},
        // Transparency lies on white paper.
        {"transparent black is paper", {10, 6}, 0, {10, 6}, qRgba(0, 0, 0, 0), false},
        {"transparent white is paper", {10, 6}, 0, {10, 6}, qRgba(255, 255, 255, 0), false},
        {"half transparent grey is light", {10, 6}, 0, {10, 6}, qRgba(100, 100, 100, 128), false},
        {"mostly opaque black is ink", {10, 6}, 0, {10, 6}, qRgba(0, 0, 0, 192), true},
    };
    for (const PasteCase& c : cases) {
        SCOPED_TRACE(c.name);
        canvas().AGJPEADelete();
        canvas().OGJPClear();
        // Uses an alpha format only when the fill is not fully opaque, so opaque fills are pasted
        // from RGB32.
        QImage bitmap(c.bitmap,
                      qAlpha(c.fill) < 255 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        bitmap.fill(QColor::fromRgba(c.fill));
        ASSERT_TRUE(SetClipboardImage(bitmap));
        answer = c.answer;
        asked = 0;
        eframe->EGJPWFrameQDShift();
        // The dialog is asked only for bitmaps larger than the area. Fitting cases carry answer 0
        // and expect no call.
        EXPECT_EQ(asked, c.answer ? 1 : 0);
        // Whatever the answer, the paste is one step. It leaves the pixels floating with the
        // Select tool active, and the placed rect starts at the area origin (16, 32) with the
        // expected size, inclusive.
        ASSERT_EQ(canvas().GetYUStepCount(), 1);
        EXPECT_EQ(zoom().m_nMode, CLmrEGJPEState::EM_FLOATING);
        EXPECT_EQ(zoom().m_nTool, CLmrEGJPEState::ET_SELECT);
        EXPECT_EQ(zoom().m_rcPlaced,
                  CRect(16, 32, 16 + c.expected.width() - 1, 32 + c.expected.height() - 1));
        // With ink, every pixel of the placed rect is black; without it, none is.
        EXPECT_EQ(PixelsOf(kBlack, CRect(0, 0, 255, 207)).size(),
                  c.ink ? static_cast<size_t>(c.expected.width() * c.expected.height()) : 0u);
        canvas().YUndo(1, 1, 1);
        EXPECT_TRUE(PixelsOf(kBlack, CRect(0, 0, 255, 207)).empty());
    }
}

TEST_F(PasteTest, CancelAndAnEmptyClipboardPasteNothing) {
    // A 100 x 100 bitmap does not fit the area, so the dialog is asked once, and Cancel pastes
    // nothing. With the clipboard then emptied, paste is disabled, and calling it anyway still
    // records no step.
    QImage bitmap(100, 100, QImage::Format_RGB32);
    bitmap.fill(Qt::black);
    SetClipboardImage(bitmap);
    answer = LMR_FIT_CANCEL;
    eframe->EGJPWFrameQDShift();
    EXPECT_EQ(asked, 1);
    EmptyClipboard();
    EXPECT_FALSE(eframe->EGJPWFrameIsQDShiftable());
    eframe->EGJPWFrameQDShift();
    EXPECT_EQ(canvas().GetYUStepCount(), 0);
    EXPECT_EQ(zoom().m_nMode, CLmrEGJPEState::EM_IDLE);
}

TEST_F(PasteTest, CtrlVPastesOnceAfterTheKey) {
    QImage bitmap(3, 2, QImage::Format_RGB32);
    bitmap.fill(Qt::black);
    SetClipboardImage(bitmap);
    QTest::keyClick(zoomPort(), Qt::Key_V, Qt::ControlModifier);
    // The key only posts the paste. It runs from the event loop, and 3 x 2 black pixels give 6.
    EXPECT_EQ(canvas().GetYUStepCount(), 0);  // posted, not yet run
    QApplication::processEvents();
    EXPECT_EQ(canvas().GetYUStepCount(), 1);
    EXPECT_EQ(PixelsOf(kBlack, CRect(0, 0, 255, 207)).size(), 6u);
}

// ---- Frames --------------------------------------------------------------

TEST_F(ViewsTest, FrameButtonsCarryTheirTooltips) {
    const std::pair<int, const char*> zoomed[] = {
        {28014, "Pencil"},
        {28010, "Line"},
        {28011, "Box"},
        {28012, "Ellipse"},
        {28013, "Filled Box"},
        {28015, "Filled Ellipse"},
        {28016, "Select"},
        {27003, "Flip Horizontally"},
        {27004, "Flip Vertically"},
        {27005, "Rotate"},
        {27006, "Nudge Left"},
        {27007, "Nudge Right"},
        {27008, "Nudge Up"},
        {27009, "Nudge Down"},
        {28004, "Zoom In"},
        {28003, "Zoom Out"},
        {28027, "Clear"},
        {27000, "Select Color"},
        {28024, "Copy"},
        {28025, "Paste"},
    };
    for (auto [id, tip] : zoomed) {
        ASSERT_NE(eframe->GetButton(id), nullptr) << id;
        EXPECT_EQ(eframe->GetButton(id)->toolTip().toStdString(), tip);
        // Each zoomed-frame button also reports its id as its control id.
        EXPECT_EQ(GetDlgCtrlID(eframe->GetButton(id)), id);
    }
    // The whole-canvas frame reuses 28014..28019 for other buttons, so ids are looked up per
    // frame. Its 27000 and 27005 have empty tooltips.
    const std::pair<int, const char*> whole[] = {
        {28014, "Move Up"},
        {28015, "Move Down"},
        {28016, "Move Left"},
        {28017, "Move Right"},
        {28018, "Clear Selected Area"},
        {28019, "Add Text"},
        {27000, ""},
        {27005, ""},
    };
    for (auto [id, tip] : whole) {
        ASSERT_NE(oframe->GetButton(id), nullptr) << id;
        EXPECT_EQ(oframe->GetButton(id)->toolTip().toStdString(), tip);
    }
    EXPECT_EQ(zoom().objectName(), "EGJPW");
    EXPECT_EQ(canvas().objectName(), "OGJPW");
}

TEST_F(ViewsTest, ToolButtonsFormOneRadioGroup) {
    // Clicking each tool checks it and unchecks the other six. The last one clicked is 28016,
    // Select.
    const int tools[] = {28014, 28010, 28011, 28012, 28013, 28015, 28016};
    for (int chosen : tools) {
        QTest::mouseClick(eframe->GetButton(chosen), Qt::LeftButton);
        for (int id : tools) EXPECT_EQ(eframe->GetButton(id)->isChecked(), id == chosen) << chosen;
    }
    EXPECT_EQ(zoom().m_nTool, CLmrEGJPEState::ET_SELECT);
}

TEST_F(ViewsTest, RotateFollowsTheSquareTest) {
    struct Case {
        int width, height;
        bool enabled;
    } cases[] = {{2, 1, false}, {1, 1, true}, {3, 3, true}, {1, 2, false}};
    for (const Case& c : cases) {
        SetWorkingArea(0, 0, c.width, c.height);
        eframe->UpdateEBState();
        EXPECT_EQ(eframe->GetButton(27005)->isEnabled(), c.enabled) << c.width << "x" << c.height;
    }
}

TEST_F(ViewsTest, TextToolDisablesWalkClearAndText) {
    // By their tooltips, these are the whole-canvas frame's four Move buttons, Clear Selected Area
    // and Add Text.
    const int ids[] = {28014, 28015, 28016, 28017, 28018, 28019};
    for (int id : ids) EXPECT_TRUE(oframe->GetButton(id)->isEnabled());
    int made = 0;
    // The factory counts the dialogs it builds, so a second OnUJPTAdd can be shown to build none.
    LmrSetAddTextDialogFactory([&](QWidget* parent) {
        ++made;
        return new QDialog(parent);
    });
    oframe->OnUJPTAdd();
    oframe->OnUJPTAdd();  // already open: nothing
    EXPECT_EQ(made, 1);
    EXPECT_EQ(canvas().m_nOTool, CLmrOGJPEState::OT_TEXT);
    // The text rect starts at the area origin (16, 32) and is 20 x 20.
    EXPECT_EQ(canvas().GetUJPTextRect(), CRect(16, 32, 36, 52));
    for (int id : ids) EXPECT_FALSE(oframe->GetButton(id)->isEnabled());
    oframe->GetAddTextDialog()->close();  // deleted on close
    // The deletion on close runs from the event loop. After it, the frame's pointer is null, the
    // tool is back to area, and the six buttons are enabled again.
    QApplication::processEvents();
    EXPECT_EQ(oframe->GetAddTextDialog(), nullptr);
    EXPECT_EQ(canvas().m_nOTool, CLmrOGJPEState::OT_AREA);
    for (int id : ids) EXPECT_TRUE(oframe->GetButton(id)->isEnabled());
    // Clears the factory so its lambda, which captures a local, is not called once this scope
    // ends.
    LmrSetAddTextDialogFactory(nullptr);
}

// The 256 x 208 canvas is 16 x 13 cells, so a 2 x 1 area can reach top 12 and left 14. A walk past
// either edge leaves the area where it is.
TEST_F(ViewsTest, WalkButtonsStopAtTheCanvasEdges) {
    struct Case {
        int left, top, id, newLeft, newTop;
    } cases[] = {
        {1, 2, 28014, 1, 1}, {1, 0, 28014, 1, 0}, {1, 11, 28015, 1, 12}, {1, 12, 28015, 1, 12},
        {1, 2, 28016, 0, 2}, {0, 2, 28016, 0, 2}, {13, 2, 28017, 14, 2}, {14, 2, 28017, 14, 2},
    };
    for (const Case& c : cases) {
        SetWorkingArea(c.left, c.top, 2, 1);
        QTest::mouseClick(oframe->GetButton(c.id), Qt::LeftButton);
        EXPECT_EQ(LmrOpt().omlegjpleft, c.newLeft) << c.id << " from " << c.left << "," << c.top;
        EXPECT_EQ(LmrOpt().omlegjptop, c.newTop) << c.id << " from " << c.left << "," << c.top;
    }
}

TEST_F(ViewsTest, ZoomButtonsHoldTheBreadthWithinItsLimits) {
    // Sixty clicks each way go past both limits, so the breadth is held at 50 and then at 1.
    for (int i = 0; i < 60; ++i) QTest::mouseClick(eframe->GetButton(28004), Qt::LeftButton);
    EXPECT_EQ(LmrOpt().ejpbreadth, 50);
    for (int i = 0; i < 60; ++i) QTest::mouseClick(eframe->GetButton(28003), Qt::LeftButton);
    EXPECT_EQ(LmrOpt().ejpbreadth, 1);
    EXPECT_EQ(zoom().GetScrollSize(), CSize(16 * 2 * 2 + 78, 16 * 2 + 78));
}

TEST_F(ViewsTest, ClearAllAsksAndOnYesEmptiesCanvasAndSteps) {
    QTest::mouseClick(zoomPort(), Qt::LeftButton, Qt::NoModifier, AtArea(0, 0));
    ASSERT_EQ(canvas().GetYUStepCount(), 1);
    // With No, the canvas and its one step stay.
    ui.messageAnswers = {IDNO};
    oframe->AGJPEADelete();
    EXPECT_EQ(canvas().GetYUStepCount(), 1);
    // The cleared canvas is a change the document hears of.
    QWidget document;
    // The host window is a local widget. The notice is pointed at it and reset before it goes out
    // of scope.
    int modified = 0;
    SetMessageHandler(&document, WM_LMR_MODIFIED, [&](WPARAM, LPARAM) {
        ++modified;
        return 0;
    });
    LmrWindowNotice().SetHostWindow(&document);
    ui.messageAnswers = {IDYES};
    oframe->AGJPEADelete();
    // The modified message arrives only through the event loop.
    QApplication::processEvents();
    LmrWindowNotice().SetHostWindow(nullptr);
    EXPECT_EQ(modified, 1);
    // The first of the two messages is the question answered No. It is also streamed out to
    // explain a failing count.
    ASSERT_EQ(ui.messages.size(), 2u) << ui.messages[0].text;
    EXPECT_EQ(ui.messages[1].text, "Clear all ? This action cannot be undone.");
    EXPECT_EQ(ui.messages[1].caption, "Clear All");
    EXPECT_EQ(canvas().GetYUStepCount(), 0);
    EXPECT_EQ(canvas().GetJPixelByOSLPoint(16, 32), static_cast<int>(kWhite));
}

TEST_F(ViewsTest, ColourToggleDrawsWhite) {
    // 27000 toggles the draw colour between black and white, and a click then paints white over
    // the black pixel.
    QTest::mouseClick(eframe->GetButton(27000), Qt::LeftButton);
    EXPECT_EQ(zoom().m_dwDrawColor, kWhite);
    canvas().SetJPixelByOSLPoint(16, 32, kBlack);
    QTest::mouseClick(zoomPort(), Qt::LeftButton, Qt::NoModifier, AtArea(0, 0));
    EXPECT_EQ(canvas().GetJPixelByOSLPoint(16, 32), static_cast<int>(kWhite));
    QTest::mouseClick(eframe->GetButton(27000), Qt::LeftButton);
    EXPECT_EQ(zoom().m_dwDrawColor, kBlack);
    // The whole-canvas frame toggles the same colour; its Rotate is not ready.
    ASSERT_NE(oframe->GetButton(27000), nullptr);
    QTest::mouseClick(oframe->GetButton(27000), Qt::LeftButton);
    EXPECT_EQ(zoom().m_dwDrawColor, kWhite);
    ASSERT_NE(oframe->GetButton(27005), nullptr);
    QTest::mouseClick(oframe->GetButton(27005), Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Not Ready");
}

// ---- Keys ----------------------------------------------------------------

TEST_F(ViewsTest, FramesTakeTheirShortcutsBeforeTheMenu) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool frames;
    } cases[] = {
        {Qt::Key_Escape, Qt::NoModifier, true},  {Qt::Key_Delete, Qt::NoModifier, true},
        {Qt::Key_A, Qt::ControlModifier, true},  {Qt::Key_C, Qt::ControlModifier, true},
        {Qt::Key_V, Qt::ControlModifier, true},  {Qt::Key_X, Qt::ControlModifier, true},
        {Qt::Key_Y, Qt::ControlModifier, true},  {Qt::Key_Z, Qt::ControlModifier, true},
        {Qt::Key_Z, Qt::NoModifier, true},       {Qt::Key_A, Qt::NoModifier, false},
        {Qt::Key_N, Qt::ControlModifier, false}, {Qt::Key_S, Qt::ControlModifier, false},
    };
    for (const Case& c : cases) {
        for (QWidget* target : {static_cast<QWidget*>(zoomPort()), canvas().viewport(),
                                static_cast<QWidget*>(eframe->GetButton(28014))}) {
            // Each target gets a ShortcutOverride that starts out ignored, so acceptance shows
            // that the target itself claims the key. Plain A, Ctrl+N and Ctrl+S are left for the
            // menu.
            QKeyEvent override(QEvent::ShortcutOverride, c.key, c.modifiers);
            override.ignore();
            QApplication::sendEvent(target, &override);
            EXPECT_EQ(override.isAccepted(), c.frames) << c.key << " " << c.modifiers;
        }
    }
}

TEST_F(ViewsTest, CtrlZWithAMenuActionUndoesExactlyOneStep) {
    // A main window with the same shortcut, as the program has.
    QMainWindow window;
    // This application-wide Ctrl+Z would also undo.
    auto* action = window.addAction("Undo");
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    action->setShortcutContext(Qt::ApplicationShortcut);
    int triggered = 0;
    QObject::connect(action, &QAction::triggered, [&] {
        ++triggered;
        canvas().YUndo(1, 1, 1);
    });
    window.show();
    // Three clicks at area (0, 0)..(2, 0) on white make three steps, so the position is 2.
    for (int x = 0; x < 3; ++x)
        QTest::mouseClick(zoomPort(), Qt::LeftButton, Qt::NoModifier, AtArea(x, 0));
    ASSERT_EQ(canvas().GetYUPosition(), 2);
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    zoom().setFocus();
    // With the views' host active and the zoom focused, the frame takes the key. The action never
    // fires, the position falls to 1 (exactly one step), and Ctrl+Y brings it back to 2.
    QTest::keyClick(zoomPort(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(triggered, 0);
    EXPECT_EQ(canvas().GetYUPosition(), 1);
    QTest::keyClick(zoomPort(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(canvas().GetYUPosition(), 2);
}

// ---- Whole-canvas view ---------------------------------------------------

TEST_F(ViewsTest, DraggingOverCellsChoosesTheWorkingArea) {
    QWidget* port = canvas().viewport();
    // Maps an OSL point 3 pixels into cell (cx, cy) to the client top-left of that pixel.
    auto cell = [&](int cx, int cy) {
        const CRect r = canvas().OSLToClientRect(cx * 16 + 3, cy * 16 + 3);
        return QPoint(r.left, r.top);
    };
    struct Case {
        QPoint from, to;
        int left, top, width, height;
    } cases[] = {
        {cell(3, 4), cell(5, 6), 3, 4, 3, 3},
        {cell(5, 6), cell(3, 4), 3, 4, 3, 3},              // backwards
        {cell(14, 11), QPoint(2000, 2000), 14, 11, 2, 2},  // past the canvas: clamped
        {cell(0, 0), cell(0, 0), 0, 0, 1, 1},
    };
    // A drag in either direction selects the cells between its ends. A drag past the canvas stops
    // at the last cell, so cell (14, 11) to beyond gives cells 14..15 by 11..12, which is 2 x 2.
    for (const Case& c : cases) {
        Drag(port, {c.from, c.to});
        EXPECT_EQ(LmrOpt().omlegjpleft, c.left);
        EXPECT_EQ(LmrOpt().omlegjptop, c.top);
        EXPECT_EQ(LmrOpt().mlegjpwidth, c.width);
        EXPECT_EQ(LmrOpt().mlegjpheight, c.height);
        EXPECT_EQ(canvas().m_nOMode, CLmrOGJPEState::OM_IDLE);
    }
    // Outside the canvas a press does nothing.
    Drag(port, {QPoint(5, 5), cell(2, 2)});
    EXPECT_EQ(LmrOpt().omlegjpleft, 0);
    EXPECT_EQ(LmrOpt().mlegjpwidth, 1);

    // A selection made while the drag goes on lies in the area before it:
    // the new area starts without one, and Delete then erases nothing.
    QImage dot(1, 1, QImage::Format_RGB32);
    dot.fill(Qt::black);
    for (const Qt::Key key : {Qt::Key_A, Qt::Key_V}) {
        SCOPED_TRACE(key == Qt::Key_A ? "Ctrl+A" : "Ctrl+V");
        SetWorkingArea(1, 2, 2, 1);
        canvas().AGJPEADelete();
        // OSL (20, 40) lies inside the old area (1, 2), which covers x 16..47 and y 32..47. A
        // selection surviving into the new area at cell 6 would let Delete erase it.
        canvas().SetJPixelByOSLPoint(20, 40, 0x000000);
        ASSERT_TRUE(SetClipboardImage(dot));
        QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, cell(6, 6));
        QTest::keyClick(port, key, Qt::ControlModifier);
        QApplication::processEvents();
        QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, cell(7, 7));
        EXPECT_EQ(LmrOpt().omlegjpleft, 6);
        EXPECT_FALSE(zoom().HasSelection());
        const int steps = canvas().GetYUPosition();
        const std::vector<int> before = pixeltest::Snapshot(canvas());
        QTest::keyClick(port, Qt::Key_Delete);
        EXPECT_EQ(canvas().GetYUPosition(), steps);
        EXPECT_EQ(pixeltest::Snapshot(canvas()), before);
    }
}

TEST_F(ViewsTest, TextCarvingIsThresholdedAndSized) {
    canvas().SetUJPTextRect(CRect(20, 40, 40, 60));
    // With empty text, the 20 x 20 rect shrinks to 16 x 16 at the same origin, and no pixel of the
    // 256 x 208 canvas has bit 24 set.
    canvas().PGICarveForUJPText("");
    EXPECT_EQ(canvas().GetUJPTextRect(), CRect(20, 40, 36, 56));
    int marked = 0;
    for (int y = 0; y < 208; ++y)
        for (int x = 0; x < 256; ++x) marked += (canvas().GetPGInfoByOSLPoint(x, y) >> 24) & 1;
    EXPECT_EQ(marked, 0);

    LmrGOption().SetString("UJPT.fntsize", "30");
    // With size 30, the text spans more than 40 pixels. Every nonzero info value is exactly the
    // mark bit, so carving leaves no partial values, and every marked pixel lies in the rect with
    // its right and bottom exclusive.
    canvas().PGICarveForUJPText("WWWW");
    const CRect r = canvas().GetUJPTextRect();
    EXPECT_EQ(r.left, 20);
    EXPECT_GT(r.Width(), 40);
    EXPECT_GE(r.Height(), 16);
    std::set<DWORD> values;
    for (int y = 0; y < 208; ++y)
        for (int x = 0; x < 256; ++x) {
            const DWORD v = canvas().GetPGInfoByOSLPoint(x, y);
            if (!v) continue;
            values.insert(v);
            EXPECT_TRUE(x >= r.left && x < r.right && y >= r.top && y < r.bottom);
        }
    EXPECT_EQ(values, std::set<DWORD>{0x1000000});
}

TEST_F(ViewsTest, TextDragStaysWithinHalfItsSizeOfTheCanvas) {
    canvas().m_nOTool = CLmrOGJPEState::OT_TEXT;
    canvas().SetUJPTextRect(CRect(16, 32, 36, 52));
    int moved = 0;
    QObject::connect(&canvas(), &CLmrOGJPWindow::UJPTextMoved, [&] { ++moved; });
    const CRect inside = canvas().OSLToClientRect(20, 40);
    // The 20 x 20 rect is dragged far up and left and stops at -10, half its own size off the
    // canvas.
    Drag(canvas().viewport(), {QPoint(inside.left, inside.top), QPoint(-3000, -3000)});
    EXPECT_EQ(canvas().GetUJPTextRect(), CRect(-10, -10, 10, 10));
    EXPECT_GE(moved, 2);  // while moving and once at the release
    EXPECT_EQ(canvas().m_nOMode, CLmrOGJPEState::OM_IDLE);
}

// ---- Crawling dashes -----------------------------------------------------

TEST_F(ViewsTest, CrawlJobsAdvanceThePhaseAndStopAtOnce) {
    ASSERT_TRUE(zoom().IsMarqueeRunning());
    ASSERT_TRUE(canvas().IsTextFrameRunning());
    // The first job of each view's manager begins a batch of 30 threads.
    EXPECT_EQ(zoom().GetMLThreadManager().GetThreadCount(), 30);
    EXPECT_EQ(canvas().GetMLThreadManager().GetThreadCount(), 30);
    const int zoomPhase = zoom().GetMarqueePhase(), textPhase = canvas().GetTextFramePhase();
    // Waiting 400 ms lets each job advance its phase. The later 350 ms wait after stopping shows
    // the phase no longer changes.
    QTest::qWait(400);
    EXPECT_NE(zoom().GetMarqueePhase(), zoomPhase);
    EXPECT_NE(canvas().GetTextFramePhase(), textPhase);
    zoom().StopMarquee();
    canvas().StopTextFrame();
    ASSERT_TRUE(viewtest::WaitIdle(zoom().GetMLThreadManager(), 200));
    ASSERT_TRUE(viewtest::WaitIdle(canvas().GetMLThreadManager(), 200));
    const int stopped = zoom().GetMarqueePhase();
    QTest::qWait(350);
    EXPECT_EQ(zoom().GetMarqueePhase(), stopped);
}

TEST_F(SelectionTest, MarqueeDashesCrawlOnTheSelectionOutline) {
    // The selection covers area (1, 1)..(3, 2), which is OSL 17..19 by 33..34. Its top outline
    // runs one client pixel above the square for OSL (17, 33).
    DragZoom({AtArea(1, 1), AtArea(3, 2)});
    // The steps are taken here, not by the job's clock.
    zoom().StopMarquee();
    auto edgeRow = [&] {
        QImage image;
        zoom().RenderTo(image);
        const CRect r = zoom().OSLToClientRect(17, 33);
        std::vector<COLORREF> row;
        for (int x = r.left; x < r.left + 10; ++x)
            row.push_back(FromQRgb(image.pixel(x, r.top - 1)));
        return row;
    };
    const std::vector<COLORREF> before = edgeRow();
    // Solid cyan under black 3-on 2-off dashes.
    int black = 0, cyan = 0;
    // Black and cyan pixels are counted, and any other colour adds nothing, so the total of 10
    // confirms that the row holds only these two colours.
    for (COLORREF c : before) (c == 0 ? black : cyan) += (c == 0 || c == 0x00FFFF) ? 1 : 0;
    EXPECT_EQ(black + cyan, 10);
    // From the starting phase, ten pixels of 3-on 2-off dashes are two whole periods, giving 6
    // black.
    EXPECT_EQ(black, 6);
    zoom().GJPSMDraw();
    EXPECT_NE(edgeRow(), before);
    for (int i = 0; i < 4; ++i) zoom().GJPSMDraw();
    // The pattern's period is 3 + 2 = 5, so five steps bring the row back to where it began.
    EXPECT_EQ(edgeRow(), before);  // five steps: round again
}

}  // namespace

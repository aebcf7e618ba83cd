/*
 * Hosts the two editing frames: a zoomed frame around a CLmrEGJPWindow and a whole-canvas frame
 * around a CLmrOGJPWindow, both built on CLmrWFrameBase. Each constructor registers its frame in a
 * file-level pointer, which the accessors and notice callbacks read, and builds its buttons from a
 * table of id, tip and member command; resizeEvent lays the buttons out in rows above the view.
 * Key events from the frame, its buttons and its view pass through HandleFrameKey, which offers
 * each key to the whole-canvas view first. The whole-canvas frame also opens the Add Text dialog
 * through a factory and restores the area tool when that dialog is destroyed.
 */
#include "pixel/dlgwframes.h"

#include <QKeyEvent>
#include <QPainter>

#include "pixel/lmrbitmaps.h"
#include "pixel/lmregjpwindow.h"
#include "pixel/lmrgoption.h"
#include "pixel/lmrmwindow.h"
#include "pixel/lmrnotice.h"
#include "pixel/lmrogjpwindow.h"
#include "platform/clipboard.h"
#include "platform/dc.h"
#include "platform/uiservices.h"

namespace {

// Each is set by its frame's constructor and cleared by its destructor only while it still points
// to that frame, so it is null whenever no frame of that kind exists.
CDlgEGJPWFrame* g_pEFrame = nullptr;
CDlgOGJPWFrame* g_pOFrame = nullptr;

// Side of every square button and of the swatch, and the cell size of both button grids.
constexpr int kButton = 24;  // button size
constexpr int kMargin = 5;

CLmrOGJPWindow* Canvas() { return LmrOGJPWindow(); }

}  // namespace

// Null when the frame does not exist; callers check before use.
CDlgEGJPWFrame* LmrEGJPWFrame() { return g_pEFrame; }
CDlgOGJPWFrame* LmrOGJPWFrame() { return g_pOFrame; }

// ---- Colour swatch -------------------------------------------------------

CLmrColorSwatch::CLmrColorSwatch(QWidget* parent) : QWidget(parent) {
    SetDlgCtrlID(this, CDlgEGJPWFrame::IDC_SWATCH);
}

// Paints into an offscreen image and then blits it: the whole widget is filled first, then a
// rectangle inset by 2 px is filled with the zoomed view's drawing colour, or 0 when there is no
// zoomed view state.
void CLmrColorSwatch::paintEvent(QPaintEvent*) {
    QImage image(size(), QImage::Format_RGB32);
    {
        // The inner block ends the CDC's use of the image before the image is drawn to the widget.
        CDC dc(image);
        dc.FillSolidRect(CRect(0, 0, width(), height()), 0x808080);
        const CLmrEGJPEState* state = LmrEGJPEState();
        dc.FillSolidRect(CRect(2, 2, width() - 2, height() - 2), state ? state->m_dwDrawColor : 0);
    }
    QPainter(this).drawImage(0, 0, image);
}

// ---- Shared frame --------------------------------------------------------

CLmrWFrameBase::CLmrWFrameBase(QWidget* parent) : QDialog(parent) {
    // A child dialog: part of its parent's client area, not a window.
    setWindowFlags(Qt::Widget);
    setModal(false);
}

CLmrWFrameBase::~CLmrWFrameBase() = default;

// Returns null for an id never added; the layout and state code dereference the result, so every
// id they name must have been added.
CFxButton* CLmrWFrameBase::GetButton(int id) const {
    const auto it = m_mapButtons.find(id);
    return it == m_mapButtons.end() ? nullptr : it->second;
}

// Creates a fixed-size bitmap button, tips it only when the tip is non-empty, and wires its click
// to the command when one is given. Adding an id a second time replaces its map entry.
CFxButton* CLmrWFrameBase::AddButton(int id, int bitmapId, const char* tip,
                                     std::function<void()> command) {
    auto* button = new CFxButton(this, BS_PUSHBUTTON);
    SetDlgCtrlID(button, id);
    button->SetBitmaps(LmrFrameBitmap(bitmapId), 0xFF00FF, 0);
    if (tip && *tip) button->SetTipText(tip);
    button->setFixedSize(kButton, kButton);
    // A click does not take keyboard focus from the view.
    button->setFocusPolicy(Qt::NoFocus);
    if (command) connect(button, &QPushButton::clicked, this, [command] { command(); });
    // Key events sent to the button reach eventFilter, so the frame's keys work whatever button
    // was last used.
    button->installEventFilter(this);
    m_mapButtons[id] = button;
    return button;
}

// Esc, Delete, Y and Z count with any modifiers; A, C, V and X count only with Ctrl. For example,
// plain C is false and Ctrl+C is true.
bool CLmrWFrameBase::IsFrameShortcut(int qtKey, Qt::KeyboardModifiers modifiers) {
    const bool ctrl = modifiers & Qt::ControlModifier;
    switch (qtKey) {
        case Qt::Key_Escape:
        case Qt::Key_Delete:
        case Qt::Key_Y:
        case Qt::Key_Z:
            return true;
        case Qt::Key_A:
        case Qt::Key_C:
        case Qt::Key_V:
        case Qt::Key_X:
            return ctrl;
        default:
            return false;
    }
}

// Returns true when the key is consumed. The view gets the key first, as a virtual key;
// LmrVirtualKey giving 0 skips that step. Esc that the view leaves unhandled still runs its Esc
// action.
bool CLmrWFrameBase::HandleFrameKey(QKeyEvent* event) {
    const int key = event->key();
    // A bare Ctrl press is not consumed, so it reaches other handlers.
    if (key == Qt::Key_Control) return false;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    CLmrOGJPWindow* canvas = Canvas();
    const int vk = LmrVirtualKey(key);
    int handled = 0;
    if (canvas && vk) handled = canvas->PreTranslateOECommonKeyDownMessage(vk, ctrl ? TRUE : FALSE);
    if (!handled && key == Qt::Key_Escape && canvas) canvas->_OnESCKeyPressed();
    // Enter, Esc and Space never act on the buttons.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape ||
        key == Qt::Key_Space)
        return true;
    // A frame shortcut is consumed even when the view ignored it, so plain Z never falls through
    // to the dialog or a button.
    return handled || IsFrameShortcut(key, event->modifiers());
}

// Accepting ShortcutOverride makes Qt deliver the frame's shortcut keys as key presses instead of
// firing an application shortcut.
bool CLmrWFrameBase::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (IsFrameShortcut(key->key(), key->modifiers())) {
            event->accept();
            return true;
        }
    }
    return QDialog::event(event);
}

// Installed on every button, on the view and on its viewport, so keys aimed at any of them take
// the frame's path.
bool CLmrWFrameBase::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (IsFrameShortcut(key->key(), key->modifiers())) {
            // The key comes to us as a key press instead of firing a
            // shortcut elsewhere.
            event->accept();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        if (HandleFrameKey(static_cast<QKeyEvent*>(event))) return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Keys delivered to the frame itself take the same path as the filtered ones.
void CLmrWFrameBase::keyPressEvent(QKeyEvent* event) {
    if (HandleFrameKey(event)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- Zoomed frame --------------------------------------------------------

CDlgEGJPWFrame::CDlgEGJPWFrame(QWidget* parent) : CLmrWFrameBase(parent) {
    // Registered first, so the notice callbacks set up below can reach this frame through
    // g_pEFrame.
    g_pEFrame = this;
    SetDlgCtrlID(this, IDD);
    setObjectName("EGJPWFrame");
    struct Entry {
        int id;
        const char* tip;
        void (CDlgEGJPWFrame::*command)();
    };
    const Entry entries[] = {
        {IDC_PENCIL, "Pencil", &CDlgEGJPWFrame::OnEnableUJPixel},
        {IDC_LINE, "Line", &CDlgEGJPWFrame::OnEnableUJPLine},
        {IDC_BOX, "Box", &CDlgEGJPWFrame::OnEnableUJPBox},
        {IDC_ELLIPSE, "Ellipse", &CDlgEGJPWFrame::OnEnableUJPEllipse},
        {IDC_FBOX, "Filled Box", &CDlgEGJPWFrame::OnEnableUJPFBox},
        {IDC_FELLIPSE, "Filled Ellipse", &CDlgEGJPWFrame::OnEnableUJPFEllipse},
        {IDC_SELECT, "Select", &CDlgEGJPWFrame::OnEnableGJPSelect},
        {IDC_XFLIP, "Flip Horizontally", &CDlgEGJPWFrame::OnKGJPMXFlip},
        {IDC_YFLIP, "Flip Vertically", &CDlgEGJPWFrame::OnKGJPMYFlip},
        {IDC_ROTATE, "Rotate", &CDlgEGJPWFrame::OnKGJPMRotate},
        {IDC_LCRAWL, "Nudge Left", &CDlgEGJPWFrame::OnKGJPMLCrawl},
        {IDC_RCRAWL, "Nudge Right", &CDlgEGJPWFrame::OnKGJPMRCrawl},
        {IDC_UCRAWL, "Nudge Up", &CDlgEGJPWFrame::OnKGJPMUCrawl},
        {IDC_DCRAWL, "Nudge Down", &CDlgEGJPWFrame::OnKGJPMDCrawl},
        {IDC_ZOOMIN, "Zoom In", &CDlgEGJPWFrame::OnJPBIncrease},
        {IDC_ZOOMOUT, "Zoom Out", &CDlgEGJPWFrame::OnJPBDecrease},
        {IDC_CLEAR, "Clear", &CDlgEGJPWFrame::OnGJPClear},
        {IDC_COLOR, "Select Color", &CDlgEGJPWFrame::OnJPCToggle},
        {IDC_COPY, "Copy", &CDlgEGJPWFrame::EGJPWFrameGJPSCopy},
        {IDC_PASTE, "Paste", &CDlgEGJPWFrame::EGJPWFrameQDShift},
    };
    for (const Entry& e : entries) {
        // The member pointer is copied so each lambda captures its own command by value.
        const auto command = e.command;
        AddButton(e.id, LmrFrameBitmapIdOf(IDD, e.id), e.tip,
                  [this, command] { (this->*command)(); });
    }
    // The second Clear control of the dialog does the same.
    m_mapButtons[IDC_CLEAR2] = GetButton(IDC_CLEAR);
    // Only the tool buttons are checkable; ChooseTool and UpdateEBState keep their checks in step
    // with the view's m_nTool.
    for (int id : {IDC_PENCIL, IDC_LINE, IDC_BOX, IDC_ELLIPSE, IDC_FBOX, IDC_FELLIPSE, IDC_SELECT})
        GetButton(id)->setCheckable(true);
    m_pSwatch = new CLmrColorSwatch(this);
    m_pSwatch->setFixedSize(kButton, kButton);

    m_pView = new CLmrEGJPWindow(this);
    m_pView->installEventFilter(this);
    m_pView->viewport()->installEventFilter(this);
    // The paste posted by WMInvokeQDShift runs here, from the message queue rather than inside its
    // caller.
    SetMessageHandler(this, WM_LMR_QDSHIFT,
                      [this](WPARAM w, LPARAM l) { return OnUserMsgQDShift(w, l); });
    // The callback looks up g_pEFrame on each call instead of capturing this, and the destructor
    // removes it.
    LmrWindowNotice().onRefreshEBState = [] {
        if (g_pEFrame) g_pEFrame->UpdateEBState();
    };
    m_pView->StartMarquee();
    UpdateEBState();
}

// The callback goes first, so a later notice cannot reach this frame.
CDlgEGJPWFrame::~CDlgEGJPWFrame() {
    LmrWindowNotice().onRefreshEBState = nullptr;
    if (g_pEFrame == this) g_pEFrame = nullptr;
}

namespace {
// The zoomed frame's buttons in their order; the colour swatch follows them.
constexpr int kEFrameOrder[] = {
    CDlgEGJPWFrame::IDC_PENCIL,  CDlgEGJPWFrame::IDC_LINE,    CDlgEGJPWFrame::IDC_BOX,
    CDlgEGJPWFrame::IDC_ELLIPSE, CDlgEGJPWFrame::IDC_FBOX,    CDlgEGJPWFrame::IDC_FELLIPSE,
    CDlgEGJPWFrame::IDC_SELECT,  CDlgEGJPWFrame::IDC_COLOR,   CDlgEGJPWFrame::IDC_XFLIP,
    CDlgEGJPWFrame::IDC_YFLIP,   CDlgEGJPWFrame::IDC_ROTATE,  CDlgEGJPWFrame::IDC_LCRAWL,
    CDlgEGJPWFrame::IDC_RCRAWL,  CDlgEGJPWFrame::IDC_UCRAWL,  CDlgEGJPWFrame::IDC_DCRAWL,
    CDlgEGJPWFrame::IDC_ZOOMIN,  CDlgEGJPWFrame::IDC_ZOOMOUT, CDlgEGJPWFrame::IDC_CLEAR,
    CDlgEGJPWFrame::IDC_COPY,    CDlgEGJPWFrame::IDC_PASTE};
// The 20 buttons of kEFrameOrder plus one cell for the swatch: 21 cells.
constexpr int kEFrameCells = static_cast<int>(std::size(kEFrameOrder)) + 1;
}  // namespace

// perRow is the cell count divided by kMaxButtonRows, rounded up. At the width returned,
// resizeEvent fits at least perRow cells in each row, so the buttons take at most kMaxButtonRows
// rows above a view of at least kMinViewSize.
QSize CDlgEGJPWFrame::GetMinimumFrameSize() {
    const int perRow = (kEFrameCells + kMaxButtonRows - 1) / kMaxButtonRows;
    const int width = std::max(perRow * kButton, kMinViewSize) + 2 * kMargin;
    return QSize(width, kMargin + kMaxButtonRows * kButton + kMargin + kMinViewSize + kMargin);
}

void CDlgEGJPWFrame::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The buttons in rows above the view.
    const int perRow = std::max(1, (width() - 2 * kMargin) / kButton);
    int i = 0;
    for (int id : kEFrameOrder) {
        // Cell i sits at column i % perRow, row i / perRow; with 7 per row, i = 9 goes to x = 5 +
        // 2 * 24 = 53, y = 5 + 1 * 24 = 29.
        GetButton(id)->move(kMargin + (i % perRow) * kButton, kMargin + (i / perRow) * kButton);
        ++i;
    }
    m_pSwatch->move(kMargin + (i % perRow) * kButton, kMargin + (i / perRow) * kButton);
    ++i;
    // i is now 21; with 7 per row that is 3 rows, so the view starts at 5 + 72 + 5 = 82.
    const int top = kMargin + ((i + perRow - 1) / perRow) * kButton + kMargin;
    // Clamped at 0 for frames smaller than their margins.
    m_pView->setGeometry(kMargin, top, std::max(0, width() - 2 * kMargin),
                         std::max(0, height() - top - kMargin));
}

// Any move in progress ends first. A drawing tool also ends the selection and empties the layer;
// choosing Select keeps the current selection and mode.
void CDlgEGJPWFrame::ChooseTool(int tool, int buttonId) {
    for (int id : {IDC_PENCIL, IDC_LINE, IDC_BOX, IDC_ELLIPSE, IDC_FBOX, IDC_FELLIPSE, IDC_SELECT})
        GetButton(id)->setChecked(id == buttonId);
    CLmrOGJPWindow* canvas = Canvas();
    if (canvas) canvas->GJPSEndMove();
    m_pView->m_nTool = tool;
    if (tool != CLmrEGJPEState::ET_SELECT) {
        if (canvas) canvas->GJPSEnd();
        m_pView->m_nMode = CLmrEGJPEState::EM_IDLE;
        if (canvas) canvas->ClearAllPGInfos();
        m_pView->RedrawEGJPWindow();
    }
    UpdateEBState();
}

void CDlgEGJPWFrame::OnEnableUJPixel() { ChooseTool(CLmrEGJPEState::ET_PENCIL, IDC_PENCIL); }
void CDlgEGJPWFrame::OnEnableUJPLine() { ChooseTool(CLmrEGJPEState::ET_LINE, IDC_LINE); }
void CDlgEGJPWFrame::OnEnableUJPBox() { ChooseTool(CLmrEGJPEState::ET_BOX, IDC_BOX); }
void CDlgEGJPWFrame::OnEnableUJPEllipse() { ChooseTool(CLmrEGJPEState::ET_ELLIPSE, IDC_ELLIPSE); }
void CDlgEGJPWFrame::OnEnableUJPFBox() { ChooseTool(CLmrEGJPEState::ET_FBOX, IDC_FBOX); }
void CDlgEGJPWFrame::OnEnableUJPFEllipse() {
    ChooseTool(CLmrEGJPEState::ET_FELLIPSE, IDC_FELLIPSE);
}
void CDlgEGJPWFrame::OnEnableGJPSelect() { ChooseTool(CLmrEGJPEState::ET_SELECT, IDC_SELECT); }

// Does nothing while there is no whole-canvas view.
void CDlgEGJPWFrame::Transform(int kind) {
    if (CLmrOGJPWindow* canvas = Canvas()) canvas->GJPEAANPerformByKGJPEdit(kind);
}

void CDlgEGJPWFrame::OnKGJPMXFlip() { Transform(GJPEA_XFLIP); }
void CDlgEGJPWFrame::OnKGJPMYFlip() { Transform(GJPEA_YFLIP); }
// Rotation runs only when the selection as now shown is square.
void CDlgEGJPWFrame::OnKGJPMRotate() {
    // The square test is of the selection where it is shown now.
    if (CLmrOGJPWindow* canvas = Canvas()) canvas->GJPSEndMove();
    if (m_pView->IsSquare()) Transform(GJPEA_ROTATE);
}
void CDlgEGJPWFrame::OnKGJPMLCrawl() { Transform(GJPEA_LCRAWL); }
void CDlgEGJPWFrame::OnKGJPMRCrawl() { Transform(GJPEA_RCRAWL); }
void CDlgEGJPWFrame::OnKGJPMUCrawl() { Transform(GJPEA_UCRAWL); }
void CDlgEGJPWFrame::OnKGJPMDCrawl() { Transform(GJPEA_DCRAWL); }

// The breadth stops at kMaxBreadth; Refresh and ResetScrollSize make the zoomed view take up the
// new breadth.
void CDlgEGJPWFrame::OnJPBIncrease() {
    LmrGOption().SetInt("ejpbreadth", std::min(CLmrGOption::kMaxBreadth, LmrOpt().ejpbreadth + 1));
    LmrGOption().Refresh();
    m_pView->ResetScrollSize();
}

// The breadth never goes below 1.
void CDlgEGJPWFrame::OnJPBDecrease() {
    LmrGOption().SetInt("ejpbreadth", std::max(1, LmrOpt().ejpbreadth - 1));
    LmrGOption().Refresh();
    m_pView->ResetScrollSize();
}

// Clears the placed selection when there is one, otherwise the whole working area, as one undoable
// edit.
void CDlgEGJPWFrame::OnGJPClear() {
    CLmrOGJPWindow* canvas = Canvas();
    if (!canvas) return;
    canvas->GJPSEndMove();
    canvas->ClearAllPGInfos();
    const bool selection = m_pView->HasSelection();
    const CRect r = selection ? m_pView->m_rcPlaced : CLmrOGJPixel::GetWorkingAreaOSLRect();
    canvas->GJPEAANPerformByGJPCGZClear(r.left, r.top, r.right, r.bottom);
    // The selection holds its cleared pixel values; what lies under it stays.
    canvas->GJPSCanvasChanged(r, false);
}

// Black becomes white and any other colour becomes black. Both swatches repaint, since the
// whole-canvas frame shows the same colour.
void CDlgEGJPWFrame::OnJPCToggle() {
    m_pView->m_dwDrawColor = m_pView->m_dwDrawColor == 0x000000 ? 0xFFFFFF : 0x000000;
    m_pSwatch->update();
    if (g_pOFrame) g_pOFrame->update();
    // Text being placed is carved in the drawing colour.
    if (CLmrOGJPWindow* canvas = Canvas()) emit canvas->DrawColorChanged();
}

// The copy test runs only after the move ends, and needs the Select tool with a selection.
void CDlgEGJPWFrame::EGJPWFrameGJPSCopy() {
    if (CLmrOGJPWindow* canvas = Canvas()) canvas->GJPSEndMove();
    if (!EGJPWFrameIsGJPSCopiable()) return;
    if (CLmrOGJPWindow* canvas = Canvas()) canvas->GJPSCopy(m_pView->m_rcPlaced);
}

// Like copy, then refreshes the buttons, since the selection is gone.
void CDlgEGJPWFrame::EGJPWFrameGJPSCut() {
    if (CLmrOGJPWindow* canvas = Canvas()) canvas->GJPSEndMove();
    if (!EGJPWFrameIsGJPSCopiable()) return;
    if (CLmrOGJPWindow* canvas = Canvas()) canvas->GJPSCut(m_pView->m_rcPlaced);
    UpdateEBState();
}

int CDlgEGJPWFrame::EGJPWFrameIsGJPSCopiable() const {
    return m_pView->m_nTool == CLmrEGJPEState::ET_SELECT && m_pView->HasSelection() ? 1 : 0;
}

// Switches to Select, which keeps the layer, then selects the whole working area, carves it into
// the layer and keeps the carved pixel info for the zoomed view.
void CDlgEGJPWFrame::EGJPWFrameAZGJPSelect() {
    CLmrOGJPWindow* canvas = Canvas();
    if (!canvas) return;
    ChooseTool(CLmrEGJPEState::ET_SELECT, IDC_SELECT);
    const CRect r = CLmrOGJPixel::GetWorkingAreaOSLRect();
    m_pView->m_nMode = CLmrEGJPEState::EM_SELECTED;
    m_pView->m_rcPlaced = m_pView->m_rcShown = r;
    canvas->DSPGIUpdateFromOSLRect(r.left, r.top, r.right, r.bottom);
    canvas->PGICarveForDShift(LmrNullRect(), r);
    m_pView->m_revEvacuation.Assign(canvas->GetDSPGInfo());
    m_pView->RedrawEGJPWindow();
    UpdateEBState();
}

// Places the clipboard image at the working area's top-left cell as a floating selection. When the
// clipboard read fails the tool and views stay as they were.
void CDlgEGJPWFrame::EGJPWFrameQDShift() {
    CLmrOGJPWindow* canvas = Canvas();
    if (!canvas) return;
    // The floating buffer is taken over by the paste.
    canvas->GJPSEndMove();
    CSize size;
    if (!canvas->DSPGIUpdateFromClipboard(size)) return;
    ChooseTool(CLmrEGJPEState::ET_SELECT, IDC_SELECT);
    const LmrOptionValues& o = LmrOpt();
    // Cell positions scale by 16: left 2, top 1 and a 10 by 8 image give the inclusive rectangle
    // (32, 16, 41, 23).
    const int left = o.omlegjpleft * 16, top = o.omlegjptop * 16;
    const CRect dest(left, top, left + size.cx - 1, top + size.cy - 1);
    canvas->PGICarveForDShift(LmrNullRect(), dest);
    canvas->DSGJPEAAdd(1, 0, LmrNullRect(), dest, 1, 1);
    m_pView->m_rcPlaced = m_pView->m_rcShown = dest;
    m_pView->m_nMode = CLmrEGJPEState::EM_FLOATING;
    m_pView->RedrawEGJPWindow();
    UpdateEBState();
}

int CDlgEGJPWFrame::EGJPWFrameIsQDShiftable() const {
    // Polled by the menu and tool-bar update: another program's bitmap is
    // only asked for by format here; the paste reads it and checks its size.
    return IsClipboardImageOffered() ? 1 : 0;
}

// Posting makes the paste run later from the event loop, through OnUserMsgQDShift.
void CDlgEGJPWFrame::WMInvokeQDShift() { PostMessage(this, WM_LMR_QDSHIFT, 0, 0); }

LRESULT CDlgEGJPWFrame::OnUserMsgQDShift(WPARAM, LPARAM) {
    EGJPWFrameQDShift();
    return 0;
}

// Rotate is enabled only for a square selection; exactly the button of the view's current tool is
// checked, none if it matches no tool.
void CDlgEGJPWFrame::UpdateEBState() {
    GetButton(IDC_ROTATE)->setEnabled(m_pView->IsSquare());
    const int tools[][2] = {
        {IDC_PENCIL, CLmrEGJPEState::ET_PENCIL}, {IDC_LINE, CLmrEGJPEState::ET_LINE},
        {IDC_BOX, CLmrEGJPEState::ET_BOX},       {IDC_ELLIPSE, CLmrEGJPEState::ET_ELLIPSE},
        {IDC_FBOX, CLmrEGJPEState::ET_FBOX},     {IDC_FELLIPSE, CLmrEGJPEState::ET_FELLIPSE},
        {IDC_SELECT, CLmrEGJPEState::ET_SELECT}};
    for (const auto& t : tools) GetButton(t[0])->setChecked(m_pView->m_nTool == t[1]);
    m_pSwatch->update();
}

// Keeps the base behaviour for the zoomed frame.
bool CDlgEGJPWFrame::HandleFrameKey(QKeyEvent* event) {
    return CLmrWFrameBase::HandleFrameKey(event);
}

// ---- Whole-canvas frame --------------------------------------------------

CDlgOGJPWFrame::CDlgOGJPWFrame(QWidget* parent) : CLmrWFrameBase(parent) {
    // Registered first, so the redraw notice and the Add Text dialog can find this frame.
    g_pOFrame = this;
    SetDlgCtrlID(this, IDD);
    setObjectName("OGJPWFrame");
    struct Entry {
        int id;
        const char* tip;
        void (CDlgOGJPWFrame::*command)();
    };
    // An empty tip gives its button no tooltip.
    const Entry entries[] = {
        {IDC_UWALK, "Move Up", &CDlgOGJPWFrame::OnUGJPCGZWalk},
        {IDC_DWALK, "Move Down", &CDlgOGJPWFrame::OnDGJPCGZWalk},
        {IDC_LWALK, "Move Left", &CDlgOGJPWFrame::OnLGJPCGZWalk},
        {IDC_RWALK, "Move Right", &CDlgOGJPWFrame::OnRGJPCGZWalk},
        {IDC_CLEARAREA, "Clear Selected Area", &CDlgOGJPWFrame::OnEGJPClear},
        {IDC_ADDTEXT, "Add Text", &CDlgOGJPWFrame::OnUJPTAdd},
        {IDC_ZOOMIN, "", &CDlgOGJPWFrame::OnJPBIncrease},
        {IDC_ZOOMOUT, "", &CDlgOGJPWFrame::OnJPBDecrease},
        {IDC_COLOR, "", &CDlgOGJPWFrame::OnJPCToggle},
        {IDC_ROTATE, "", &CDlgOGJPWFrame::OnKGJPMRotate},
    };
    for (const Entry& e : entries) {
        const auto command = e.command;
        AddButton(e.id, LmrFrameBitmapIdOf(IDD, e.id), e.tip,
                  [this, command] { (this->*command)(); });
    }
    m_pView = new CLmrOGJPWindow(this);
    m_pView->installEventFilter(this);
    m_pView->viewport()->installEventFilter(this);
    m_pView->StartTextFrame();
    CLmrWindowNotice& notice = LmrWindowNotice();
    // Redraws whichever views exist at call time; each is looked up again, not captured.
    notice.onRedrawViews = [] {
        if (LmrOGJPWindow()) LmrOGJPWindow()->RedrawOGJPWindow();
        if (LmrEGJPWindow()) LmrEGJPWindow()->RedrawEGJPWindow();
    };
    UpdateEBState();
}

// The dialog is deleted while g_pOFrame and m_pView are still valid, since its destructor and the
// destroyed handler both reach this frame's view.
CDlgOGJPWFrame::~CDlgOGJPWFrame() {
    if (m_pAddText) delete m_pAddText.data();
    LmrWindowNotice().onRedrawViews = nullptr;
    if (g_pOFrame == this) g_pOFrame = nullptr;
}

namespace {
constexpr int kOFrameOrder[] = {CDlgOGJPWFrame::IDC_UWALK,     CDlgOGJPWFrame::IDC_DWALK,
                                CDlgOGJPWFrame::IDC_LWALK,     CDlgOGJPWFrame::IDC_RWALK,
                                CDlgOGJPWFrame::IDC_CLEARAREA, CDlgOGJPWFrame::IDC_ADDTEXT,
                                CDlgOGJPWFrame::IDC_ZOOMIN,    CDlgOGJPWFrame::IDC_ZOOMOUT,
                                CDlgOGJPWFrame::IDC_COLOR,     CDlgOGJPWFrame::IDC_ROTATE};
// Ten buttons.
constexpr int kOFrameButtons = static_cast<int>(std::size(kOFrameOrder));
// The whole-canvas view keeps at least one cell row of the canvas.
constexpr int kMinViewHeight = 16;

// At least one per row, so a narrow width does not divide by zero.
int ButtonsPerRow(int width) { return std::max(1, (width - 2 * kMargin) / kButton); }
}  // namespace

// For width 130, (130 - 10) / 24 gives 5 per row, 10 buttons give 2 rows, and the view starts at 5
// + 48 + 5 = 58.
int CDlgOGJPWFrame::ViewTop(int width) {
    const int perRow = ButtonsPerRow(width);
    return kMargin + ((kOFrameButtons + perRow - 1) / perRow) * kButton + kMargin;
}

// For width 130: 58 + 16 + 5 = 79.
int CDlgOGJPWFrame::GetMinimumHeight(int width) {
    return ViewTop(width) + kMinViewHeight + kMargin;
}

void CDlgOGJPWFrame::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const int perRow = ButtonsPerRow(width());
    for (int i = 0; i < kOFrameButtons; ++i)
        GetButton(kOFrameOrder[i])
            ->move(kMargin + (i % perRow) * kButton, kMargin + (i / perRow) * kButton);
    const int top = ViewTop(width());
    m_pView->setGeometry(kMargin, top, std::max(0, width() - 2 * kMargin),
                         std::max(0, height() - top - kMargin));
}

int CDlgOGJPWFrame::GJPEAANPerformByGJPCGZWalk(int direction) {
    CLmrOGJPWindow* canvas = m_pView;
    return canvas->GJPEAANPerformByGJPCGZWalk(direction);
}

void CDlgOGJPWFrame::GJPEAANPerformByGJPCGZClear(int left, int top, int right, int bottom) {
    m_pView->GJPEAANPerformByGJPCGZClear(left, top, right, bottom);
}

// The working area moves up only while its top cell is above 0.
void CDlgOGJPWFrame::OnUGJPCGZWalk() {
    if (LmrOpt().omlegjptop > 0) GJPEAANPerformByGJPCGZWalk(GJPCGZ_UP);
}
void CDlgOGJPWFrame::OnDGJPCGZWalk() {
    // Moves down only while top plus height stays below 13: top 10 with height 3 does nothing.
    if (LmrOpt().omlegjptop + LmrOpt().mlegjpheight < 13) GJPEAANPerformByGJPCGZWalk(GJPCGZ_DOWN);
}
void CDlgOGJPWFrame::OnLGJPCGZWalk() {
    // Moves left only while its left cell is above 0.
    if (LmrOpt().omlegjpleft > 0) GJPEAANPerformByGJPCGZWalk(GJPCGZ_LEFT);
}
void CDlgOGJPWFrame::OnRGJPCGZWalk() {
    // Moves right only while left plus width stays below 16: left 14 with width 2 does nothing.
    if (LmrOpt().omlegjpleft + LmrOpt().mlegjpwidth < 16) GJPEAANPerformByGJPCGZWalk(GJPCGZ_RIGHT);
}

// Ends any move, empties the layer and clears the whole working area as one edit.
void CDlgOGJPWFrame::OnEGJPClear() {
    m_pView->GJPSEndMove();
    m_pView->ClearAllPGInfos();
    const CRect r = CLmrOGJPixel::GetWorkingAreaOSLRect();
    GJPEAANPerformByGJPCGZClear(r.left, r.top, r.right, r.bottom);
    // A selection shown in the area is cleared with it, and so is what
    // lies under it.
    m_pView->GJPSCanvasChanged(r, true);
}

// Only one Add Text dialog at a time; a second click while one is open does nothing.
void CDlgOGJPWFrame::OnUJPTAdd() {
    if (m_pAddText) return;
    // The text is carved in the layer the selection shows in.
    m_pView->GJPSEnd();
    const LmrDialogFactory& factory = LmrAddTextDialogFactory();
    // The text rectangle starts at the working area's top-left, cells scaled by 16: left 2, top 1
    // gives (32, 16, 52, 36).
    const int x = LmrOpt().omlegjpleft * 16, y = LmrOpt().omlegjptop * 16;
    m_pView->SetUJPTextRect(CRect(x, y, x + 20, y + 20));
    m_pView->m_nOTool = CLmrOGJPEState::OT_TEXT;
    m_pView->m_nOMode = CLmrOGJPEState::OM_IDLE;
    if (factory) {
        QWidget* dialog = factory(this);
        if (dialog) {
            // Closing deletes the dialog; the guarded m_pAddText then reads null and the destroyed
            // handler runs.
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            m_pAddText = dialog;
            // However the dialog ends, the text tool ends with it.
            connect(dialog, &QObject::destroyed, this, [this] {
                // The area tool comes back only if the text tool is still the one set.
                if (m_pView->m_nOTool == CLmrOGJPEState::OT_TEXT) {
                    m_pView->ClearAllPGInfos();
                    m_pView->m_nOTool = CLmrOGJPEState::OT_AREA;
                    m_pView->m_nOMode = CLmrOGJPEState::OM_IDLE;
                    m_pView->RedrawOGJPWindow();
                    if (LmrEGJPWindow()) LmrEGJPWindow()->RedrawEGJPWindow();
                }
                UpdateEBState();
            });
            // Its bottom edge 10 px above the working area's top-left corner.
            const CRect corner = m_pView->OSLToClientRect(x, y);
            const QPoint screen = m_pView->viewport()->mapToGlobal(QPoint(corner.left, corner.top));
            dialog->adjustSize();
            // With the corner at screen y 300 and a dialog frame 100 px high, the dialog's top
            // goes to y 190.
            dialog->move(screen.x(), screen.y() - 10 - dialog->frameGeometry().height());
            dialog->show();
        }
    }
    m_pView->RedrawOGJPWindow();
    UpdateEBState();
}

// Same clamping as the zoomed frame, applied to the whole-canvas breadth.
void CDlgOGJPWFrame::OnJPBIncrease() {
    LmrGOption().SetInt("ojpbreadth", std::min(CLmrGOption::kMaxBreadth, LmrOpt().ojpbreadth + 1));
    LmrGOption().Refresh();
    m_pView->ResetScrollSize();
}

void CDlgOGJPWFrame::OnJPBDecrease() {
    LmrGOption().SetInt("ojpbreadth", std::max(1, LmrOpt().ojpbreadth - 1));
    LmrGOption().Refresh();
    m_pView->ResetScrollSize();
}

// With a zoomed frame, its toggle also repaints the swatch and tells the text dialog; without one,
// the state is toggled here and the signal sent directly.
void CDlgOGJPWFrame::OnJPCToggle() {
    if (g_pEFrame) {
        g_pEFrame->OnJPCToggle();
    } else if (CLmrEGJPEState* state = LmrEGJPEState()) {
        state->m_dwDrawColor = state->m_dwDrawColor == 0x000000 ? 0xFFFFFF : 0x000000;
        emit m_pView->DrawColorChanged();
    }
    update();
}

// Any move ends, then a message box is all that happens.
void CDlgOGJPWFrame::OnKGJPMRotate() {
    m_pView->GJPSEndMove();
    MessageBox("Not Ready", "", MB_OK, this);
}

// Runs only on Yes. It ends the selection, deletes through CLmrYUBuffer and clears the canvas,
// returns the zoomed view to idle, redraws both views, then marks the code stale and the document
// modified.
void CDlgOGJPWFrame::AGJPEADelete() {
    // No move goes on under the question.
    m_pView->GJPSEndMove();
    if (MessageBox("Clear all ? This action cannot be undone.", "Clear All", MB_YESNO, this) !=
        IDYES)
        return;
    m_pView->GJPSEnd();
    // The qualified call runs CLmrYUBuffer's own version, not any override in the view's class.
    m_pView->CLmrYUBuffer::AGJPEADelete();
    m_pView->OGJPClear();
    if (CLmrEGJPEState* state = LmrEGJPEState()) state->m_nMode = CLmrEGJPEState::EM_IDLE;
    m_pView->ClearAllPGInfos();
    m_pView->RedrawOGJPWindow();
    if (LmrEGJPWindow()) LmrEGJPWindow()->RedrawEGJPWindow();
    if (g_pEFrame) g_pEFrame->UpdateEBState();
    // The canvas changed: the code and the document follow.
    LmrViewNotice().MarkCodeStale();
    LmrViewNotice().NotifyModified();
}

// Walk, Clear Selected Area and Add Text are disabled while the text tool is active; the other
// buttons are left as they are.
void CDlgOGJPWFrame::UpdateEBState() {
    const bool notText = m_pView->m_nOTool != CLmrOGJPEState::OT_TEXT;
    for (int id : {IDC_UWALK, IDC_DWALK, IDC_LWALK, IDC_RWALK, IDC_CLEARAREA, IDC_ADDTEXT})
        GetButton(id)->setEnabled(notText);
}

// The pixel-art program as it runs: its menu, commands and enable rules, its
// files and its window.

#include <unistd.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QMimeData>
#include <QTest>
#include <functional>
#include <optional>

#include "apps/pixelart/orvantadialogs.h"
#include "apps/pixelart/tests/orvantatesting.h"
#include "foundation/fxaboutbox.h"
#include "foundation/fxtoolbar.h"
#include "foundation/fxutils.h"
#include "foundation/fxutilswnd.h"
#include "foundation/pixel/fxhyperlink.h"
#include "platform/atomicfile.h"
#include "platform/clipboard.h"
#include "platform/window.h"

using namespace orvantatest;

namespace {

// Later steps step right from this pixel along its row (by 1, 2, 3 and 8), so the row must have
// room for those neighbours inside the area.
const CPoint kInArea(20, 36);  // a pixel of the default working area (cells 1..2, row 2)

// Copies the document's recent-file list in its stored order; the tests compare it with an exact
// expected order.
std::vector<std::string> RecentPaths(Orvanta& o) { return o.Doc().GetRecentFiles().GetPaths(); }

// Another program's clipboard offer: its formats are listed, and every
// fetch of its bytes is counted (each one a transfer from that program).
class ForeignOffer : public QMimeData {
public:
    // Holds one format name and its bytes; nothing is read from a real program.
    ForeignOffer(QString format, QByteArray bytes)
        : m_format(std::move(format)), m_bytes(std::move(bytes)) {}
    // Only the one format is listed, so a check of what is offered can answer without calling
    // retrieveData.
    QStringList formats() const override { return {m_format}; }
    // Mutable because retrieveData is const; a count above zero means the bytes were really
    // fetched and not just the format asked about.
    mutable int fetches = 0;

protected:
    // Every call counts, even one for a format that is not offered; that call gets an empty
    // QVariant.
    QVariant retrieveData(const QString& format, QMetaType) const override {
        ++fetches;
        return format == m_format ? QVariant(m_bytes) : QVariant();
    }

private:
    QString m_format;
    QByteArray m_bytes;
};

// Encodes a black width-by-height image as PNG bytes in memory, a picture the paste can decode (it
// adds one undo step).
QByteArray Png(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The folder is made first, and the bytes are read back and compared, so a failure shows up here
// and not later as an odd window.
void WriteState(const std::string& bytes) {
    ASSERT_TRUE(MakeFolderPathFor(CMainFrame::GetStateFilePath()));
    testsupport::WriteFileBytes(CMainFrame::GetStateFilePath(), bytes);
    ASSERT_EQ(testsupport::ReadFileBytes(CMainFrame::GetStateFilePath()), bytes);
}

}  // namespace

// For each command id, checks that the menu text carries its keys after a tab and that the
// action's shortcut is those same keys; an empty keys string gives an empty QKeySequence, meaning
// no shortcut.
TEST(MenuTest, Menu128HasItsTextsAndAccelerators) {
    struct Item {
        UINT id;
        const char* text;
        const char* keys;
    };
    const Item expected[] = {
        {57600, "New\tCtrl+N", "Ctrl+N"},
        {57601, "Open...\tCtrl+O", "Ctrl+O"},
        {32778, "Save\tCtrl+S", "Ctrl+S"},
        {57604, "Save As...", ""},
        {57665, "Exit", ""},
        {32771, "Clear All", ""},
        {32773, "Undo\tCtrl+Z", "Ctrl+Z"},
        {32772, "Redo\tCtrl+Y", "Ctrl+Y"},
        {32776, "Cut\tCtrl+X", "Ctrl+X"},
        {32774, "Copy\tCtrl+C", "Ctrl+C"},
        {32775, "Paste\tCtrl+V", "Ctrl+V"},
        {32777, "Select All\tCtrl+A", "Ctrl+A"},
        {57664, "About Orvanta...", ""},
    };
    // Declared before the program, so the program is destroyed first (locals go in reverse order)
    // and its closing work happens while these folders still exist.
    Folders folders;
    Orvanta o;
    for (const Item& item : expected) {
        SCOPED_TRACE(item.id);
        QAction* action = o.Frame().GetCommandAction(item.id);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text().toStdString(), item.text);
        EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromLatin1(item.keys)));
    }
    // The frame's minimum size is at least 400 by 350, the same floor the smallest-size test
    // expects.
    EXPECT_GE(o.Frame().minimumWidth(), 400);
    EXPECT_GE(o.Frame().minimumHeight(), 350);
    // The title of an untitled, unmodified document is its default name, a dash, then the program
    // name.
    EXPECT_EQ(o.Frame().windowTitle().toStdString(), "Orvan - Orvanta");
}

// Every command once, in an order in which each one's effect shows.
TEST(MenuTest, EveryCommandRunsOnTheProgramWithItsEffect) {
    Folders folders;
    const std::string saved = folders.data + "/first.lmr";
    const std::string other = folders.data + "/other.lmr";
    WriteProject(other, {CPoint(5, 5)});
    Orvanta o;
    // before sets up the state and queues the dialog answers; check runs after the command and
    // Settle; name shows in the trace.
    struct Step {
        const char* name;
        UINT id;
        std::function<void()> before;
        std::function<void()> check;
    };
    // Filled by Cut with the undo step count and position, so Paste, Undo and Redo can be checked
    // relative to them.
    std::vector<int> afterCut;
    const std::vector<Step> steps = {
        {"New", ID_FILE_NEW,
         [&] {
             // The drawing makes the document modified, so New must ask about saving; the queued
             // No discards the drawing.
             o.Draw({kInArea});
             o.ui.messageAnswers = {IDNO};
         },
         [&] {
             // 0xFFFFFF is what an undrawn pixel reads and 0 is what Draw leaves, here and in
             // every check below.
             EXPECT_EQ(o.Pixel(kInArea.x, kInArea.y), 0xFFFFFF);
             EXPECT_EQ(o.Canvas().GetYUStepCount(), 0);
             EXPECT_FALSE(o.Doc().IsModified());
             // The question about the drawn canvas was asked and answered No.
             EXPECT_EQ(o.Messages().back(), "Orvanta|Save changes to Orvan?");
         }},
        {"Save As", ID_FILE_SAVE_AS,
         [&] {
             o.Draw({kInArea});
             // The queued path is what the save dialog returns, so Save As writes there without a
             // user.
             o.ui.fileAnswers = {saved};
         },
         [&] {
             EXPECT_EQ(o.ui.fileRequests.back().title, "Save project");
             EXPECT_EQ(o.ui.fileRequests.back().defaultExt, "lmr");
             // The dialog is offered the untitled name with the project extension.
             EXPECT_EQ(o.ui.fileRequests.back().initialPath, "Orvan.lmr");
             EXPECT_NE(o.ui.fileRequests.back().filter.find("Lumaret Project"), std::string::npos);
             CLmrOGJPixel read;
             ASSERT_TRUE(read.OGJPixelFromFile(saved));
             EXPECT_EQ(read.GetJPixelByOSLPoint(kInArea.x, kInArea.y), 0);
             EXPECT_EQ(o.Doc().GetPathName(), saved);
             EXPECT_FALSE(o.Doc().IsModified());
         }},
        {"Save", ID_LMR_SAVE, [&] { o.Draw({CPoint(kInArea.x + 1, kInArea.y)}); },
         [&] {
             // The known path, without a dialog.
             EXPECT_EQ(o.ui.fileRequests.size(), 1u);
             CLmrOGJPixel read;
             ASSERT_TRUE(read.OGJPixelFromFile(saved));
             EXPECT_EQ(read.GetJPixelByOSLPoint(kInArea.x + 1, kInArea.y), 0);
             EXPECT_FALSE(o.Doc().IsModified());
         }},
        {"Save during a selection move", ID_LMR_SAVE,
         [&] {
             // The pixels at kInArea + 1 and + 2 are selected and dragged 2
             // to the right; the button is still down when Ctrl+S comes.
             CLmrEGJPWindow& zoom = *o.ZoomFrame().GetEGJPWindow();
             // Gives the centre of the zoomed view's client rectangle for the pixel at (x,
             // kInArea.y), so each mouse event lands on that pixel.
             auto at = [&](int x) {
                 const CRect r = zoom.OSLToClientRect(x, kInArea.y);
                 return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
             };
             // An edit first, because Save is disabled on an unmodified document and the loop
             // asserts the command is enabled.
             o.Draw({CPoint(kInArea.x + 8, kInArea.y)});
             o.ZoomFrame().OnEnableGJPSelect();
             QWidget* port = zoom.viewport();
             QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, at(kInArea.x + 1));
             // Built by hand so that the event carries the held left button in its buttons field.
             QMouseEvent band(QEvent::MouseMove, at(kInArea.x + 2),
                              port->mapToGlobal(at(kInArea.x + 2)), Qt::NoButton, Qt::LeftButton,
                              Qt::NoModifier);
             QApplication::sendEvent(port, &band);
             QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, at(kInArea.x + 2));
             // Pressing on the selected pixel starts a move of the selection; the move to +3
             // shifts it by 2.
             QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, at(kInArea.x + 1));
             QMouseEvent move(QEvent::MouseMove, at(kInArea.x + 3),
                              port->mapToGlobal(at(kInArea.x + 3)), Qt::NoButton, Qt::LeftButton,
                              Qt::NoModifier);
             QApplication::sendEvent(port, &move);
             // Makes sure the save really comes mid-drag, with the button still down.
             ASSERT_TRUE(zoom.IsMoving());
         },
         [&] {
             // The file holds the pixel values where they were shown, and
             // the document is saved.
             CLmrOGJPixel read;
             ASSERT_TRUE(read.OGJPixelFromFile(saved));
             // The pixel drawn at +1 now shows at +3, so +3 reads 0 and +1 is blank again.
             EXPECT_EQ(read.GetJPixelByOSLPoint(kInArea.x + 3, kInArea.y), 0);
             EXPECT_EQ(read.GetJPixelByOSLPoint(kInArea.x + 1, kInArea.y), 0xFFFFFF);
             EXPECT_FALSE(o.Doc().IsModified());
             o.ZoomFrame().OnEnableUJPixel();
         }},
        {"Open", ID_FILE_OPEN, [&] { o.ui.fileAnswers = {other}; },
         [&] {
             // The opened picture replaces the canvas: (5, 5) from the other file is drawn, and
             // kInArea is blank.
             EXPECT_EQ(o.Pixel(5, 5), 0);
             EXPECT_EQ(o.Pixel(kInArea.x, kInArea.y), 0xFFFFFF);
             EXPECT_EQ(o.Doc().GetPathName(), other);
             EXPECT_EQ(o.Frame().windowTitle().toStdString(), "other.lmr - Orvanta");
         }},
        {"Recent file", ID_FILE_MRU_FILE1 + 1, [&] {},
         [&] {
             EXPECT_EQ(o.Doc().GetPathName(), saved);
             EXPECT_EQ(RecentPaths(o), (std::vector<std::string>{saved, other}));
         }},
        {"Select All", ID_LMR_SELECTALL, [&] {},
         [&] {
             // Copy needs a selection; after Select All it becomes enabled.
             EXPECT_TRUE(LmrEGJPEState()->HasSelection());
             EXPECT_TRUE(o.Frame().IsCommandEnabled(ID_LMR_COPY));
         }},
        {"Copy", ID_LMR_COPY, [&] { EmptyClipboard(); },
         [&] {
             CSize size;
             ASSERT_TRUE(IsClipboardImageAvailable(&size));
             // Select All takes the whole working area, so the clipboard image has that area's
             // size.
             EXPECT_EQ(size, CSize(32, 16));
         }},
        {"Cut", ID_LMR_CUT, [&] {},
         [&] {
             // Cut blanks the selected pixels and so marks the document modified.
             EXPECT_EQ(o.Pixel(kInArea.x, kInArea.y), 0xFFFFFF);
             EXPECT_TRUE(o.Doc().IsModified());
             afterCut = {o.Canvas().GetYUStepCount(), o.Canvas().GetYUPosition()};
         }},
        {"Paste", ID_LMR_PASTE, [&] {},
         [&] {
             // Paste adds exactly one undo step and leaves the pasted pixels floating.
             EXPECT_EQ(o.Canvas().GetYUStepCount(), afterCut[0] + 1);
             EXPECT_EQ(LmrEGJPEState()->m_nMode, CLmrEGJPEState::EM_FLOATING);
         }},
        {"Undo", ID_LMR_UNDO, [&] {}, [&] { EXPECT_EQ(o.Canvas().GetYUPosition(), afterCut[1]); }},
        {"Redo", ID_LMR_REDO, [&] {},
         [&] { EXPECT_EQ(o.Canvas().GetYUPosition(), afterCut[1] + 1); }},
        {"Clear All", ID_LMR_CLEARALL, [&] { o.ui.messageAnswers = {IDYES}; },
         [&] {
             // The confirmation is asked and answered Yes; Clear All also empties the undo buffer,
             // so Undo and Redo are both disabled.
             EXPECT_EQ(o.Messages().back(), "Clear All|Clear all ? This action cannot be undone.");
             EXPECT_EQ(o.Canvas().GetYUStepCount(), 0);
             EXPECT_EQ(o.Pixel(kInArea.x + 1, kInArea.y), 0xFFFFFF);
             EXPECT_FALSE(o.Frame().IsCommandEnabled(ID_LMR_UNDO));
             EXPECT_FALSE(o.Frame().IsCommandEnabled(ID_LMR_REDO));
         }},
        {"About", ID_APP_ABOUT,
         [&] {
             // The hook inspects the About box's text control and link control, then answers IDOK
             // so the box closes without a user.
             SetDialogHook([](QDialog& dialog) {
                 EXPECT_EQ(GetHwndText(GetDlgItem(&dialog, 1000)), "Orvanta " + GetVersionText());
                 auto* link = dynamic_cast<CFxHyperLink*>(GetDlgItem(&dialog, 1002));
                 EXPECT_NE(link, nullptr);
                 if (link) {
                     EXPECT_EQ(link->GetLinkTarget(), "https://www.example.org/orvanta");
                 }
                 return IDOK;
             });
         },
         [&] { SetDialogHook({}); }},
        {"Exit", ID_APP_EXIT, [&] { o.ui.messageAnswers = {IDNO}; },
         [&] { EXPECT_FALSE(o.Frame().isVisible()); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.before();
        // The enable states are refreshed before checking them, as the idle update would do.
        o.Frame().UpdateCommandUI();
        ASSERT_TRUE(o.Frame().IsCommandEnabled(step.id));
        // OnCommand returns true only when the command was enabled and run.
        ASSERT_TRUE(o.Frame().OnCommand(step.id));
        // Settle lets queued events run, so the check sees the command's full effect.
        Orvanta::Settle();
        step.check();
    }
}

TEST(MenuTest, EnableRulesFollowTheDocumentAndTheUndoBuffer) {
    Folders folders;
    Orvanta o;
    CMainFrame& f = o.Frame();
    EXPECT_FALSE(f.IsCommandEnabled(ID_LMR_SAVE));
    EXPECT_FALSE(f.IsCommandEnabled(ID_LMR_CLEARALL));
    EXPECT_FALSE(f.IsCommandEnabled(ID_LMR_UNDO));
    EXPECT_FALSE(f.IsCommandEnabled(ID_LMR_CUT));
    // A disabled command is refused: with an empty undo buffer, Undo returns false and does
    // nothing.
    EXPECT_FALSE(f.OnCommand(ID_LMR_UNDO));
    o.Draw({kInArea});
    EXPECT_TRUE(f.IsCommandEnabled(ID_LMR_SAVE));
    EXPECT_TRUE(f.IsCommandEnabled(ID_LMR_CLEARALL));
    EXPECT_TRUE(f.IsCommandEnabled(ID_LMR_UNDO));
    EXPECT_FALSE(f.IsCommandEnabled(ID_LMR_REDO));
    // The tool bar follows the same rules.
    f.UpdateCommandUI();
    // The tool bar's actions only change on UpdateCommandUI; without it they would keep their old
    // state.
    EXPECT_TRUE(f.GetToolBar()->GetButtonAction(ID_LMR_SAVE)->isEnabled());
    EXPECT_FALSE(f.GetToolBar()->GetButtonAction(ID_LMR_COPY)->isEnabled());
    // The document has no path yet, so this first Save asks for one and gets this answer.
    o.ui.fileAnswers = {folders.data + "/a.lmr"};
    ASSERT_TRUE(f.OnCommand(ID_LMR_SAVE));
    EXPECT_FALSE(f.IsCommandEnabled(ID_LMR_SAVE));
    f.UpdateCommandUI();
    EXPECT_FALSE(f.GetToolBar()->GetButtonAction(ID_LMR_SAVE)->isEnabled());
    // Ctrl+S right after an edit saves, before the idle update came.
    o.Draw({CPoint(kInArea.x + 1, kInArea.y)});
    f.activateWindow();
    // Focus is put on the zoomed view so the key starts there; if no widget has focus, the click
    // goes to the frame.
    o.Engine().GetEGJPWindow()->setFocus();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &f, Qt::Key_S,
                    Qt::ControlModifier);
    Orvanta::Settle();
    // Not modified means the key saved, even though the Save action was last updated while
    // disabled.
    EXPECT_FALSE(o.Doc().IsModified());
}

// Paste is enabled by what the clipboard offers, asked every 250 ms without
// fetching another program's picture; the paste itself reads and checks it.
TEST(MenuTest, PasteIsEnabledByTheOfferedFormatsWithoutFetchingThePicture) {
    Folders folders;
    Orvanta o;
    struct Case {
        const char* name;
        const char* format;
        QByteArray bytes;
        bool enabled;
        int steps;  // added by the paste
    };
    // All three image formats enable Paste by their format alone; only the real picture decodes,
    // so the other two pastes add no step, and text never enables Paste.
    const Case cases[] = {
        {"a picture", "image/png", Png(8, 4), true, 1},
        {"a bitmap", "image/bmp", QByteArray("BM"), true, 0},
        {"bytes that are no picture", "image/png", QByteArray("\x89PNG\r\n\x1a\n"), true, 0},
        {"text", "text/plain", QByteArray("DEFCHR"), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Qt's clipboard takes ownership of the mime data; the next setMimeData or EmptyClipboard
        // deletes it, so offer is only used within this round.
        auto* offer = new ForeignOffer(QString::fromLatin1(c.format), c.bytes);
        QGuiApplication::clipboard()->setMimeData(offer);
        // Three polls stand for the repeated idle checks; none of them may fetch the bytes.
        for (int poll = 0; poll < 3; ++poll) o.Frame().UpdateCommandUI();
        EXPECT_EQ(o.Frame().IsCommandEnabled(ID_LMR_PASTE), c.enabled);
        EXPECT_EQ(o.Frame().GetCommandAction(ID_LMR_PASTE)->isEnabled(), c.enabled);
        EXPECT_EQ(offer->fetches, 0);
        const int steps = o.Canvas().GetYUStepCount();
        // Returns false for the disabled text case, since a disabled command is refused.
        EXPECT_EQ(o.Frame().OnCommand(ID_LMR_PASTE), c.enabled);
        Orvanta::Settle();
        EXPECT_EQ(o.Canvas().GetYUStepCount(), steps + c.steps);
        // Bytes are fetched only by a paste that was enabled and ran.
        EXPECT_EQ(offer->fetches > 0, c.enabled);
    }
    EmptyClipboard();
}

// Ctrl+Z pressed in the zoomed view, with the menu's Undo action on the same
// keys in the window: one step goes, not two.
TEST(MenuTest, CtrlZInTheZoomedViewUndoesExactlyOneStep) {
    Folders folders;
    Orvanta o;
    o.Draw({kInArea});
    o.Draw({CPoint(kInArea.x + 1, kInArea.y)});
    o.Draw({CPoint(kInArea.x + 2, kInArea.y)});
    // Three draws put the undo position at 2, the index of the last step.
    ASSERT_EQ(o.Canvas().GetYUPosition(), 2);
    QWidget* view = o.Engine().GetEGJPWindow();
    o.Frame().activateWindow();
    view->setFocus();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : view, Qt::Key_Z,
                    Qt::ControlModifier);
    Orvanta::Settle();
    // One undo gives position 1: the third pixel is blank and the second still drawn; two undos
    // would also blank the second.
    EXPECT_EQ(o.Canvas().GetYUPosition(), 1);
    EXPECT_EQ(o.Pixel(kInArea.x + 2, kInArea.y), 0xFFFFFF);
    EXPECT_EQ(o.Pixel(kInArea.x + 1, kInArea.y), 0);
}

TEST(DocumentTest, OpenStartsTheEngineAfreshOnTheFileRead) {
    Folders folders;
    const std::string file = folders.data + "/pic.lmr";
    WriteProject(file, {CPoint(7, 7)});
    Orvanta o;
    o.Draw({kInArea});
    o.Draw({CPoint(kInArea.x + 1, kInArea.y)});
    o.Frame().OnCommand(ID_LMR_SELECTALL);
    // A mark at (30, 30), along with the two steps and the selection above, is state the open must
    // clear.
    o.Canvas().SetPGInfo(30, 30, 0, CLmrOGJPixel::kPGMark, 0);
    // The drawn canvas is modified, so the open asks about saving; No discards it.
    o.ui.messageAnswers = {IDNO};
    ASSERT_TRUE(o.Doc().OpenDocumentFile(file));
    EXPECT_EQ(o.Canvas().GetYUStepCount(), 0);
    // The mark is gone along with the undo steps and the selection.
    EXPECT_EQ(o.Canvas().GetPGInfoByOSLPoint(30, 30), 0u);
    EXPECT_EQ(LmrEGJPEState()->m_nMode, CLmrEGJPEState::EM_IDLE);
    EXPECT_FALSE(o.Frame().IsCommandEnabled(ID_LMR_UNDO));
    // Undo cannot reach back into the previous picture.
    EXPECT_FALSE(o.Frame().OnCommand(ID_LMR_UNDO));
    EXPECT_EQ(o.Pixel(7, 7), 0);
    EXPECT_FALSE(o.Doc().IsModified());
}

TEST(DocumentTest, AFailedOpenChangesNothing) {
    Folders folders;
    const std::string good = folders.data + "/good.lmr";
    const std::string bytes = WriteProject(good, {CPoint(1, 1)});
    struct Case {
        const char* name;
        std::string content;  // empty: no file
    };
    const std::vector<Case> cases = {
        {"missing", ""},
        {"not a project", "This is not a pixel project.\n"},
        {"cut short", bytes.substr(0, bytes.size() / 2)},
        {"empty plane", std::string(bytes.size(), '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's index, 0 to 3, makes each bad file name unique.
        const std::string bad = folders.data + "/bad-" + std::to_string(&c - cases.data()) + ".lmr";
        // The missing case writes nothing, so its path does not exist.
        if (!c.content.empty()) testsupport::WriteFileBytes(bad, c.content);
        // Starts with the good file opened from the command line; the one draw gives a single undo
        // step that the failed open must leave.
        Orvanta o({good});
        o.Draw({kInArea});
        const auto pixels = std::vector<int>{o.Pixel(1, 1), o.Pixel(kInArea.x, kInArea.y)};
        const std::string title = o.Frame().windowTitle().toStdString();
        o.ui.messageAnswers = {IDNO};
        EXPECT_FALSE(o.Doc().OpenDocumentFile(bad));
        EXPECT_EQ(o.Messages().back(), "Load Failure|Cannot load the file.");
        EXPECT_EQ((std::vector<int>{o.Pixel(1, 1), o.Pixel(kInArea.x, kInArea.y)}), pixels);
        EXPECT_EQ(o.Canvas().GetYUStepCount(), 1);
        EXPECT_EQ(o.Doc().GetPathName(), good);
        EXPECT_EQ(o.Frame().windowTitle().toStdString(), title);
        // Still modified, so the unsaved drawing is not lost behind the error.
        EXPECT_TRUE(o.Doc().IsModified());
    }
}

TEST(DocumentTest, AFailedSaveKeepsTheModifiedFlagAndThePath) {
    Folders folders;
    const std::string blocker = folders.data + "/plain";
    testsupport::WriteFileBytes(blocker, "x");
    Orvanta o;
    o.Draw({kInArea});
    // One path lies under a plain file, so its folder cannot exist; the other is a folder itself.
    // Each fails with one error message.
    for (const std::string& path : {blocker + "/in-a-file.lmr", folders.data})
        EXPECT_FALSE(o.Doc().OnSaveDocument(path)) << path;
    EXPECT_EQ(o.Messages(), (std::vector<std::string>(2, "Error|Failed to save to disk.")));
    EXPECT_TRUE(o.Doc().IsModified());
    // A failed save neither sets a path nor adds a recent entry.
    EXPECT_EQ(o.Doc().GetPathName(), "");
    EXPECT_TRUE(RecentPaths(o).empty());
    // Saved over an existing project, the file is replaced whole.
    const std::string file = folders.data + "/p.lmr";
    WriteProject(file, {CPoint(3, 3)});
    ASSERT_TRUE(o.Doc().OnSaveDocument(file));
    CLmrOGJPixel read;
    ASSERT_TRUE(read.OGJPixelFromFile(file));
    // (3, 3) was drawn in the old file and is blank now, so the old content did not survive the
    // save.
    EXPECT_EQ(read.GetJPixelByOSLPoint(3, 3), 0xFFFFFF);
    EXPECT_EQ(read.GetJPixelByOSLPoint(kInArea.x, kInArea.y), 0);
    // The saved path is recorded in the program's settings file in the data folder.
    EXPECT_EQ(testsupport::ReadFileBytes(folders.data + "/Orvanta/orvanta.ini").find(file) !=
                  std::string::npos,
              true);
}

// Save and Save As that cannot write say so; the document stays as it was,
// modified, with its path and title, and the file on disk is the last good one.
TEST(DocumentTest, SaveAndSaveAsThatCannotWriteSaySoAndKeepTheDocument) {
    Folders folders;
    const std::string blocker = folders.data + "/plain";
    testsupport::WriteFileBytes(blocker, "x");
    const std::string file = folders.data + "/kept.lmr";
    const std::string good = WriteProject(file, {CPoint(3, 3)});
    Orvanta o({file});
    o.Draw({kInArea});
    const std::string title = o.Frame().windowTitle().toStdString();
    // Every temporary name beside the file is taken: the write cannot start.
    SetTemporaryNameSourceForTest([] { return std::string(16, '0'); });
    testsupport::WriteFileBytes(
        folders.data + "/.~dravik." + std::to_string(getpid()) + "." + std::string(16, '0'), "");
    struct Case {
        const char* name;
        UINT id;
        std::optional<std::string> answer;
    };
    // Ctrl+S saves to the known path; Save As is answered with a path under a plain file.
    for (const Case& c : {Case{"Ctrl+S", ID_LMR_SAVE, std::nullopt},
                          Case{"Save As", ID_FILE_SAVE_AS, blocker + "/in-a-file.lmr"}}) {
        SCOPED_TRACE(c.name);
        o.ui.messages.clear();
        // Only Save As asks for a path, so only it gets a queued answer.
        if (c.answer) o.ui.fileAnswers = {c.answer};
        // The command itself runs; the failure is reported by the message.
        EXPECT_TRUE(o.Frame().OnCommand(c.id));
        EXPECT_EQ(o.Messages(), (std::vector<std::string>{"Error|Failed to save to disk."}));
        EXPECT_TRUE(o.Doc().IsModified());
        EXPECT_TRUE(o.Frame().IsCommandEnabled(ID_LMR_SAVE));
        EXPECT_EQ(o.Doc().GetPathName(), file);
        EXPECT_EQ(o.Frame().windowTitle().toStdString(), title);
        // The file on disk is still the bytes first written, not part of a new write.
        EXPECT_EQ(testsupport::ReadFileBytes(file), good);
        EXPECT_FALSE(IsPathExisting(blocker + "/in-a-file.lmr"));
    }
    // Restores normal temporary names for later tests.
    SetTemporaryNameSourceForTest({});
}

TEST(DocumentTest, CommandLineOpensAFileOrSaysWhyAndStartsNew) {
    Folders folders;
    const std::string good = folders.data + "/cmd.lmr";
    WriteProject(good, {CPoint(9, 9)});
    const std::string bad = folders.data + "/bad.lmr";
    testsupport::WriteFileBytes(bad, "garbage");
    {
        Orvanta o({good});
        EXPECT_EQ(o.Pixel(9, 9), 0);
        EXPECT_EQ(o.Doc().GetPathName(), good);
        EXPECT_TRUE(o.ui.messages.empty());
    }
    {
        Orvanta o({bad});
        // A file that cannot be read is reported once; the program then starts an untitled,
        // unmodified canvas and shows its window.
        EXPECT_EQ(o.Messages(), (std::vector<std::string>{"Load Failure|Cannot load the file."}));
        EXPECT_EQ(o.Doc().GetPathName(), "");
        EXPECT_EQ(o.Pixel(9, 9), 0xFFFFFF);
        EXPECT_TRUE(o.Frame().isVisible());
        EXPECT_FALSE(o.Doc().IsModified());
    }
}

TEST(DocumentTest, EngineChangesMarkTheDocumentThroughTheProgramsOwnView) {
    Folders folders;
    Orvanta o;
    EXPECT_FALSE(o.Doc().IsModified());
    // A walk of the working area is an edit like any other.
    ASSERT_TRUE(o.Engine().GetOGJPWFrame()->GJPEAANPerformByGJPCGZWalk(GJPCGZ_RIGHT));
    // Lets the engine's notice reach the view before the flag is checked.
    Orvanta::Settle();
    EXPECT_TRUE(o.Doc().IsModified());
    // The title does not change when the document becomes modified.
    EXPECT_EQ(o.Frame().windowTitle().toStdString(), "Orvan - Orvanta");
}

TEST(WindowStateTest, ClosingWritesThePlaceAndTheNextStartUsesIt) {
    Folders folders;
    {
        Orvanta o;
        o.Frame().move(40, 30);
        o.Frame().resize(640, 480);
    }
    const std::string state = testsupport::ReadFileBytes(CMainFrame::GetStateFilePath());
    EXPECT_NE(state.find("cx=640"), std::string::npos) << state;
    EXPECT_NE(state.find("cy=480"), std::string::npos) << state;
    // A new start reads that file and takes the saved size.
    Orvanta again;
    EXPECT_EQ(again.Frame().size(), QSize(640, 480));
}

// At the smallest size, wherever the tool bar is docked, every control of the
// code panel lies inside the window and the zoomed view keeps a usable size.
TEST(WindowStateTest, EveryControlIsReachableAtTheSmallestSize) {
    // The tool bar is docked at the top, then at the left, since each takes space from a different
    // side.
    for (Qt::ToolBarArea area : {Qt::TopToolBarArea, Qt::LeftToolBarArea}) {
        SCOPED_TRACE(area);
        Folders folders;
        Orvanta o;
        o.Frame().addToolBar(area, o.Frame().GetToolBar());
        o.Frame().show();
        // Walks up from the widget to the main window; every widget on the way must lie fully
        // inside its parent's rectangle.
        auto whole = [&o](const QWidget* w) {  // inside each parent up to the main window
            for (; w != &o.Frame(); w = w->parentWidget())
                if (!w->parentWidget()->rect().contains(w->geometry())) return false;
            return true;
        };
        // Both sizes are clamped: asking for 1 by 1 gives the window's minimum size, raised to at
        // least 400 by 350.
        for (QSize size : {QSize(400, 350), QSize(1, 1)}) {
            o.Frame().resize(size);
            QApplication::processEvents();
            EXPECT_EQ(o.Frame().size(), o.Frame().minimumSize().expandedTo(QSize(400, 350)));
            QWidget* code = o.Engine().GetCodeDialog();
            for (QWidget* control : code->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                EXPECT_TRUE(whole(control)) << GetDlgCtrlID(control);
            const CLmrEGJPWindow* zoomed = o.Engine().GetEGJPWindow();
            // The zoomed view's shorter side stays at least its minimum view size.
            EXPECT_GE(std::min(zoomed->width(), zoomed->height()), CDlgEGJPWFrame::kMinViewSize);
            EXPECT_TRUE(whole(zoomed));
        }
        QApplication::processEvents();  // laid out, the layout is not made invalid again
        // QLayout::activate returns true when it had to redo the layout; false shows the layout
        // settled.
        EXPECT_FALSE(o.Frame().layout()->activate());
    }
}

TEST(WindowStateTest, DamagedOrSmallStatesGiveAUsableWindow) {
    // Values that cannot be read, an empty file, binary bytes, a tiny window far off-screen, a
    // position with no size, and a huge size.
    for (const std::string& bytes :
         {std::string("max=1&x=abc&cy=\xFF"), std::string(), std::string("\0\x01\x02", 3),
          std::string("x=-99999&y=-99999&cx=5&cy=5&max=0"), std::string("x=10&y=10"),
          std::string("max=0&x=0&y=0&cx=100000&cy=100000")}) {
        SCOPED_TRACE(bytes);
        Folders folders;
        // The state is written before the program starts, so its start reads it.
        WriteState(bytes);
        Orvanta o;
        // Each case still gives at least the minimum size, at most the screen size, and a window
        // overlapping the screen.
        EXPECT_GE(o.Frame().width(), CMainFrame::kMinWidth);
        EXPECT_GE(o.Frame().height(), CMainFrame::kMinHeight);
        EXPECT_LE(o.Frame().width(), GetScreenSize().cx);
        EXPECT_LE(o.Frame().height(), GetScreenSize().cy);
        EXPECT_TRUE(QRect(QPoint(0, 0), QSize(GetScreenSize().cx, GetScreenSize().cy))
                        .intersects(o.Frame().geometry()));
    }
}

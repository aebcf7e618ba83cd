// The host window: its children, layout and option files, and its shutdown
// while every worker job runs, including a notice fetch that never ends.

#include "pixel/lmrmwindow.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "foundation/fxsharedvalues.h"
#include "foundation/fxwindowslayout.h"
#include "foundation/pixel/fxnoticebar.h"
#include "localhttpserver.h"
#include "pixel/dlglmrcode.h"
#include "pixel/lmrgoption.h"
#include "pixel/lmrnotice.h"
#include "pixel/lmrogjpixel.h"
#include "platform/testing/testsupport.h"
#include "platform/window.h"
#include "viewstesting.h"

namespace {

using testsupport::LocalHttpServer;

// Each test starts from reset options with the option and layout files removed, so InitMWindow
// reads only defaults unless a test writes a file first. The notice URL points at the test
// server's refused address, so no notice fetch is answered.
class MWindowTest : public ::testing::Test {
protected:
    MWindowTest() {
        viewtest::ResetOptions();
        std::filesystem::remove(CLmrMWindow::GetOptionFilePath());
        std::filesystem::remove(CLmrMWindow::GetLayoutFilePath());
        // The last argument 1 overwrites any value already set, such as the stalling server's
        // address from the last test.
        setenv("DRAVIK_NOTICE_URL",
               LocalHttpServer::RefusedAddress(CFxNoticeBar::kScriptPath).c_str(), 1);
    }
    // Unsets the URL and resets the options again so that nothing a test changed reaches the next
    // test.
    ~MWindowTest() override {
        unsetenv("DRAVIK_NOTICE_URL");
        viewtest::ResetOptions();
    }
    // The window is shown and events are processed, so layout and child geometry are settled
    // before any check. It does not call InitMWindow; tests that need the option file read call it
    // themselves.
    std::unique_ptr<CLmrMWindow> Make() {
        auto window = std::make_unique<CLmrMWindow>();
        window->resize(1100, 760);
        window->show();
        QApplication::processEvents();
        return window;
    }
    // Records the message boxes shown, each read through ui.messages as text and caption.
    testsupport::ScriptedUi ui;
};

TEST_F(MWindowTest, HoldsItsChildrenByTheirIdsAndReachesTheEngine) {
    auto window = Make();
    for (int id : {28000, 28001, 28020, 28021, 2848, 2849})
        EXPECT_NE(GetDlgItem(window.get(), id), nullptr) << id;
    // The global accessors return this window's parts; LmrOGJPCanvas is the whole-canvas window
    // itself.
    EXPECT_EQ(LmrMWindow(), window.get());
    EXPECT_EQ(LmrOGJPWindow(), window->GetOGJPWindow());
    EXPECT_EQ(LmrEGJPWindow(), window->GetEGJPWindow());
    EXPECT_EQ(LmrOGJPCanvas(), window->GetOGJPWindow());
    // The view splitter keeps at least 100 px for each side, and the code splitter keeps at least
    // 150 px below.
    EXPECT_GE(window->GetSplitViews()->GetFirstMinimum(), 100);
    EXPECT_GE(window->GetSplitViews()->GetSecondMinimum(), 100);
    EXPECT_GE(window->GetSplitCode()->GetFirstMinimum(), 100);
    EXPECT_GE(window->GetSplitCode()->GetSecondMinimum(), 150);
    EXPECT_TRUE(window->GetOGJPWindow()->isVisible());
    EXPECT_TRUE(window->GetEGJPWindow()->isVisible());
    // Once the window is destroyed, the accessors must give null rather than a dangling pointer.
    window.reset();
    EXPECT_EQ(LmrMWindow(), nullptr);
    EXPECT_EQ(LmrOGJPCanvas(), nullptr);
}

// The dialogs register themselves as the library loads; the host window must
// make the real ones, not the empty stand-ins.
TEST_F(MWindowTest, MakesTheRegisteredCodeAndAddTextDialogs) {
    auto window = Make();
    QWidget* code = GetDlgItem(window.get(), CLmrMWindow::IDD_CODE);
    ASSERT_NE(code, nullptr);
    // The IDD_CODE child must be the real CDlgLmrCode, and the Add Text factory must be set.
    EXPECT_NE(dynamic_cast<CDlgLmrCode*>(code), nullptr);
    EXPECT_TRUE(code->isVisible());
    EXPECT_TRUE(static_cast<bool>(LmrAddTextDialogFactory()));
}

TEST_F(MWindowTest, PanesKeepTheirMinimumsWhateverTheSize) {
    auto window = Make();
    // Bar positions are recorded at the first size. The sizes then go below the sum of the
    // minimums (150 x 120) and above it, and end at the starting size so the bars can be compared.
    const QPoint bars(window->GetSplitViews()->x(), window->GetSplitCode()->y());
    // Grown back, the bars stand where they stood before.
    for (QSize size : {QSize(1100, 760), QSize(300, 350), QSize(2000, 400), QSize(400, 350),
                       QSize(150, 120), QSize(1100, 760)}) {
        window->resize(size);
        QApplication::processEvents();
        // The minimums hold even where they cannot all fit: at 150 px wide, two 100 px frames
        // overrun the window.
        EXPECT_GE(window->GetOGJPWFrame()->width(), 100) << size.width();
        EXPECT_GE(window->GetEGJPWFrame()->width(), 100) << size.width();
        EXPECT_GE(window->GetOGJPWFrame()->height(), 100) << size.height();
        EXPECT_GE(window->GetCodeDialog()->height(), 150) << size.height();
        EXPECT_GT(window->GetOGJPWindow()->height(), 0) << size.height();
    }
    EXPECT_EQ(QPoint(window->GetSplitViews()->x(), window->GetSplitCode()->y()), bars);
}

TEST_F(MWindowTest, InitReadsOptionsOverDefaultsAndResetsTheWholeCanvasZoom) {
    CLmrGOption saved;
    saved.SetDefaults();
    // The saved file sets three values. Two are read back over the defaults, but the whole-canvas
    // zoom is reset to 1 whatever the file held.
    saved.SetInt("ejpbreadth", 7);
    saved.SetInt("ojpbreadth", 9);
    saved.SetInt("omlegjpleft", 4);
    ASSERT_TRUE(saved.SaveToFile(CLmrMWindow::GetOptionFilePath()));
    auto window = Make();
    window->InitMWindow(window.get());
    EXPECT_TRUE(window->IsInitialised());
    EXPECT_EQ(LmrOpt().ejpbreadth, 7);
    EXPECT_EQ(LmrOpt().omlegjpleft, 4);
    EXPECT_EQ(LmrOpt().ojpbreadth, 1);
}

// With the developer switch (on in these tests) the library's version is
// checked against the host program's: a box when they differ, none when the
// host gives none.
TEST_F(MWindowTest, InitChecksTheLibraryVersionAgainstTheHosts) {
    ASSERT_TRUE(IsDeveloperMarkerPresent());
    // The hosts are equal, one above, and -1 for no host version. Only the one-above case shows
    // "Error 91824"; concatenating text and caption gives an empty string when no box opened.
    for (int host : {LmrGetVersionNumber(), LmrGetVersionNumber() + 1, -1}) {
        ui.messages.clear();
        auto window = Make();
        window->InitMWindow(window.get(), host);
        std::string shown;
        for (const auto& m : ui.messages) shown += m.text + "|" + m.caption;
        EXPECT_EQ(shown, host == LmrGetVersionNumber() + 1 ? "Error 91824|Error" : "") << host;
    }
}

// The code dialog's fields show what the file holds, even when its timer
// stored the fields it had before the file was read.
TEST_F(MWindowTest, TheCodeDialogShowsTheStartCodeAndIndentRead) {
    CLmrGOption saved;
    saved.SetDefaults();
    saved.SetString("tnccode", "0041");
    saved.SetInt("shfdindent", 2);
    ASSERT_TRUE(saved.SaveToFile(CLmrMWindow::GetOptionFilePath()));
    auto window = Make();
    auto* code = static_cast<CDlgLmrCode*>(window->GetCodeDialog());
    // Marking the dialog stale and firing its refresh before InitMWindow makes it store the fields
    // it had before the file was read. Init must still show the file's 0041 and 2.
    code->SetStale();
    FireTimerForTest(code, CDlgLmrCode::TIMER_REFRESH);
    window->InitMWindow(window.get());
    auto field = [&](int id) {
        return static_cast<QLineEdit*>(GetDlgItem(code, id))->text().toStdString();
    };
    EXPECT_EQ(field(CDlgLmrCode::IDC_STARTCODE) + "|" + field(CDlgLmrCode::IDC_INDENT), "0041|2");
    FireTimerForTest(code, CDlgLmrCode::TIMER_REFRESH);
    // rfind at position 0 checks a prefix. Indent 2 gives two tabs, and code "0041" shows as &H41
    // with its leading zeros dropped.
    EXPECT_EQ(code->GetShownCode().rfind("\t\tDEFCHR &H41,", 0), 0u) << code->GetShownCode();
    // The option still holds 0041, so the refresh wrote no stale field back.
    EXPECT_EQ(LmrGOption().GetString("tnccode"), "0041");
}

// Values of a damaged file are the defaults before any window shows: the
// code dialog's first showing refuses no field, and no box opens.
TEST_F(MWindowTest, BadValuesReadAreDefaultsBeforeTheFirstShow) {
    // Written with the plain property store rather than CLmrGOption, so values that are out of
    // range or unreadable reach the file.
    CFxRevPropStore bad;
    bad.SetString("tnccode", "ZZ");
    bad.SetInt("shfdindent", 12);
    bad.SetString("UJPT.fntsize", "big");
    bad.SetInt("mlegjpwidth", 40);
    bad.SetInt("ejpbreadth", 0);
    ASSERT_TRUE(bad.ToFile(CLmrMWindow::GetOptionFilePath()));
    // Unlike Make, the window is not shown before init, so the defaults must be in place before
    // the first showing.
    auto window = std::make_unique<CLmrMWindow>();
    window->InitMWindow(window.get());
    // Each bad value becomes its default: ZZ to DB30, big to 12, indent 12 to 0, width 40 to 2 and
    // breadth 0 to 13.
    EXPECT_EQ(LmrGOption().GetString("tnccode") + "|" + LmrGOption().GetString("UJPT.fntsize"),
              "DB30|12");
    EXPECT_EQ(LmrGOption().GetInt("shfdindent", -1), 0);
    EXPECT_EQ(LmrOpt().mlegjpwidth, 2);
    EXPECT_EQ(LmrOpt().ejpbreadth, 13);
    window->show();
    QApplication::processEvents();
    // The first refresh after showing must accept every field and raise no box.
    FireTimerForTest(window->GetCodeDialog(), CDlgLmrCode::TIMER_REFRESH);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(static_cast<CDlgLmrCode*>(window->GetCodeDialog())
                  ->GetShownCode()
                  .rfind("DEFCHR &HDB30,", 0),
              0u);
}

TEST_F(MWindowTest, DamagedOptionAndLayoutFilesGiveDefaults) {
    // The four contents are empty, plain text, 5000 bytes of 0xFF, and a layout-shaped string with
    // out-of-range numbers for the two splitter ids. Each is written to both files.
    const std::string damaged[] = {"", "garbage", std::string(5000, '\xff'),
                                   "2848=-90000,-5,3,7&2849=1,2"};
    for (const std::string& bytes : damaged) {
        SCOPED_TRACE(bytes.substr(0, 20));
        testsupport::WriteFileBytes(CLmrMWindow::GetOptionFilePath(), bytes);
        testsupport::WriteFileBytes(CLmrMWindow::GetLayoutFilePath(), bytes);
        auto window = Make();
        window->InitMWindow(window.get());
        EXPECT_EQ(LmrOpt().ejpbreadth, 13);
        EXPECT_EQ(LmrOpt().mlegjpwidth, 2);
        // The damaged layout must not pull the view bar left past the left frame's minimum.
        EXPECT_GE(window->GetSplitViews()->x(), 105);
        EXPECT_GE(window->GetOGJPWFrame()->width(), 100);
        // The window is destroyed and the options reset before the next content is written, so
        // each pass starts afresh.
        window.reset();
        viewtest::ResetOptions();
    }
}

TEST_F(MWindowTest, LayoutAndOptionsAreWrittenAtTheEndAndComeBack) {
    {
        auto window = Make();
        window->InitMWindow(window.get());
        window->GetSplitViews()->move(500, 5);
        // A 1 px resize makes the layout run again, so the panes follow the moved bar.
        window->resize(1101, 760);  // the panes follow the bar
        QApplication::processEvents();
        const QRect bar = window->GetSplitViews()->geometry();
        ASSERT_EQ(bar.x(), 500);
        EXPECT_LE(window->GetOGJPWFrame()->geometry().right(), bar.left());
        EXPECT_GE(window->GetEGJPWFrame()->x(), bar.right());
        // No pane may have come loose as a top-level window.
        EXPECT_FALSE(window->GetEGJPWFrame()->isWindow());
        EXPECT_FALSE(window->GetOGJPWFrame()->isWindow());
        EXPECT_FALSE(window->GetNoticeDialog()->isWindow());
        EXPECT_FALSE(window->GetCodeDialog()->isWindow());
        LmrGOption().SetInt("ejpbreadth", 21);
        // The breadth of 21 is set here and must come back from the file written at destruction.
        LmrGOption().Refresh();
    }
    EXPECT_TRUE(std::filesystem::exists(CLmrMWindow::GetLayoutFilePath()));
    viewtest::ResetOptions();
    auto window = Make();
    window->InitMWindow(window.get());
    EXPECT_EQ(LmrOpt().ejpbreadth, 21);
    EXPECT_EQ(window->GetSplitViews()->x(), 500);
}

TEST_F(MWindowTest, AppliedStepsReachTheHostWindow) {
    QWidget host;
    int modified = 0;
    // The host window counts WM_LMR_MODIFIED notices; InitMWindow is given it as the host.
    SetMessageHandler(&host, WM_LMR_MODIFIED, [&](WPARAM, LPARAM) {
        ++modified;
        return 0;
    });
    auto window = Make();
    window->InitMWindow(&host);
    CLmrEGJPWindow* zoom = window->GetEGJPWindow();
    // This is the cell at (16, 32), clicked 2 px inside its view rectangle. The click applies one
    // step, and the notice arrives only after events are processed.
    const CRect r = zoom->OSLToClientRect(16, 32);
    QTest::mouseClick(zoom->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(r.left + 2, r.top + 2));
    ASSERT_EQ(window->GetOGJPWindow()->GetYUStepCount(), 1);
    QApplication::processEvents();
    EXPECT_EQ(modified, 1);
}

TEST_F(MWindowTest, ClosesFastWithEveryJobRunningAndAFetchStalled) {
    // The server sends headers and then stalls, so the notice fetch never ends. An empty
    // last-request time makes a request due.
    LocalHttpServer server;
    LocalHttpServer::Response stall;
    stall.behaviour = LocalHttpServer::Behaviour::StallAfterHeaders;
    stall.body = std::string(1000, 'x');
    server.SetResponse(stall);
    setenv("DRAVIK_NOTICE_URL", server.Address(CFxNoticeBar::kScriptPath).c_str(), 1);
    LmrGOption().SetString("GOPT.lgntisrtime", "");  // a request is due
    auto window = Make();
    window->InitMWindow(window.get());
    ASSERT_TRUE(window->GetNoticeDialog()->GetNoticeBar()->IsRequestStarted());
    ASSERT_TRUE(server.WaitForRequests(1, 5000));
    // All three worker jobs (notice fetch, marquee and text frame) are confirmed running before
    // the window is destroyed.
    ASSERT_TRUE(window->GetEGJPWindow()->IsMarqueeRunning());
    ASSERT_TRUE(window->GetOGJPWindow()->IsTextFrameRunning());
    EXPECT_GT(window->GetNoticeDialog()->GetNoticeBar()->GetManager().GetBusyThreadCount(), 0);
    QElapsedTimer timer;
    // The timer covers only the destructor, which must stop every job, including the stalled
    // fetch, within 500 ms, or 2000 ms in sanitizer builds.
    timer.start();
    window.reset();
    // The checked builds run several times slower; the bound is the normal
    // build's.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(timer.elapsed(), 2000);
#else
    EXPECT_LT(timer.elapsed(), 500);
#endif
}

}  // namespace

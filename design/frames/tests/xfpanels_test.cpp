// The property host and its panels inside a started main frame on a real
// working slot: which panel shows, what each control records, the script
// edit, and the definable-character panel as the character editor's host.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSlider>
#include <QTest>
#include <cctype>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "chareditor/dlggjpedit.h"
#include "chareditor/dlggjplist.h"
#include "chareditor/dtrmwindow.h"
#include "design/frames/dlgxfdnchar.h"
#include "design/frames/dsgmainframe.h"
#include "design/frames/dsgscriptedit.h"
#include "design/frames/dsgxfframe.h"
#include "design/frames/dsgxfpanels.h"
#include "design/model/dsgeaction.h"
#include "design/model/dsggoption.h"
#include "design/model/dsghdata.h"
#include "design/model/dsglsdaction.h"
#include "design/model/testing/creationdrag.h"
#include "design/surface/dsgdspframe.h"
#include "design/surface/lcdfont.h"
#include "foundation/fxbutton.h"
#include "foundation/fxutils.h"
#include "platform/paths.h"
#include "platform/testing/scriptedui.h"
#include "platform/testing/testsupport.h"
#include "platform/textcodec.h"
#include "platform/window.h"

namespace {

constexpr int kDot = 10000;

// Copies every byte of the buffer into a string so two buffers can be compared with one equality;
// a zero-length buffer gives an empty string without reading.
std::string Bytes(const CRevolver& buffer) {
    std::string bytes(static_cast<size_t>(buffer.GetLength()), '\0');
    if (!bytes.empty()) buffer.ReadAt(bytes.data(), buffer.GetLength(), 0);
    return bytes;
}

// Each test gets its own temporary slot folder, a host widget that counts design-changed notices,
// and a clock that moves only when a test adds to tick.
class PanelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearIniCache();
        SetKoreanUIForTest(0);
        dir = testsupport::MakeTempFolder("slot");
        host = std::make_unique<QWidget>();
        host->resize(1000, 600);
        // Tests read designChanges before and after an action and compare the difference, so
        // notices from set-up do not matter.
        SetMessageHandler(host.get(), WM_DSG_DESIGNCHANGED, [this](WPARAM, LPARAM) {
            ++designChanges;
            return 0;
        });
        // The script edit's timing reads this member, so how quick typing merges depends only on
        // the steps the test adds to tick.
        SetTickSource([this] { return tick; });
    }
    void TearDown() override {
        // The tick source captures the fixture, so it is cleared before anything else is torn
        // down; language and key style go back to their defaults for the next test.
        SetTickSource({});
        host.reset();
        SetKoreanUIForTest(-1);
        SetKeyStyle(KEYSTYLE_LONG);
    }
    // Writes the option file with a 128 by 64 size before the frame exists, so InitMainFrame reads
    // those values, then resets the working slot. Tests that switch language make a fresh host
    // first and then call this again.
    void Start() {
        // Short key style is in force from here on, so every record written during the test uses
        // short keys.
        SetKeyStyle(KEYSTYLE_SHORT);
        CDsgGOption options;
        options.SetDefaultGOption();
        options.SetInt(GOPT_LMWIDTH, 128);
        options.SetInt(GOPT_LMHEIGHT, 64);
        options.ToFile();
        frame = new CDsgMainFrame(host.get());
        frame->setGeometry(0, 0, 1000, 600);
        ASSERT_EQ(frame->InitMainFrame(0, 1, dir, 1, host.get(), "1"), 1);
        host->show();
        ASSERT_TRUE(CDsgLSDAction().LSDReset(TRUE, TRUE, FALSE, TRUE));
    }
    CDsgDSPFrame& Page() { return *frame->GetDSPFrame(); }
    CDsgXFFrame& Host() { return *frame->GetXFFrame(); }
    // Objects are 16 kDot wide and start 20 kDot apart, so objects made with different n never
    // overlap: n = 0 spans 1 to 17 kDot, n = 1 spans 21 to 37 kDot, both from 1 to 17 kDot down.
    int Make(int kind, int n = 0) {
        const CRect rect(kDot * (1 + 20 * n), kDot, kDot * (17 + 20 * n), 17 * kDot);
        const int id = dsgtesting::AppendCreationDrag(Page(), kind, rect, Page().GetWOEUTProps());
        // The page's object list is rebuilt so the new id can be found by Choose and Attr right
        // away.
        Page().RebuildWObjs();
        return id;
    }
    void Choose(const std::set<int>& ids) {
        Page().WOChoose(ids, TRUE);
        // The refresh makes the property host fill its panels from the new choice; without it the
        // panels still show the previous one.
        frame->SRefreshSREvent(3);
    }
    std::string Attr(int id, const char* key) {
        // The object is dereferenced without a check, so the id must belong to a live object on
        // the page.
        const CDsgUTProps& props = *Page().GetWObjById(id);
        return props.GetString(key);
    }
    // The last action in the list, which after an undo is no longer the current one; the list must
    // hold at least one action.
    const CDsgEAction& Last() { return *Page().GetEAction(Page().GetEACount() - 1); }

    // Records every message box shown and answers colour dialogs from colorAnswers; tests check
    // that it stays empty where nothing should be reported.
    testsupport::ScriptedUi ui;
    std::string dir;
    std::unique_ptr<QWidget> host;
    CDsgMainFrame* frame = nullptr;
    int designChanges = 0;
    DWORD tick = 1000;
};

// Each case chooses objects of the listed kinds and expects the panel at that index to be the only
// visible one; a mix of kinds with no shared panel, or no choice at all, shows none.
TEST_F(PanelsTest, EachChoiceShowsItsPanel) {
    Start();
    struct Case {
        const char* name;
        std::vector<int> kinds;
        int panel;  // index in the host's list, -1 none
        bool rightAngle;
    };
    const std::vector<Case> cases = {
        {"line and box", {nDSG_WOKIND__WOLINE, nDSG_WOKIND__WOBOX}, 0, false},
        {"one line", {nDSG_WOKIND__WOLINE}, 0, true},
        {"ellipse", {nDSG_WOKIND__WOELLIPSE}, 0, false},
        {"text", {nDSG_WOKIND__WOTEXT}, 2, false},
        {"menu", {nDSG_WOKIND__WOMENU}, 2, false},
        {"PC-font text", {nDSG_WOKIND__WOPTEXT}, 3, false},
        {"clip", {nDSG_WOKIND__WOJCLIP}, 4, false},
        {"definable character", {nDSG_WOKIND__WODNCHAR}, 5, false},
        {"image", {nDSG_WOKIND__WOIMAGE}, 1, false},
        {"text and box", {nDSG_WOKIND__WOTEXT, nDSG_WOKIND__WOBOX}, -1, false},
        {"nothing", {}, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the page between cases removes the objects of the previous case so they cannot
        // join the new choice.
        Page().SPClear(0, 0);
        std::set<int> ids;
        for (size_t i = 0; i < c.kinds.size(); ++i) ids.insert(Make(c.kinds[i], int(i)));
        // The choice is reset first, so the case with no objects ends with nothing chosen rather
        // than the previous case's objects.
        Page().ResetWOChoice();
        if (!ids.empty()) Choose(ids);
        // Refreshing once more, even with nothing chosen, lets the host hide the panel of the
        // previous case.
        frame->SRefreshSREvent(3);
        QWidget* expected = c.panel < 0 ? nullptr : Host().GetPanels()[size_t(c.panel)];
        EXPECT_EQ(Host().GetShownPanel(), expected);
        for (QWidget* panel : Host().GetPanels())
            if (panel) {
                EXPECT_EQ(panel->isVisible(), panel == expected);
                // Inside the host, never a window of its own.
                EXPECT_FALSE(panel->isWindow());
            }
        // The right-angle button is enabled only when a single line is chosen; a line with a box,
        // or an ellipse, leaves it off.
        if (c.panel == 0) {
            EXPECT_EQ(Host().GetDotLinePanel()->GetRightAngleButton()->isEnabled(), c.rightAngle);
        }
    }
    // The space length of ellipses alone is off.
    EXPECT_FALSE(Host().GetDotLinePanel()->GetSpaceSlider()->isEnabled());
}

// The hints are a static table: tools 1, 3 and 6 share the drawing text, tools 2, 5 and 100 add
// their own lines, and unknown tools such as 7 and -1 give an empty string.
TEST_F(PanelsTest, HintsPerToolAreExact) {
    const std::string draw =
        "Use Mouse+Ctrl key to draw squared ones.\r\nUse Mouse+Shift key to draw symmetrical ones.";
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "Use tab key to select neighbor ones."},
        {1, draw},
        {2, draw + "\r\nUse Mouse+ALT key to draw continuous lines.\r\n"
                   "Thick and dotted lines do not appear correctly on Windows 98 PC screen."},
        {3, draw},
        {5, draw + "\r\nDotted circles are not supported."},
        {6, draw},
        {100, draw + "\r\nYou can create up to 100 menus.\r\nMenu is valid only for Tavio."},
        {7, ""},
        {-1, ""},
    };
    for (const auto& [tool, text] : cases) EXPECT_EQ(CDsgXFFrame::GetToolHints(tool), text) << tool;
    // Only the hint tool needs a frame: setting the page's tool makes the host follow it.
    Start();
    Page().SetWOETool(2);
    EXPECT_EQ(Host().GetHintTool(), 2);
}

// While the slider is held, each position writes the attribute and the edit box but records no
// action; releasing it records the final value once.
TEST_F(PanelsTest, DotSizeDragPreviewsLiveAndRecordsOnceOnRelease) {
    Start();
    const int line = Make(nDSG_WOKIND__WOLINE);
    Choose({line});
    CDlgXFDotLine& panel = *Host().GetDotLinePanel();
    QSlider& slider = *panel.GetSizeSlider();
    // The defaults in force are set to 1 and refilled, so the drag starts from a known slider
    // value.
    Page().GetWOEUTProps().SetString(szUTP_DTSIZE, "1");
    frame->SRefreshSREvent(3);
    ASSERT_EQ(slider.value(), 1);
    const std::string original = Attr(line, szUTP_DTSIZE);
    const int actions = Page().GetEACount();
    const int changes = designChanges;
    slider.setSliderDown(true);
    for (int v = 2; v <= 5; ++v) {
        slider.setSliderPosition(v);
        EXPECT_EQ(Attr(line, szUTP_DTSIZE), std::to_string(v));
        EXPECT_EQ(panel.GetSizeEdit()->text().toStdString(), std::to_string(v));
        EXPECT_EQ(Page().GetEACount(), actions);
    }
    // Release gives exactly one action for key and value 5, one design-change notice, and the
    // defaults in force follow the new value.
    slider.setSliderDown(false);
    EXPECT_EQ(Page().GetEACount(), actions + 1);
    EXPECT_EQ(Last().m_strWOATPKey, szUTP_DTSIZE);
    EXPECT_EQ(Last().m_strWOATPValue, "5");
    EXPECT_EQ(designChanges - changes, 1);
    EXPECT_EQ(Page().GetWOEUTProps().GetString(szUTP_DTSIZE), "5");
    // Undoing that single action restores the value from before the drag.
    Page().UndoEActionAndSRefresh();
    EXPECT_EQ(Attr(line, szUTP_DTSIZE), original);

    // A key step is a change of its own.
    Choose({line});
    slider.setFocus();
    const int start = slider.value();
    const int stepBefore = Page().GetCurrentEAIndex();
    // A key step is not a drag: it records a new current action at once and moves the value by
    // one.
    QTest::keyClick(&slider, Qt::Key_Right);
    EXPECT_EQ(Page().GetCurrentEAIndex(), stepBefore + 1);
    EXPECT_EQ(Attr(line, szUTP_DTSIZE), std::to_string(start + 1));
}

// Typed text is clamped: dot size to 0 through 25, space length to at least 0, PC-font size to 1
// through 400. A clamped value is recorded and shown with a note; text that is not a number
// records nothing and brings back the value in force.
TEST_F(PanelsTest, TypedValuesAreHeldToTheirRanges) {
    Start();
    const int line = Make(nDSG_WOKIND__WOLINE);
    const int pc = Make(nDSG_WOKIND__WOPTEXT, 1);
    CDlgXFDotLine& dots = *Host().GetDotLinePanel();
    CDlgXFPCText& pcText = *Host().GetPCTextPanel();
    struct Case {
        const char* name;
        int target;  // 0 dot size, 1 space, 2 PC-font size
        const char* typed;
        const char* recorded;  // null: nothing recorded
        bool note;
    };
    const std::vector<Case> cases = {
        {"size", 0, "7", "7", false},
        {"negative size", 0, "-3", "0", true},
        {"huge size", 0, "100000", "25", true},
        {"size beyond long", 0, "99999999999999999999", "25", true},
        {"size in words", 0, "abc", nullptr, true},
        {"zero space", 1, "0", "0", false},
        {"negative space", 1, "-1", "0", true},
        {"space", 1, "12", "12", false},
        {"space in words", 1, "x", nullptr, true},
        {"giant font", 2, "100000", "400", true},
        {"zero font", 2, "0", "1", true},
        {"font", 2, "48", "48", false},
        {"font in words", 2, "big", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Choose({c.target == 2 ? pc : line});
        const int actions = Page().GetEACount();
        // The panel holding the typed field, so its clamp note can be read whichever target the
        // case uses.
        CDlgXFPanel& panel = c.target == 2 ? static_cast<CDlgXFPanel&>(pcText) : dots;
        if (c.target == 2) {
            pcText.GetSizeCombo()->setFocus();
            // Selecting all first makes the typed keys replace the field's text instead of adding
            // to it.
            pcText.GetSizeCombo()->lineEdit()->selectAll();
            QTest::keyClicks(pcText.GetSizeCombo()->lineEdit(), c.typed);
        } else {
            QLineEdit* edit = c.target == 0 ? dots.GetSizeEdit() : dots.GetSpaceEdit();
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, c.typed);
        }
        const char* key = c.target == 0   ? szUTP_DTSIZE
                          : c.target == 1 ? szUTP_DTSPACE
                                          : szUTP_PTSIZE;
        const int id = c.target == 2 ? pc : line;
        // What the field shows after typing: for example "100000" in the size field reads back
        // "25".
        const std::string shown =
            c.target == 2
                ? pcText.GetSizeCombo()->currentText().toStdString()
                : (c.target == 0 ? dots.GetSizeEdit() : dots.GetSpaceEdit())->text().toStdString();
        if (c.recorded) {
            EXPECT_EQ(Attr(id, key), c.recorded);
            EXPECT_EQ(shown, c.recorded);
            EXPECT_EQ(Page().GetWOEUTProps().GetString(key), c.recorded);
        } else {
            // Words reach nothing; the field shows the value in force.
            EXPECT_EQ(Page().GetEACount(), actions);
            EXPECT_EQ(shown, Page().GetWOEUTProps().GetString(key));
        }
        // A note appears exactly when the typed value was out of range or not a number.
        EXPECT_EQ(!panel.GetClampNote().empty(), c.note);
        EXPECT_TRUE(c.target != 1 || !c.note || panel.GetClampNote() == "Space length is 0 to 25.");
        EXPECT_TRUE(c.target != 1 || !c.recorded ||
                    dots.GetSpaceSlider()->value() == atoi(c.recorded));
    }
    // Out-of-range input is reported only through the panel's note, never through a message box.
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(PanelsTest, ChecksRecordTheirKeysAntiAliasToo) {
    Start();
    const int pc = Make(nDSG_WOKIND__WOPTEXT);
    Choose({pc});
    CDlgXFPCText& panel = *Host().GetPCTextPanel();
    // Each check control id is paired with the attribute key that a click must record.
    const std::vector<std::pair<int, const char*>> cases = {
        {1012, szUTP_PTITALIC},    {1013, szUTP_PTUNDERLINED},  {1014, szUTP_PTSTRUCKOUT},
        {1019, szUTP_PTANTIALIAS}, {1021, szUTP_PTTRANSPARENT}, {1022, szUTP_PTWORDBREAK},
        {1023, szUTP_PTHCENTER},
    };
    for (const auto& [id, key] : cases) {
        SCOPED_TRACE(key);
        QCheckBox* box = panel.GetCheck(id);
        ASSERT_NE(box, nullptr);
        const std::string before = Attr(pc, key);
        const int actions = Page().GetEACount();
        // The click lands 6 pixels from the left edge, on the check indicator, so the box toggles.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        EXPECT_EQ(Page().GetEACount(), actions + 1);
        EXPECT_EQ(Last().m_strWOATPKey, key);
        // A click records one action for that key and changes the value; the defaults in force
        // follow the object.
        EXPECT_NE(Attr(pc, key), before);
        EXPECT_EQ(Page().GetWOEUTProps().GetString(key), Attr(pc, key));
    }
    // The queued colour answers the colour dialog the button opens; the attribute is stored as the
    // decimal text of that colour value.
    ui.colorAnswers.push_back(RGB(1, 2, 3));
    QTest::mouseClick(panel.GetColorButton(), Qt::LeftButton);
    EXPECT_EQ(Attr(pc, szUTP_PTBKCOLOR), std::to_string(RGB(1, 2, 3)));
}

// For each language a fresh host and frame are built. The English size combo has 4 positions
// mapped to font indexes 0, 2, 6 and 8; the Korean one has one position for each font index.
TEST_F(PanelsTest, CombosInBothLanguages) {
    struct Case {
        int korean;
        std::vector<std::string> widths;
        const char* sizeLabel;
        bool firstBold;
    };
    const std::vector<Case> cases = {
        {0, {"Fixed Width", "Variable Width"}, "Size", false},
        {1, {"고정폭", "가변폭"}, "Korean", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.korean);
        // The language must be set before Start, since the panels take their texts when the frame
        // is built.
        SetKoreanUIForTest(c.korean);
        host = std::make_unique<QWidget>();
        Start();
        CDlgXFText& panel = *Host().GetTextPanel();
        const int text = Make(nDSG_WOKIND__WOTEXT);
        Choose({text});
        ASSERT_EQ(panel.GetWidthCombo()->count(), 2);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(panel.GetWidthCombo()->itemText(i).toStdString(), c.widths[size_t(i)]);
        EXPECT_EQ(panel.GetSizeLabel()->text().toStdString(), c.sizeLabel);
        EXPECT_EQ(panel.GetBoldCheck(0)->isVisibleTo(&panel), c.firstBold);
        QComboBox& sizes = *panel.GetSizeCombo();
        EXPECT_EQ(sizes.count(), c.korean ? nDSG_LCDFONT_COUNT : 4);
        // Every position records its font index and fills back to itself.
        for (int position = 0; position < sizes.count(); ++position) {
            const int index = c.korean ? position : std::vector<int>{0, 2, 6, 8}[size_t(position)];
            // setCurrentIndex alone does not emit activated in Qt, so the signal is sent by hand
            // as a user's pick would.
            sizes.setCurrentIndex(position);
            emit sizes.activated(position);
            EXPECT_EQ(Attr(text, szUTP_KRNFINDEX), std::to_string(index));
            // Moving the combo away and refilling must bring it back to the position of the
            // recorded index.
            sizes.setCurrentIndex(0);
            frame->SRefreshSREvent(3);
            EXPECT_EQ(sizes.currentIndex(), position);
        }
        EXPECT_EQ(panel.GetStyleCombo()->itemText(2).toStdString(), "Shadowed Box");
        // Destroying the host also destroys the frame it owns, before the next language builds
        // another.
        host.reset();
    }
    // Font indexes between the English positions fill the nearest below.
    const std::vector<std::pair<int, int>> fills = {{0, 0}, {1, 0}, {2, 1}, {5, 1},
                                                    {6, 2}, {7, 2}, {8, 3}, {9, 9}};
    // Indexes between the English positions map to the nearest position below, so 5 gives position
    // 1; index 9, past the last English index 8, comes back unchanged.
    for (const auto& [index, position] : fills)
        EXPECT_EQ(CDlgXFText::KrnIndexToPosition(index, FALSE), position) << index;
}

// Exchange needs two chosen menus; it swaps their order numbers, shows them swapped, and gives a
// single design-change notice for the pair.
TEST_F(PanelsTest, ExchangeMenuIndexSwapsTheTwoOrders) {
    Start();
    const int a = Make(nDSG_WOKIND__WOMENU, 0);
    const int b = Make(nDSG_WOKIND__WOMENU, 1);
    CDlgXFText& panel = *Host().GetTextPanel();
    Choose({a});
    EXPECT_FALSE(panel.GetExchangeButton()->isEnabled());
    Choose({a, b});
    ASSERT_TRUE(panel.GetExchangeButton()->isEnabled());
    EXPECT_EQ(panel.GetOrderStatic()->text().toStdString(), "0 & 1");
    const int changes = designChanges;
    QTest::mouseClick(panel.GetExchangeButton(), Qt::LeftButton);
    EXPECT_EQ(Attr(a, szUTP_WONORDER), "1");
    EXPECT_EQ(Attr(b, szUTP_WONORDER), "0");
    EXPECT_EQ(panel.GetOrderStatic()->text().toStdString(), "1 & 0");
    EXPECT_EQ(designChanges - changes, 1);
}

// Keys less than 400 ticks apart merge into one recorded action; a gap of 400 or more starts a new
// one. Every keystroke still sends a design-change notice.
TEST_F(PanelsTest, ScriptEditRecordsEveryChangeMergingQuickTyping) {
    Start();
    const int a = Make(nDSG_WOKIND__WOTEXT, 0);
    const int b = Make(nDSG_WOKIND__WOTEXT, 1);
    CDlgXFText& panel = *Host().GetTextPanel();
    CDsgScriptEdit& edit = *panel.GetTextEdit();
    Choose({a});
    ASSERT_TRUE(edit.isVisibleTo(&panel));
    edit.setFocus();
    edit.selectAll();
    const int actions = Page().GetEACount();
    const int changes = designChanges;
    QTest::keyClick(&edit, Qt::Key_A);
    // 399 ticks is still below the merge gap, so "b" joins the action that "a" began.
    tick += 399;
    QTest::keyClick(&edit, Qt::Key_B);
    EXPECT_EQ(Page().GetEACount(), actions + 1);
    EXPECT_EQ(Attr(a, szUTP_LSCRIPT), "ab");
    EXPECT_EQ(designChanges - changes, 2);  // each recorded change is told
    // A gap of exactly 400 starts a new action; Return reaches the record as "\r\n".
    tick += 400;
    QTest::keyClick(&edit, Qt::Key_Return);
    QTest::keyClick(&edit, Qt::Key_C);
    EXPECT_EQ(Page().GetEACount(), actions + 2);
    EXPECT_EQ(Attr(a, szUTP_LSCRIPT), "ab\r\nc");

    // An input-method commit.
    tick += 1000;
    // An input-method commit goes through the same recording path as typed keys.
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("한"));
    QApplication::sendEvent(&edit, &commit);
    EXPECT_EQ(Attr(a, szUTP_LSCRIPT), "ab\r\nc" + A("한"));

    // A paste (what the edit's mouse menu runs) and Delete edit text only.
    tick += 1000;
    QApplication::clipboard()->setText("xy");
    // paste() is what the edit's context menu runs; it changes the text only.
    edit.paste();
    EXPECT_EQ(Attr(a, szUTP_LSCRIPT), "ab\r\nc" + A("한") + "xy");
    const int objects = Page().GetWObjCount();
    tick += 1000;
    edit.moveCursor(QTextCursor::Start);
    // Delete at the start removes the first character of the text; the page keeps all its objects.
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_EQ(Page().GetWObjCount(), objects);
    EXPECT_EQ(Attr(a, szUTP_LSCRIPT).substr(0, 3), "b\r\n");

    // Quick typing after a change of object does not merge into the other's.
    Choose({b});
    edit.setFocus();
    edit.moveCursor(QTextCursor::End);
    const int before = Page().GetEACount();
    tick += 10;
    QTest::keyClick(&edit, Qt::Key_Z);
    EXPECT_EQ(Page().GetEACount(), before + 1);
    EXPECT_EQ(Attr(b, szUTP_LSCRIPT).back(), 'z');
    EXPECT_EQ(Attr(a, szUTP_LSCRIPT).substr(0, 3), "b\r\n");

    // Leaving the edit tells nothing more: a project saved since the last
    // key stays unchanged.
    const int told = designChanges;
    // Losing focus sends no notice of its own, so a project saved after the last key is not marked
    // changed again.
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    QApplication::sendEvent(&edit, &out);
    EXPECT_EQ(designChanges, told);
}

// Keys typed in a panel go to the page only where they should; keys the content edit owns stay in
// the edit.
TEST_F(PanelsTest, PanelKeysGoToThePageAsTheyShould) {
    Start();
    const int text = Make(nDSG_WOKIND__WOTEXT);
    Choose({text});
    CDlgXFText& panel = *Host().GetTextPanel();
    // The count is taken first to show that Delete from a combo removes nothing, because the page
    // deletes only when it holds focus.
    const int objects = Page().GetWObjCount();
    // Delete from a combo reaches the page, which deletes only with its own
    // focus; Esc keeps the panel up.
    panel.GetSizeCombo()->setFocus();
    QTest::keyClick(panel.GetSizeCombo(), Qt::Key_Delete);
    QTest::keyClick(panel.GetSizeCombo(), Qt::Key_Escape);
    EXPECT_EQ(Page().GetWObjCount(), objects);
    EXPECT_TRUE(panel.isVisible());
    // The content edit keeps its own editing keys: Ctrl+A selects its text,
    // Ctrl+Z undoes its typing; the page's choice stays.
    CDsgScriptEdit& edit = *panel.GetTextEdit();
    edit.setFocus();
    QTest::keyClicks(&edit, "ab");
    // Ctrl+A selects all the edit's text, so "c" replaces "ab"; Ctrl+Z then brings back "ab" while
    // the page keeps its single chosen object.
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&edit, "c");
    EXPECT_EQ(edit.toPlainText(), "c");
    QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit.toPlainText(), "ab");
    EXPECT_EQ(Page().GetWOCHCount(), 1);
}

// Records read from damaged files may hold anything: every panel fills from
// them without harm, and the controls stay within their ranges.
TEST_F(PanelsTest, AbsurdRecordValuesFillEveryPanel) {
    Start();
    // Text, negative numbers, values past int range and an empty string are all written into every
    // listed key of the defaults in force.
    const std::vector<const char*> values = {
        "abc", "-1", "100000", "99999999999999999999", "", "2147483648", "-2147483649"};
    const int kinds[] = {nDSG_WOKIND__WOLINE, nDSG_WOKIND__WOTEXT, nDSG_WOKIND__WOMENU,
                         nDSG_WOKIND__WOPTEXT, nDSG_WOKIND__WODNCHAR};
    std::set<int> ids;
    // One object of each kind, offset by i so none overlap.
    for (int i = 0; i < 5; ++i) ids.insert(Make(kinds[i], i));
    CDlgXFDotLine& dots = *Host().GetDotLinePanel();
    for (const char* value : values) {
        SCOPED_TRACE(value);
        CDsgUTProps& record = Page().GetWOEUTProps();
        for (const char* key :
             {szUTP_DTSIZE, szUTP_DTSPACE, szUTP_CSWITCH, szUTP_KRNFINDEX, szUTP_ALNFINDEX,
              szUTP_BSTATE, szUTP_WONSTYLE, szUTP_PTSIZE, szUTP_PTFACE, szUTP_PTTHICKNESS,
              szUTP_PTBKCOLOR, szUTP_DIRNCACHAR, szUTP_IS_INVERSED, szUTP_PTITALIC})
            record.SetString(key, value);
        const int actions = Page().GetEACount();
        for (int id : ids) {
            // Choosing each object refills every panel from the damaged values; the dot sliders
            // must stay in range.
            Choose({id});
            EXPECT_GE(dots.GetSizeSlider()->value(), 0);
            EXPECT_LE(dots.GetSizeSlider()->value(), 25);
            EXPECT_GE(dots.GetSpaceSlider()->value(), 0);
        }
        // Filling records nothing.
        EXPECT_EQ(Page().GetEACount(), actions);
    }
    EXPECT_TRUE(ui.messages.empty());
}

// ---- The definable-character panel ----------------------------------------

class CharPanelTest : public PanelsTest {
protected:
    // The character editor window held inside the definable-character panel.
    CDtrMWindow& Editor() { return Host().GetDNCharPanel()->GetMWindow(); }
    std::string SetBytes() {
        // The editor's whole set is written to a buffer so it can be compared with the file on
        // disk.
        CRevolver buffer;
        Editor().GGJPixelToRevolver(buffer);
        return Bytes(buffer);
    }
    void AddChar(int code) {
        // One pixel is inked at the code's low byte: for 0xDB30 that is index 0x30, which the
        // paste check below reads back as column 0 and row 3.
        auto c = std::make_unique<CDtrGJPixel>();
        c->nccode = code;
        c->SetJPixel(code & 0xFF, CDtrGJPixel::GJP_INK);
        Editor().AddGJPixel(std::move(c));
    }
};

TEST_F(CharPanelTest, TheFrameKeepsItsSetInTheEditor) {
    Start();
    // The frame's character set is the editor itself, and the project's set is that same object.
    EXPECT_EQ(frame->GetGGJPixel(), static_cast<CDtrGGJPixel*>(&Editor()));
    EXPECT_EQ(frame->GetProjectGGJPixel(), frame->GetGGJPixel());
    EXPECT_EQ(Editor().objectName().toStdString(), "XFDNChar");
    EXPECT_EQ(Editor().GetHostWnd(), Host().GetDNCharPanel());
    AddChar(0xDB30);
    // Refilling the list view shows the one character that was added.
    frame->RefillGJPListView();
    EXPECT_EQ(Editor().GetGJPList().findChildren<QListWidget*>().value(0)->count(), 1);
}

// Each change of the set rewrites irggjp.dat to match the editor. With a nonzero wParam it also
// records the current character into the chosen object, which gives a second notice.
TEST_F(CharPanelTest, EveryChangeOfTheSetIsWrittenAndTold) {
    Start();
    const std::string path = dir + "/irggjp.dat";
    const int dn = Make(nDSG_WOKIND__WODNCHAR);
    Choose({dn});
    struct Case {
        int code;
        WPARAM wParam;
    };
    for (const Case& c : std::vector<Case>{{0xDB30, 0}, {0xDB31, 1}, {0xDB32, 0}}) {
        SCOPED_TRACE(c.code);
        AddChar(c.code);
        // The code that the host will record when wParam asks for it.
        Editor().eirncachar = c.code;
        const int changes = designChanges;
        const int actions = Page().GetEACount();
        Editor().SendToHost(WM_DTR_GIRNCALTER, c.wParam);
        EXPECT_EQ(testsupport::ReadFileBytes(path), SetBytes());
        // The set's notice, and with wParam the recorded amendment's.
        EXPECT_EQ(designChanges - changes, c.wParam ? 2 : 1);
        EXPECT_EQ(Page().GetEACount(), actions + (c.wParam ? 1 : 0));
        if (c.wParam) {
            EXPECT_EQ(Attr(dn, szUTP_DIRNCACHAR), std::to_string(c.code));
            EXPECT_EQ(Page().GetWOEUTProps().GetString(szUTP_DIRNCACHAR), std::to_string(c.code));
        }
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(CharPanelTest, AFailedWriteIsShownAndTheProjectSaveWritesAgain) {
    Start();
    const std::string path = dir + "/irggjp.dat";
    std::remove(path.c_str());
    // A directory at the file's path makes the write fail.
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);  // no file can be written there
    AddChar(0xDB30);
    const int changes = designChanges;
    // The failed write is shown once, as "Save Failure", and the change is still announced.
    Editor().SendToHost(WM_DTR_GIRNCALTER, 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Save Failure");
    EXPECT_EQ(designChanges - changes, 1);

    // Once the directory is gone, saving the project writes the set file again.
    rmdir(path.c_str());
    ASSERT_TRUE(CDsgLSDAction().LSSave(dir + "/p.dvk", CFxRevPropStore()));
    EXPECT_EQ(testsupport::ReadFileBytes(path), SetBytes());
}

// A code is taken only when its text is a whole number that fits in int; anything else leaves the
// editor with -1. For example "56112", which is 0xDB30, is taken.
TEST_F(CharPanelTest, BadCodesAndBadBuffersChangeNothing) {
    Start();
    for (const char* text : {"abc", "2147483648", "-2147483649", "", "12x"}) {
        Page().GetWOEUTProps().SetString(szUTP_DIRNCACHAR, text);
        frame->SRefreshSREvent(3);
        EXPECT_EQ(Editor().eirncachar, -1) << text;
    }
    Page().GetWOEUTProps().SetString(szUTP_DIRNCACHAR, "56112");
    frame->SRefreshSREvent(3);
    EXPECT_EQ(Editor().eirncachar, 56112);

    // Objects in the copy buffer: a character paste leaves the character.
    const int box = Make(nDSG_WOKIND__WOBOX);
    Choose({box});
    Page().OnCopy();
    AddChar(0xDB30);
    // An edit dialog on the first character, whose pixel bytes are kept for comparison.
    CDlgGJPEdit edit(Editor().GetGJPList(), Editor().GetGJPixelAt(0), 0xDB30);
    CRevolver before, after;
    edit.GetGJPixel().ToGJPFruit(before);
    Editor().SendToHost(WM_DTR_GJPCANPASTE, reinterpret_cast<WPARAM>(&edit));
    EXPECT_EQ(edit.GetCanPaste(), 0);
    Editor().SendToHost(WM_DTR_GJPPASTE, reinterpret_cast<WPARAM>(&edit));
    edit.GetGJPixel().ToGJPFruit(after);
    EXPECT_EQ(Bytes(after), Bytes(before));
    EXPECT_TRUE(ui.messages.empty());

    // Copy, then paste into a blank character.
    Editor().SendToHost(WM_DTR_GJPCOPY, reinterpret_cast<WPARAM>(&edit));
    edit.GetGJPixel().GJPClear();
    Editor().SendToHost(WM_DTR_GJPCANPASTE, reinterpret_cast<WPARAM>(&edit));
    EXPECT_EQ(edit.GetCanPaste(), 1);
    Editor().SendToHost(WM_DTR_GJPPASTE, reinterpret_cast<WPARAM>(&edit));
    EXPECT_EQ(edit.GetGJPixel().GetJPixel(0x30 % 16, 0x30 / 16), CDtrGJPixel::GJP_INK);

    // Without a dialog: the two messages.
    Editor().SendToHost(WM_DTR_GJPCOPY, 0);
    Editor().SendToHost(WM_DTR_GJPPASTE, 0);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].caption, "Copy Failure");
    EXPECT_EQ(ui.messages[1].text, "Cannot paste pixel data from clipboard.");
}

// Every label of every panel shows its whole text, in both languages.
TEST_F(PanelsTest, LabelsShowTheirWholeText) {
    // For each language a fresh 1000 by 600 host, since the layout depends on the texts built at
    // Start.
    for (int korean : {0, 1}) {
        SetKoreanUIForTest(korean);
        host = std::make_unique<QWidget>();
        host->resize(1000, 600);
        Start();
        for (QWidget* panel : Host().GetPanels()) {
            if (!panel) continue;
            for (QLabel* label : panel->findChildren<QLabel*>()) {
                // Empty labels and the clamp note are skipped; every other label must be at least
                // as wide as its size hint.
                if (label->text().isEmpty() || label->objectName() == "ClampNote") continue;
                EXPECT_GE(label->width(), label->sizeHint().width())
                    << "panel " << GetDlgCtrlID(panel) << ": " << label->text().toStdString()
                    << (korean ? " (Korean)" : "");
            }
        }
    }
}
}  // namespace

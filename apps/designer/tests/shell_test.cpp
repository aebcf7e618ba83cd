// The main window's commands and enable rules, the view's regeneration
// timing, the dialogs, the code window and the window state.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "apps/designer/dvkcodewnd.h"
#include "apps/designer/dvkdialogs.h"
#include "apps/designer/tests/shelltesting.h"
#include "design/model/dsggoption.h"
#include "design/model/dsghdata.h"
#include "design/model/tests/lsdtesting.h"
#include "foundation/fxshadebutton.h"
#include "foundation/fxtoolbar.h"
#include "foundation/fxutilswnd.h"
#include "platform/textcodec.h"

using namespace shelltesting;

namespace {

// The menu as the window shows it: "id text" per item, "-" per separator.
std::vector<std::string> MenuTexts(CMainFrame& frame) {
    // Each top-level menu is written in brackets and followed by its items in order, so a single
    // vector comparison checks the order, the ids, the texts with their tab-separated shortcut
    // hints, and the separators together.
    std::vector<std::string> out;
    for (QAction* top : frame.menuBar()->actions()) {
        out.push_back("[" + top->text().toStdString() + "]");
        for (QAction* item : top->menu()->actions())
            out.push_back(item->isSeparator() ? "-"
                                              : std::to_string(GetCommandId(item)) + " " +
                                                    item->text().toStdString());
    }
    return out;
}

}  // namespace

TEST(ShellTest, MenuHasItsIdsTextsAndAcceleratorsAndPageKeysAreNotTaken) {
    Folders folders;
    Designer d;
    // The expected list holds the menu text exactly, including the tab before each shortcut hint,
    // so a renamed item, a changed id or a moved separator fails this one comparison.
    const std::vector<std::string> expected = {"[&File]",
                                               "57600 New Project\tCtrl+N",
                                               "57601 Open Project...\tCtrl+O",
                                               "57603 Save Project\tCtrl+S",
                                               "57604 Save Project As...",
                                               "-",
                                               "32798 Add Form\tCtrl+Q",
                                               "32771 Load Form\tCtrl+Shift+Q",
                                               "32796 Clear Form\tCtrl+E",
                                               "-",
                                               "32790 Save BASIC Code As...\tCtrl+Shift+S",
                                               "-",
                                               "57665 Exit",
                                               "[&Edit]",
                                               "57643 Undo\tCtrl+Z",
                                               "57644 Redo\tCtrl+Y, Ctrl+Shift+Z",
                                               "-",
                                               "57635 Cut\tCtrl+X",
                                               "57634 Copy\tCtrl+C",
                                               "57637 Paste\tCtrl+V",
                                               "32800 Delete\tDel",
                                               "-",
                                               "32787 Select Around\tTab",
                                               "32773 Select All\tCtrl+A",
                                               "[&View]",
                                               "32789 Grid Setting...\tCtrl+G",
                                               "32791 View/Hide BASIC Code\tCtrl+W",
                                               "-",
                                               "32794 View at 100% size\tCtrl+1",
                                               "32795 View at 200% size\tCtrl+2",
                                               "-",
                                               "32792 Options...",
                                               "32772 Settings..",
                                               "[&Help]",
                                               "32799 View User's Guide...",
                                               "-",
                                               "57664 About Dravik..."};
    // On failure, gtest prints both vectors, so the first differing entry shows which menu item
    // changed.
    EXPECT_EQ(MenuTexts(d.Frame()), expected);
    // Ctrl+A, C, V, X, Y, Z belong to the design page: no window shortcut
    // acts on them, so a key acts once.
    for (QAction* action : d.Frame().actions())
        for (const char* key : {"Ctrl+A", "Ctrl+C", "Ctrl+V", "Ctrl+X", "Ctrl+Y", "Ctrl+Z", "Del"})
            EXPECT_NE(action->shortcut(), QKeySequence(key)) << action->text().toStdString();
    // Ctrl+S and Ctrl+Shift+Q are window shortcuts, unlike the page keys checked above. So the
    // loop cannot pass merely because no action has any shortcut at all.
    EXPECT_EQ(d.Frame().GetCommandAction(ID_FILE_SAVE)->shortcut(), QKeySequence("Ctrl+S"));
    EXPECT_EQ(d.Frame().GetCommandAction(ID_DSG_LOADFORM)->shortcut(),
              QKeySequence("Ctrl+Shift+Q"));
    // The tool bar: three groups, pictures for seven buttons.
    CFxToolBar* bar = d.Frame().GetToolBar();
    // The view-code command sits at index 8 while the bar has only 7 pictures, so the indices
    // count more slots than there are pictured buttons. Moving a button or changing the bitmap
    // changes one of these two numbers.
    EXPECT_EQ(bar->CommandToIndex(ID_DSG_VIEWCODE), 8);
    EXPECT_EQ(bar->GetImageCount(), 7);
}

TEST(ShellTest, EveryCommandFollowsItsEnableRule) {
    // States of the project, built one after the other.
    enum State { Fresh, Modified, Chosen, Undone, NoForms, Count };
    // Each row gives, in enum order, whether the command is enabled in each state. Row 2 must stay
    // ID_FILE_SAVE, because the tool-bar check at the end of the loop reads table[2] for the Save
    // button.
    const std::vector<std::pair<UINT, std::array<bool, Count>>> table = {
        // id                     Fresh  Modified Chosen Undone NoForms
        {ID_FILE_NEW, {true, true, true, true, true}},
        {ID_FILE_OPEN, {true, true, true, true, true}},
        {ID_FILE_SAVE, {false, true, true, true, false}},
        {ID_FILE_SAVE_AS, {true, true, true, true, true}},
        {ID_DSG_ADDFORM, {true, true, true, true, true}},
        {ID_DSG_LOADFORM, {true, true, true, true, true}},
        {ID_DSG_CLEARFORM, {false, true, true, true, false}},
        {ID_DSG_UNDO, {false, true, true, true, false}},
        {ID_EDIT_UNDO, {false, true, true, true, false}},
        {ID_DSG_REDO, {false, false, false, true, false}},
        {ID_EDIT_REDO, {false, false, false, true, false}},
        {ID_DSG_CUT, {false, false, true, false, false}},
        {ID_EDIT_CUT, {false, false, true, false, false}},
        {ID_DSG_COPY, {false, false, true, false, false}},
        {ID_EDIT_COPY, {false, false, true, false, false}},
        {ID_DSG_DELETE, {false, false, true, false, false}},
        {ID_DSG_SELECTAROUND, {false, false, true, false, false}},
        {ID_DSG_SELECTALL, {false, true, true, true, false}},
        {ID_DSG_SAVECODEAS, {false, false, false, false, false}},
        {ID_DSG_GRID, {true, true, true, true, true}},
        {ID_DSG_VIEWCODE, {true, true, true, true, true}},
        {ID_DSG_VIEW100, {true, true, true, true, true}},
        {ID_DSG_VIEW200, {true, true, true, true, true}},
        {ID_DSG_OPTIONS, {true, true, true, true, true}},
        {ID_DSG_SETTINGS, {true, true, true, true, true}},
        {ID_DSG_GUIDE, {true, true, true, true, true}},
        {ID_APP_ABOUT, {true, true, true, true, true}},
    };
    Folders folders;
    Designer d;
    CDsgDSPFrame& page = d.Page();
    // The states build on each other: each case changes the page as the previous state left it,
    // and Fresh changes nothing because no case matches it.
    for (int state = Fresh; state < Count; ++state) {
        switch (state) {
            case Modified:
                // Two created objects give two edit actions, so Save, Clear Form and Undo turn on.
                // Redo stays off because nothing has been undone yet.
                d.AddObject(nDSG_WOKIND__WOBOX, CRect(0, 0, 40000, 40000));
                d.AddObject(nDSG_WOKIND__WOLINE, CRect(50000, 0, 90000, 40000));
                break;
            case Chosen:
                // Choosing the head of the z-order is what turns on Cut, Copy, Delete and Select
                // Around in the Chosen column.
                page.WOChoose(page.GetZOrder().GetHead());
                break;
            case Undone:
                // The line's creation and geometry go back as one step.
                page.ResetWOChoice();
                // The choice is cleared first, which is why the Undone column turns the
                // chosen-only commands back off. Undo stays on because the box's action remains.
                page.UndoEAction();
                // The objects are rebuilt from the remaining actions so that the page matches the
                // undone state; this is the state in which Redo is on.
                page.WObjsFromEActions(page, TRUE);
                break;
            case NoForms:
                // With all tabs removed, the actions and objects emptied and the index set to -1,
                // every command that needs a form is off. The file and view commands stay on.
                g_pDsgMainFrame->TSPRemoveAllPages();
                page.ResetEActions();
                page.RemoveAllWObjs();
                page.SetSPIndex(-1);
                break;
        }
        // The enable rules reach the actions only through UpdateCommandUI, so without this call
        // isEnabled would show the previous state.
        d.Frame().UpdateCommandUI();
        for (const auto& [id, enabled] : table) {
            SCOPED_TRACE("state " + std::to_string(state) + " id " + std::to_string(id));
            // IsCommandEnabled returns a BOOL, so it is compared as != 0 with the table's bool.
            EXPECT_EQ(d.Frame().IsCommandEnabled(id) != 0, enabled[state]);
            // Some ids may have no action of their own; those are checked through the rule alone.
            if (QAction* action = d.Frame().GetCommandAction(id)) {
                EXPECT_EQ(action->isEnabled(), enabled[state]);
            }
        }
        // The Save button on the tool bar must follow the same rule as the menu item, read from
        // the Save row of the table.
        if (QAction* button = d.Frame().GetToolBar()->GetButtonAction(ID_FILE_SAVE)) {
            EXPECT_EQ(button->isEnabled(), table[2].second[state]);
        }
    }
}

TEST(ShellTest, PasteIsEnabledRightAfterCopyInAnotherInstance) {
    Folders folders;
    auto first = std::make_unique<Designer>();  // a copy goes with the designer that made it
    first->AddObject(nDSG_WOKIND__WOBOX, CRect(0, 0, 40000, 40000));
    first->Page().WOChooseAllWObjs();
    first->Frame().OnCommand(ID_DSG_COPY);
    // Destroying the first designer before the second one starts means the new one begins with
    // nothing to paste, as the next expectation checks.
    first.reset();
    Designer d;
    EXPECT_FALSE(d.Frame().IsCommandEnabled(ID_DSG_PASTE)) << "nothing copied yet";
    // Another designer copies a box and keeps running.
    lsdtesting::OtherInstance copier([]() -> int {
        CDsgWObjs source;
        CDsgEActions actions;
        actions.SetSPIndex(0);
        auto create = std::make_unique<CDsgEAction>(nDSG_WOMEATYPE__SINGLE);
        int counter = 0;
        create->InitWOCreation(counter, nDSG_WOKIND__WOBOX, CRect(0, 0, 30000, 30000),
                               CDsgUTProps(), FALSE);
        actions.EAAdd(std::move(create));
        source.WObjsFromEActions(actions, FALSE);
        CDsgHDAction copy;
        int ids = -1;
        copy.HDSetWObjs(0, source, TRUE, ids);
        return copy.HDWrite() ? 1 : 0;
    });
    // If the other instance could not write its data, the paste checks below would mean nothing,
    // so the test stops here.
    ASSERT_EQ(copier.Result(), 1);
    // The rule sees the other instance's data at once, with no refresh in between. The tool-bar
    // button follows only after UpdateCommandUI.
    EXPECT_TRUE(d.Frame().IsCommandEnabled(ID_DSG_PASTE));
    d.Frame().UpdateCommandUI();
    EXPECT_TRUE(d.Frame().GetToolBar()->GetButtonAction(ID_DSG_PASTE)->isEnabled());
}

TEST(ShellTest, RegenerationRunsAtMostOnceIn2000Ms) {
    Folders folders;
    // Ticks sets the clock the view reads, so every time below is exact rather than measured.
    Ticks ticks;
    Designer d;
    CDravik2View& view = d.View();
    // A first change regenerates at once.
    ticks.now = 500000;
    d.AddObject(nDSG_WOKIND__WOBOX, CRect(0, 0, 40000, 40000));
    // The first change regenerates immediately and records 500000 as the last regeneration time.
    EXPECT_EQ(view.GetLastRegenerationTime(), 500000u);
    EXPECT_FALSE(view.IsDirty());
    const std::string first = d.View().GetPJGCommands();
    // A second one 500 ms later only marks the flag ...
    ticks.now = 500500;
    d.AddObject(nDSG_WOKIND__WOBOX, CRect(50000, 0, 90000, 40000));
    EXPECT_TRUE(view.IsDirty());
    EXPECT_EQ(d.View().GetPJGCommands(), first);
    // ... and timer 2 regenerates at its next tick.
    ASSERT_EQ(GetTimerPeriod(&view, CDravik2View::TIMER_REGENERATE), 2700u);
    // 503200 is 3200 ms after 500000, past the 2000 ms window. So the tick regenerates and clears
    // the flag.
    ticks.now = 503200;
    ASSERT_TRUE(FireTimerForTest(&view, CDravik2View::TIMER_REGENERATE));
    EXPECT_FALSE(view.IsDirty());
    EXPECT_NE(d.View().GetPJGCommands(), first);
    // The timer does nothing when nothing waits.
    ticks.now = 510000;
    FireTimerForTest(&view, CDravik2View::TIMER_REGENERATE);
    EXPECT_EQ(view.GetLastRegenerationTime(), 503200u);

    struct Case {
        DWORD after;
        bool runs;
    };
    // A request runs only when more than 2000 ms have passed: 2000 waits, 2001 runs, and 1 waits.
    // Each case starts from a fresh Regenerate, so "last" is the base.
    for (const Case c : {Case{2000, false}, Case{2001, true}, Case{1, false}}) {
        SCOPED_TRACE(c.after);
        view.Regenerate();
        const DWORD last = view.GetLastRegenerationTime();
        ticks.now = last + c.after;
        view.OnRegenerateRequest();
        EXPECT_EQ(view.GetLastRegenerationTime() == ticks.now, c.runs);
        EXPECT_EQ(view.IsDirty() != 0, !c.runs);
        // Firing the timer clears any request left pending, so it does not carry into the next
        // case.
        FireTimerForTest(&view, CDravik2View::TIMER_REGENERATE);
    }
}

TEST(ShellTest, WithFiveLiveOwnersTheProgramSaysSoAndTouchesNoSlot) {
    Folders folders;
    // Five slots held by this process's own windows.
    std::vector<std::unique_ptr<QWidget>> owners;
    std::vector<std::string> before;
    // Every slot is given a live window of this process as its owner. UComplete alternates "1",
    // "0", "1", so slots marked complete are still held while their owner lives.
    for (int i = 0; i < CDravik2View::kSlotCount; ++i) {
        owners.push_back(std::make_unique<QWidget>());
        const std::string ini = folders.program + "/prj" + std::to_string(i) + "/CurrentProj.ini";
        SetIniString(ini, "lsmseed", HandleToText(GetWindowHandle(owners.back().get())), "Project");
        SetIniString(ini, "UComplete", i % 2 ? "0" : "1", "Project");
        // The exact bytes are kept so that the end of the test can show that no slot file was
        // rewritten.
        before.push_back(testsupport::ReadFileBytes(ini));
    }
    // The cache is cleared so the designer reads the files just written instead of values read
    // earlier.
    ClearIniCache();
    Designer d;
    EXPECT_EQ(
        d.Messages(),
        (std::vector<std::string>{"Error|Cannot start application. Too many program instance?"}));
    // With every slot held, the frame does not start, and the only message is the one expected
    // above.
    EXPECT_FALSE(d.View().IsFrameStarted());
    // Timer 3 closes the program (unless the event loop already ran it).
    FireTimerForTest(&d.View(), CDravik2View::TIMER_CLOSE);
    // Settle runs the pending events, so the close started by the timer finishes before the
    // window's visibility is read.
    Designer::Settle();
    EXPECT_FALSE(d.Frame().isVisible());
    EXPECT_FALSE(IsTimerSet(&d.View(), CDravik2View::TIMER_CLOSE));
    // Every slot file must still match its saved bytes: the refused start writes to none of them.
    for (int i = 0; i < CDravik2View::kSlotCount; ++i)
        EXPECT_EQ(testsupport::ReadFileBytes(folders.program + "/prj" + std::to_string(i) +
                                             "/CurrentProj.ini"),
                  before[static_cast<size_t>(i)]);
}

TEST(ShellTest, FrameThatCannotStartSaysWhy) {
    Folders folders;
    // A file where the slot folder should be: nothing can be written there.
    testsupport::WriteFileBytes(folders.program + "/prj0", "x");
    Designer d;
    EXPECT_FALSE(d.View().IsFrameStarted());
    // The single error message must name the blocked slot path, so the user can see where the
    // write failed.
    ASSERT_EQ(d.ui.messages.size(), 1u);
    EXPECT_EQ(d.ui.messages[0].caption, "Error");
    EXPECT_NE(d.ui.messages[0].text.find(folders.program + "/prj0"), std::string::npos);
}

TEST(ShellTest, ClosingMarksTheSlotCompleteAndWritesTheWindowState) {
    Folders folders;
    std::string slot;
    {
        Designer d;
        slot = d.Slot();
        d.Frame().move(40, 30);
        d.Frame().resize(640, 480);
        // The frame's minimum size is 400 by 350, so the 640 by 480 size set above is kept as
        // given.
        EXPECT_EQ(d.Frame().minimumSize(), QSize(400, 350));
    }
    EXPECT_EQ(GetIniString(slot + "/CurrentProj.ini", "UComplete", "Project"), "1");
    const std::string state = testsupport::ReadFileBytes(CMainFrame::GetStateFilePath());
    // The state file holds the size as key=value text, so the saved width shows as cx=640.
    EXPECT_NE(state.find("cx=640"), std::string::npos) << state;
    Designer again;
    EXPECT_FALSE(again.Said("restored"));
    // The second designer takes its size from the state file that the first one wrote.
    EXPECT_EQ(again.Frame().size(), QSize(640, 480));
}

TEST(ShellTest, DamagedWindowStateGivesTheDefaultPlacement) {
    // Four damaged inputs: non-numbers plus a stray byte, an empty file, a tiny window far off
    // screen, and one larger than any screen. Each must give a window within the minimum and the
    // screen that overlaps the screen.
    for (const char* bytes : {"max=1&x=abc&cy=\xFF", "", "x=-99999&y=-99999&cx=5&cy=5&max=0",
                              "max=0&x=0&y=0&cx=100000&cy=100000"}) {
        SCOPED_TRACE(bytes);
        // Each case gets its own folders, so the state file and the slots written by one case do
        // not reach the next.
        Folders folders;
        testsupport::WriteFileBytes(CMainFrame::GetStateFilePath(), bytes);
        Designer d;
        // For example, cx=5 is below kMinWidth and must be raised, while cx=100000 must not exceed
        // the screen width.
        EXPECT_GE(d.Frame().width(), CMainFrame::kMinWidth);
        EXPECT_GE(d.Frame().height(), CMainFrame::kMinHeight);
        EXPECT_LE(d.Frame().width(), GetScreenSize().cx);
        EXPECT_LE(d.Frame().height(), GetScreenSize().cy);
        EXPECT_TRUE(QRect(QPoint(0, 0), QSize(GetScreenSize().cx, GetScreenSize().cy))
                        .intersects(d.Frame().geometry()));
    }
}

TEST(ShellTest, ClearFormAsksAndWithoutATabSaysError79123) {
    Folders folders;
    Ticks ticks;
    Designer d;
    // Advancing 5000 ms before each step keeps every change more than 2000 ms after the last
    // regeneration. So the view regenerates at once instead of waiting for timer 2.
    ticks.now += 5000;
    d.AddObject(nDSG_WOKIND__WOBOX, CRect(0, 0, 40000, 40000));
    // The flag is cleared here so that the later IsModified check proves the clear itself marked
    // the document.
    d.Doc().SetModifiedFlag(FALSE);
    ticks.now += 5000;
    // Answering No to the warning must leave every edit action in place.
    d.ui.messageAnswers = {IDNO};
    d.Frame().OnCommand(ID_DSG_CLEARFORM);
    EXPECT_EQ(d.Messages().back(),
              "WARNING !!|Are you sure you want to clear the form 'Form1' ?\r\n\r\nAll your "
              "works on the form will be erased and cannot be undone.");
    EXPECT_GT(d.Page().GetEACount(), 0);
    d.ui.messageAnswers = {IDYES};
    d.Frame().OnCommand(ID_DSG_CLEARFORM);
    // Settle lets the regeneration that follows the clear run, so the generated commands no longer
    // contain a BOX.
    d.Settle();
    EXPECT_EQ(d.Page().GetEACount(), 0);
    EXPECT_EQ(d.View().GetPJGCommands().find("BOX "), std::string::npos);
    EXPECT_TRUE(d.Doc().IsModified());
    d.AddObject(nDSG_WOKIND__WOBOX, CRect(0, 0, 40000, 40000));
    // Index 7 has no tab behind it, so clearing reports Error 79123 instead of asking.
    d.Page().SetSPIndex(7);
    d.Frame().OnCommand(ID_DSG_CLEARFORM);
    EXPECT_EQ(d.Messages().back(), "Error|Error 79123");
}

TEST(ShellTest, UserGuideIsThePdfBesideTheProgram) {
    Folders folders;
    Designer d;
    d.Frame().OnCommand(ID_DSG_GUIDE);
    // The guide is handed to the system exactly once, as the PDF file in the program folder.
    ASSERT_EQ(d.ui.openedDocuments.size(), 1u);
    EXPECT_EQ(d.ui.openedDocuments[0], folders.program + "/Dravik User's Guide(Eng).pdf");
}

// ---- Dialogs ----------------------------------------------------------------------

TEST(DialogTest, ProjectSettingsCheckEveryFieldTrimmedBeforeStoringAny) {
    // The fields of one document are checked case by case, and a failing case must leave both
    // stored strings and the modified flag untouched.
    Folders folders;
    Designer d;
    struct Case {
        const char* path;
        bool isolate;
        const char* name;
        bool stored;
        const char* message;
    };
    // A name of only spaces trims to empty and fails like an empty one. Padded path and name are
    // stored trimmed. With the name check box off, an empty name is not checked.
    const Case cases[] = {
        {"/tmp/x.inc", true, "   ", false, "The length of characters must be 1~200."},
        {"/tmp/x.inc", true, "", false, "The length of characters must be 1~200."},
        {"  /tmp/y.inc ", true, "  DefChars ", true, nullptr},
        {"/tmp/z.inc", false, "", true, nullptr},  // the name is off: not checked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Known old values and a clean flag are set before each case, so "not stored" can be told
        // apart from "stored the same".
        d.Doc().SetString(DPS_TGCMFLPATH, "old");
        d.Doc().SetString(DPS_IRNCGCSCNAME, "OldName");
        d.Doc().SetModifiedFlag(FALSE);
        d.ui.messages.clear();
        int result = -1;
        // The hook plays the user: 1007 is the path, 1000 the check box, and 1001 the name.
        // UpdateNameState runs after the check box changes, so the name field is enabled or
        // disabled before it is filled.
        SetDialogHook([&](QDialog& dialog) {
            auto& settings = dynamic_cast<CDlgDPSettings&>(dialog);
            qobject_cast<QLineEdit*>(GetDlgItem(&dialog, 1007))->setText(c.path);
            qobject_cast<QCheckBox*>(GetDlgItem(&dialog, 1000))->setChecked(c.isolate);
            settings.UpdateNameState();
            qobject_cast<QLineEdit*>(GetDlgItem(&dialog, 1001))->setText(c.name);
            // OnOK returns false when any field fails, and the dialog then ends as if cancelled.
            return settings.OnOK() ? IDOK : IDCANCEL;
        });
        d.Frame().OnCommand(ID_DSG_SETTINGS);
        (void)result;
        if (c.stored) {
            // The path is compared with its trimmed form, so the padded case stores the path
            // without its spaces.
            EXPECT_EQ(d.Doc().GetString(DPS_TGCMFLPATH), TrimText(c.path));
            EXPECT_TRUE(d.Doc().IsModified());
            if (c.isolate) {
                EXPECT_EQ(d.Doc().GetString(DPS_IRNCGCSCNAME), "DefChars");
            }
        } else {
            EXPECT_EQ(d.Doc().GetString(DPS_TGCMFLPATH), "old");
            EXPECT_EQ(d.Doc().GetString(DPS_IRNCGCSCNAME), "OldName");
            EXPECT_FALSE(d.Doc().IsModified());
            // Exactly one error is shown, and it names the allowed length of 1 to 200 characters.
            EXPECT_EQ(d.Messages(), (std::vector<std::string>{std::string("Error|") + c.message}));
        }
    }
}

TEST(DialogTest, ProjectSettingsNameFollowsItsCheckBoxAndBrowseFillsThePath) {
    Folders folders;
    Designer d;
    // With the name option off, the dialog opens with the name field 1001 and control 1002
    // disabled.
    d.Doc().SetInt(DPS_IRNCGCISOLATE, 0);
    CDlgDPSettings dialog(d.Doc());
    // isEnabledTo judges each field against the dialog itself, so the result does not depend on
    // the dialog's own state or on it being shown.
    EXPECT_FALSE(GetDlgItem(&dialog, 1001)->isEnabledTo(&dialog));
    EXPECT_FALSE(GetDlgItem(&dialog, 1002)->isEnabledTo(&dialog));
    // A click toggles the check box on, which must enable the name field straight away.
    qobject_cast<QCheckBox*>(GetDlgItem(&dialog, 1000))->click();
    EXPECT_TRUE(GetDlgItem(&dialog, 1001)->isEnabledTo(&dialog));
    // The queued answer is what the browse request returns, so the path field must show it
    // unchanged.
    d.ui.fileAnswers.push_back(std::string("/data/out.inc"));
    dialog.OnBrowse();
    ASSERT_EQ(d.ui.fileRequests.size(), 1u);
    EXPECT_EQ(d.ui.fileRequests[0].title, "Generate BASIC code on real-time.");
    EXPECT_EQ(qobject_cast<QLineEdit*>(GetDlgItem(&dialog, 1007))->text(), "/data/out.inc");
}

TEST(DialogTest, OptionsToOriginalThenCancelKeepsThePageColour) {
    Folders folders;
    Designer d;
    CDsgGOption& option = *g_pDsgGOption;
    // The option starts with a page colour of 0x123456 and ink index 1, so both a kept value and a
    // reset value can be seen.
    option.SetInt(GOPT_SPAGE_BACK_COLOR, 0x123456);
    option.SetInt(GOPT_CPCINDEX, 1);
    struct Case {
        bool ok;
        COLORREF colour;
        int ink;
    };
    // Cancel must keep 0x123456 and ink 1. OK after the reset button stores 0xFBF0DD with ink 0.
    for (const Case c : {Case{false, 0x123456, 1}, Case{true, 0xFBF0DD, 0}}) {
        SetDialogHook([&](QDialog& dialog) {
            auto& options = dynamic_cast<CDlgDvkOptions&>(dialog);
            // The combo box 1004 opens on the stored ink index 1, whose display name is "Fore
            // Color".
            EXPECT_EQ(qobject_cast<QComboBox*>(GetDlgItem(&dialog, 1004))->currentIndex(), 1);
            std::string name;
            EXPECT_TRUE(option.LookupDisplayName(GOPT_CPCINDEX, name) && name == "Fore Color");
            // Every button wears the shaded face at its own size.
            std::map<int, CFxShadeButton*> buttons;
            // Each of the four buttons must be a shaded button whose face is exactly its own width
            // and height.
            for (int id : {1003, 1005, 1008, 1007}) {
                buttons[id] = qobject_cast<CFxShadeButton*>(GetDlgItem(&dialog, id));
                if (!buttons[id]) {
                    ADD_FAILURE() << "button " << id << " is no shaded button";
                    // A missing button ends the hook as cancelled, instead of going on to click
                    // through a null pointer.
                    return IDCANCEL;
                }
                EXPECT_EQ(buttons[id]->GetFace().GetWidth(), buttons[id]->width()) << id;
                EXPECT_EQ(buttons[id]->GetFace().GetHeight(), buttons[id]->height()) << id;
            }
            EXPECT_TRUE(buttons[1008]->IsDefaultButton());
            // Button 1005 resets the dialog's back colour to 0xFBF0DD before the run ends with OK
            // (1008) or Cancel (1007).
            buttons[1005]->click();
            EXPECT_EQ(options.GetBackColor(), 0xFBF0DDu);
            buttons[c.ok ? 1008 : 1007]->click();
            // The hook returns the result that the clicked button gave the dialog, so the command
            // sees OK or Cancel as a user would give it.
            return dialog.result();
        });
        d.Frame().OnCommand(ID_DSG_OPTIONS);
        EXPECT_EQ(option.GetSPageBackColor(), c.colour);
        EXPECT_EQ(option.GetInt(GOPT_CPCINDEX, -1), c.ink);
    }
}

TEST(DialogTest, AboutShowsTheProductAndTheBuildVersion) {
    CDlgDvkAbout about;
    // Control 1010 shows the product name followed by the build version text, and control 1011
    // does not exist in the dialog.
    EXPECT_EQ(GetHwndText(GetDlgItem(&about, 1010)), "Dravik " + GetVersionText());
    EXPECT_EQ(GetVersionText(), "2.42");
    EXPECT_EQ(GetDlgItem(&about, 1011), nullptr);
}

// ---- Code window ---------------------------------------------------------------

TEST(CodeWindowTest, PlacementBesideTheMainWindow) {
    struct Case {
        CRect main;
        int width;
        int left;
    };
    const int screen = 1000;
    // With a screen 1000 wide and a window 300 wide: main 400..900 leaves 400 on the left, so left
    // = 400 - 300 = 100. Main 100..500 leaves only 100 on the left, so the window goes right at
    // 500. Main 250..750 leaves 250 on each side; with equal room, the window goes against the
    // right edge at 1000 - 300 = 700.
    const Case cases[] = {
        {CRect(400, 0, 900, 500), 300, 100},  // room on the left
        {CRect(300, 0, 800, 500), 300, 0},    // exactly enough on the left
        {CRect(100, 0, 500, 500), 300, 500},  // more room on the right
        {CRect(260, 0, 760, 500), 300, 0},    // neither: the left edge has more
        {CRect(250, 0, 750, 500), 300, 700},  // neither, equal: the right edge
        {CRect(100, 0, 750, 500), 300, 700},  // neither: the right edge has more
        {CRect(0, 0, 1000, 500), 300, 700},   // full width: against the right edge
    };
    // Each failure prints the main window's span, so the failing case can be found.
    for (const Case& c : cases)
        EXPECT_EQ(CDvkCodeWnd::GetPlacementLeft(c.main, c.width, screen), c.left)
            << c.main.left << ".." << c.main.right;
}

TEST(CodeWindowTest, ToggledTwiceLeavesNoWindow) {
    Folders folders;
    Designer d;
    d.Frame().OnCommand(ID_DSG_VIEWCODE);
    ASSERT_NE(g_pDvkCodeWnd, nullptr);
    // The window shows the generated commands converted from the code page, with CRLF as LF, as
    // plain text in a QTextEdit holds them.
    QString shown = AnsiToQString(d.View().GetPJGCommands());
    shown.replace("\r\n", "\n");
    EXPECT_EQ(g_pDvkCodeWnd->GetEdit()->toPlainText(), shown);
    // The code window opens with its top edge level with the main window's top edge.
    EXPECT_EQ(g_pDvkCodeWnd->frameGeometry().top(), d.Frame().frameGeometry().top());
    d.Frame().OnCommand(ID_DSG_VIEWCODE);
    // The second toggle destroys the window and resets the global pointer to null.
    EXPECT_EQ(g_pDvkCodeWnd, nullptr);
}

// Each fill shows exactly its text, whatever the text shown before (the
// window replaces only the part that differs), with nothing to undo; a text
// the user changed in the window is replaced whole.
TEST(CodeWindowTest, EachFillShowsExactlyItsText) {
    Folders folders;
    Designer d;
    d.Frame().OnCommand(ID_DSG_VIEWCODE);
    CDvkCodeWnd& window = *g_pDvkCodeWnd;
    // A plain QTextEdit given the same text shows what a full replace would show, so the window's
    // partial replace is compared with it, line breaks included.
    QTextEdit reference;
    const std::string korean = "\xC7\xD1\xB1\xDB";
    const struct {
        const char* name;
        std::string text;
        bool typeFirst;
    } fills[] = {
        {"first", "SUB A()\r\n\tBOX 1,2,3,4\r\nEND SUB", false},
        {"middle changed", "SUB A()\r\n\tBOX 1,9,3,4\r\nEND SUB", false},
        {"grown inside", "SUB A()\r\n\tBOX 1,9,3,4\r\n\tCOLOR 0\r\nEND SUB", false},
        {"shrunk", "SUB A()\r\nEND SUB", false},
        {"same again", "SUB A()\r\nEND SUB", false},
        {"repeated runs", "SUB A()\r\nEND SUBEND SUB", false},
        {"code page text", "SUB A()\r\n\tGPRINT \"" + korean + "\"\r\nEND SUB", false},
        {"after the user typed", "SUB B()\r\nEND SUB", true},
        {"prefix only", "SUB B()", false},
        {"line breaks added", "SUB B()\r\n\r\nEND\r\n", false},
        {"a break's CR alone left", "SUB B()\r\rEND\r", false},
        {"the LF back", "SUB B()\r\n\rEND\r\n", false},
        {"a CR alone at the end", "SUB C()\r\nEND\r", false},
        {"the line before it changed", "SUB D()\r\nEND\r", false},
        {"empty", "", false},
        {"from empty", "SUB C()\r\nEND SUB", false},
    };
    for (const auto& fill : fills) {
        SCOPED_TRACE(fill.name);
        // Typing at the caret changes the window's text away from its last fill, so the fill must
        // replace the whole text.
        if (fill.typeFirst) window.GetEdit()->insertPlainText("typed");
        window.FillText(fill.text);
        reference.setPlainText(AnsiToQString(fill.text));
        EXPECT_EQ(window.GetEdit()->toPlainText(), reference.toPlainText());
        // A fill must neither record an undo step nor mark the document modified, so Ctrl+Z cannot
        // bring back an older text.
        EXPECT_FALSE(window.GetEdit()->document()->isUndoAvailable());
        EXPECT_FALSE(window.GetEdit()->document()->isModified());
    }
}

// Long texts changed at random places, a few lines at a time, as the
// regeneration changes them: lines of code page text, lead bytes at a
// line's end before a line that starts with a byte that could end a
// double-byte character, and every kind of line break (a CR alone, an LF
// alone, none). Each fill shows exactly its text with the caret at its end.
TEST(CodeWindowTest, RandomLineChangesShowExactlyEachText) {
    Folders folders;
    Designer d;
    d.Frame().OnCommand(ID_DSG_VIEWCODE);
    CDvkCodeWnd& window = *g_pDvkCodeWnd;
    QTextEdit reference;
    const std::string lines[] = {
        "\tBOX 1,2,3,4", "\tGPRINT \"\xC7\xD1\xB1\xDB\"", "", "x\xC7", "AB", "\xB1", "END SUB",
        "SUB F()"};
    const std::string breaks[] = {"\r\n", "\r\n", "\r\n", "\n", "\r", ""};
    // A fixed seed gives the same 150 fills on every run, so a failure can be reproduced.
    std::mt19937 random(20261210);
    std::vector<std::string> text;
    // 300 pieces, each a line and a break. An empty break joins a piece to the next one, which
    // puts bytes from two pieces side by side.
    for (int i = 0; i < 300; ++i) text.push_back(lines[random() % 8] + breaks[random() % 6]);
    for (int fill = 0; fill < 150; ++fill) {
        SCOPED_TRACE("fill " + std::to_string(fill));
        // Each fill makes 1 to 3 changes, so the text changes a few lines at a time.
        const int changes = 1 + static_cast<int>(random() % 3);
        for (int c = 0; c < changes; ++c) {
            // at ranges from 0 to the size, so an insert can go at the very end. Erase and replace
            // skip that one position.
            const size_t at = random() % (text.size() + 1);
            const std::string line = lines[random() % 8] + breaks[random() % 6];
            switch (random() % 3) {
                case 0:
                    text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), line);
                    break;
                case 1:
                    if (at < text.size())
                        text.erase(text.begin() + static_cast<std::ptrdiff_t>(at));
                    break;
                default:
                    if (at < text.size()) text[at] = line;
                    break;
            }
        }
        std::string joined;
        for (const std::string& line : text) joined += line;
        window.FillText(joined);
        reference.setPlainText(AnsiToQString(joined));
        // The assert stops at the first mismatch, because every later fill starts from the text
        // the window shows.
        ASSERT_EQ(window.GetEdit()->toPlainText(), reference.toPlainText());
        // After each fill the caret must be at the end of the text.
        EXPECT_TRUE(window.GetEdit()->textCursor().atEnd());
        EXPECT_FALSE(window.GetEdit()->document()->isUndoAvailable());
    }
}

TEST(CodeWindowTest, DefchrWidensTheWindowTo330AndTheLayoutFollows) {
    Folders folders;
    Designer d;
    d.Frame().OnCommand(ID_DSG_VIEWCODE);
    CDvkCodeWnd& window = *g_pDvkCodeWnd;
    // A size of 200 by 400 makes both a kept width and a widened width visible.
    window.resize(200, 400);
    window.FillText("SUB A()\r\n\tPRINT\r\nEND SUB");
    // Text without DEFCHR leaves the width the user gave.
    EXPECT_EQ(window.width(), 200);
    window.FillText("SUB A()\r\n\tDEFCHR &HDB30,...\r\nEND SUB");
    // DEFCHR sets the width to kDefchrWidth and keeps the height of 400.
    EXPECT_EQ(window.width(), CDvkCodeWnd::kDefchrWidth);
    EXPECT_EQ(window.height(), 400);
    // Settle lets the layout apply the new size before the child positions are read.
    Designer::Settle();
    QWidget* edit = GetDlgItem(&window, 1002);
    QWidget* close = GetDlgItem(&window, 1004);
    // The edit starts 23 down and ends 35 above the bottom. The close button 1004 sits 5 from the
    // right and bottom edges.
    EXPECT_EQ(edit->y(), 23);
    EXPECT_EQ(window.height() - (edit->y() + edit->height()), 35);
    EXPECT_EQ(window.width() - (close->x() + close->width()), 5);
    EXPECT_EQ(window.height() - (close->y() + close->height()), 5);
    // At that width a DEFCHR statement fits: tabs stop every half inch.
    const std::string rows = ",_\r\n\t  &H80,&H00,&HFF,&HFF,&H00,&H00,&H00,&H00";
    window.FillText("SUB A()\r\n\tDEFCHR &HDB41" + rows + rows + rows + rows + "\r\nEND SUB");
    Designer::Settle();
    auto* text = static_cast<QTextEdit*>(edit);
    // A horizontal range of 0 means no line is wider than the edit at this width.
    EXPECT_EQ(text->horizontalScrollBar()->maximum(), 0);
}

TEST(CodeWindowTest, ClipboardAndFileGetTheSourceGeneratedAfresh) {
    Folders folders;
    Designer d;
    d.AddObject(nDSG_WOKIND__WOBOX, CRect(10000, 20000, 50000, 60000));
    d.Frame().OnCommand(ID_DSG_VIEWCODE);
    // "stale" is put in the window, so a clipboard holding fresh source proves the copy
    // regenerates rather than copying what is shown.
    g_pDvkCodeWnd->FillText("stale");
    g_pDvkCodeWnd->OnToClipboard();
    std::string fresh;
    ASSERT_TRUE(d.View().GenerateSource(fresh));
    EXPECT_NE(fresh, "stale");
    EXPECT_EQ(QStringToAnsi(QApplication::clipboard()->text()), fresh);

    // The nested folders do not exist yet, so the save must create them before it writes.
    const std::string file = testsupport::MakeTempFolder("code") + "/deep/er/out.inc";
    d.ui.fileAnswers = {file};
    g_pDvkCodeWnd->OnSaveToFile();
    EXPECT_EQ(d.ui.fileRequests.back().title, "Save Your Design To BASIC Code.");
    EXPECT_EQ(testsupport::ReadFileBytes(file), fresh);
    // A plain file stands where a folder would have to be, so the save cannot create the path and
    // reports the error.
    const std::string blocker = testsupport::MakeTempFolder("code") + "/plain";
    testsupport::WriteFileBytes(blocker, "x");
    d.ui.fileAnswers = {blocker + "/out.inc"};
    g_pDvkCodeWnd->OnSaveToFile();
    EXPECT_EQ(d.Messages().back(), "Error|Cannot Create Graphic Code To File.");
}

TEST(ShellTest, SavedMaximisedWindowIsMaximisedOnlyAtTheFirstActivation) {
    Folders folders;
    // The saved state asks for a maximised window at 10,10 sized 500 by 400.
    testsupport::WriteFileBytes(CMainFrame::GetStateFilePath(), "max=1&x=10&y=10&cx=500&cy=400");
    Designer d;
    EXPECT_TRUE(d.Frame().isMaximized());
    d.Frame().showNormal();
    // Once the user has restored the window, a later activation must not maximise it again.
    d.Frame().ActivateFrame();
    EXPECT_FALSE(d.Frame().isMaximized());
}

TEST(ShellTest, TemplateTextsNameTheFilesAndTheProgram) {
    // Entry 4 gives the extension, entry 6 the file type name, and entry 7 is empty.
    EXPECT_EQ(CDravik2Doc::GetDocString(0), "Dravik");
    EXPECT_EQ(CDravik2Doc::GetDocString(4), ".dvk");
    EXPECT_EQ(CDravik2Doc::GetDocString(6), "DVK Document");
    EXPECT_EQ(CDravik2Doc::GetDocString(7), "");
    // The filter pairs each label with its pattern, separated by "|", and the list ends with "||".
    EXPECT_EQ(CDravik2Doc::GetFilter(), "Form Design Project(*.dvk)|*.dvk|All files(*.*)|*.*||");
}

// The form-name dialog, the grid dialog, the position bar, the palette and
// the form bar's arrows.

#include <QCheckBox>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include "design/frames/dlggrid.h"
#include "design/frames/dlgwopos.h"
#include "design/frames/tests/framestesting.h"
#include "foundation/fxbutton.h"
#include "foundation/fxpropstore.h"

using framestesting::Slot;

namespace {

using Names = std::vector<std::string>;

}  // namespace

// Each row expects ValidateSPName to return one reason, or an empty string when the name passes. A
// first character that is not a letter is reported ahead of anything else: "..", "_a" and "3abc"
// all get that reason, while "a..b" gets the character-set one. 251 letters pass and 300 fail only
// on length.
TEST(FormName, ValidationGivesTheFirstReason) {
    const std::string digit = "Form name must begin with a alphabet";
    const std::string chars = "The form name must consist of letters, numbers, and '_' character.";
    const struct {
        std::string name, reason;
    } cases[] = {
        {"", "Enter a form name"},
        {"3abc", digit},
        {"_a", digit},
        {"a-b", chars},
        {"a/b", chars},
        {"..", digit},
        {"a..b", chars},
        {"Main_2", ""},
        {std::string(251, 'a'), ""},
        {std::string(300, 'a'), "The form name is too long (at most 251 characters)"},
        {"\xc7\xd1", digit},
    };
    // Streaming the name labels whichever row fails.
    for (const auto& c : cases) EXPECT_EQ(CDlgFormName::ValidateSPName(c.name), c.reason) << c.name;
}

// The rows run in order against one slot, so every row after the first expects "Second" to be
// present already. The "FORM1" row shows the duplicate check ignores letter case, and the first
// row shows the typed name is trimmed.
TEST_F(Slot, NewFormDialogAddsAFormOrExplainsWhy) {
    MakeForms({"Form1"});
    struct Case {
        std::string typed;
        std::string message;  // empty: the form is added
        Names tabs;
    };
    const Case cases[] = {
        {"  Second  ", "", {"Form1", "Second"}},
        {"FORM1", "The name is already in use", {"Form1", "Second"}},
        {"../evil", "Form name must begin with a alphabet", {"Form1", "Second"}},
        {std::string(300, 'x'),
         "The form name is too long (at most 251 characters)",
         {"Form1", "Second"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ui.messages.clear();
        // The change count is taken per row, so a success must add exactly one and a rejection
        // none.
        const int changes = host->designChanges;
        // Starting at -1 shows whether the answer ever reported a result; a rejected name leaves
        // it at 0.
        int result = -1;
        // The answer is queued before OnAddSPage opens the dialog that consumes it.
        AnswerName(c.typed, &result);
        host->bar->OnAddSPage();
        EXPECT_EQ(TabNames(), c.tabs);
        if (c.message.empty()) {
            EXPECT_TRUE(ui.messages.empty());
            EXPECT_EQ(result, IDOK);
            EXPECT_EQ(host->designChanges, changes + 1);
            // The new form is the second tab and becomes the one shown.
            EXPECT_EQ(Visible(), 1);
            EXPECT_EQ(IniName(1), "Second");
            EXPECT_TRUE(HasFrm("Second"));
            EXPECT_TRUE(IsTimerSet(host->page, nDSG_DSPTIMER__FOCUS));
        } else {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].text, c.message);
            // The dialog reports 0 after the message, meaning it is still open for another try.
            EXPECT_EQ(result, 0);  // still open
            EXPECT_EQ(host->designChanges, changes);
        }
    }
}

// A failed creation must leave everything as before, including the unsaved box on Form2. That
// form's file must end up holding exactly the bytes the page had before the attempt, and the page
// shows Form2 again with its 3 objects.
TEST_F(Slot, NewFormThatCannotBeWrittenBringsThePreviousFormBack) {
    MakeForms({"Form1", "Form2"});
    Box(4);  // unsaved
    const std::string expected = PageBytes();
    // Called with the new form's name before the dialog, so creating "Third" fails with the
    // message below.
    Block("Third");
    int result = -1;
    AnswerName("Third", &result);
    // The ini text is read before the attempt and must come back unchanged.
    const std::string ini = IniText();
    host->bar->OnAddSPage();
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Could not create form Third");
    EXPECT_EQ(TabNames(), (Names{"Form1", "Form2"}));
    EXPECT_EQ(Visible(), 1);
    EXPECT_EQ(Objects(), 3);
    EXPECT_EQ(Frm("Form2"), expected);
    EXPECT_EQ(IniText(), ini);
}

// ParseGap accepts digits only, with at most five of them, and reads an empty field as 0. A sign,
// letters or a sixth digit give -1.
TEST(GridDialog, EveryGapTheFieldShowsIsTaken) {
    const struct {
        std::string text;
        int gap;
    } cases[] = {{"2", 2}, {"1", 1},    {"0", 0},   {"30", 30},    {"99999", 99999},
                 {"", 0},  {"abc", -1}, {"-9", -1}, {"123456", -1}};
    for (const auto& c : cases) EXPECT_EQ(CDlgGrid::ParseGap(c.text), c.gap) << c.text;
}

TEST_F(Slot, GridDialogFollowsCheckEditAndSlider) {
    // The options are set before the dialog is built so its controls start from gap 6 with the
    // grid off.
    GetDsgGOption().SetInt(GOPT_LMTIGHT_UGGAP, 6);
    GetDsgGOption().SetInt(GOPT_USE_UGRID, 0);
    auto* grid = new CDlgGrid(frame.get());
    // GetDlgGrid returns the open dialog while it exists and nullptr once it has been deleted.
    EXPECT_EQ(GetDlgGrid(), grid);
    EXPECT_EQ(grid->GetSlider()->value(), 6);
    // Five characters is the most ParseGap accepts (99999).
    EXPECT_EQ(grid->GetGapEdit()->maxLength(), 5);
    host->refreshes.clear();
    grid->GetUseGrid()->click();
    EXPECT_EQ(GetDsgGOption().GetInt(GOPT_USE_UGRID, 0), 1);
    grid->GetGapEdit()->setText("9");
    EXPECT_EQ(GetDsgGOption().GetInt(GOPT_LMTIGHT_UGGAP, 0), 9);
    EXPECT_EQ(grid->GetSlider()->value(), 9);
    grid->OnSliderTracked(3);
    EXPECT_EQ(GetDsgGOption().GetInt(GOPT_LMTIGHT_UGGAP, 0), 3);
    // The check box, the edit and the slider each caused one refresh, each with argument 2.
    EXPECT_EQ(host->refreshes, (std::vector<int>{2, 2, 2}));
    // Whatever is typed, the field shows the gap in force.
    for (const auto& [typed, gap, slider] :
         {std::tuple{"30", 30, 12}, std::tuple{"0", 0, 2}, std::tuple{"-5x", 5, 5}}) {
        grid->GetGapEdit()->selectAll();
        // The slider stops at its ends: a gap of 30 shows it at 12 and 0 at 2, while the option
        // keeps the exact gap. The field refuses "-" and "x", so typing "-5x" leaves "5".
        QTest::keyClicks(grid->GetGapEdit(), typed);
        EXPECT_EQ(grid->GetGapEdit()->text().toInt(), gap) << typed;
        EXPECT_EQ(GetDsgGOption().GetInt(GOPT_LMTIGHT_UGGAP, -1), gap) << typed;
        EXPECT_EQ(grid->GetSlider()->value(), slider) << typed;
    }
    grid->close();
    // close only posts a deferred delete; flushing it destroys the dialog, which clears
    // GetDlgGrid.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(GetDlgGrid(), nullptr);
}

// A typed width or height counts the edge dots on both ends: width 12 from left 10 gives right 21.
// Edges are clamped to the screen (0..320, 0..240) and to the opposite edge, so left 500 stops at
// 30 and right 3 at 10. An unknown key leaves the rectangle as it was.
TEST(PositionBar, TypedFieldsGiveTheRectangle) {
    const CSize lcd(320, 240);
    const CRect box(10, 20, 30, 40);
    // 214749 x 10000 = 2147490000, which is just above 2147483647.
    const std::int64_t big = 214749;  // x 10000 no longer fits 32 bits
    const struct {
        const char* key;
        std::int64_t value;
        CRect from, result;
    } cases[] = {
        {"width", 12, box, {10, 20, 21, 40}},
        {"height", 5, box, {10, 20, 30, 24}},
        {"left", -5, box, {0, 20, 30, 40}},
        {"left", 500, box, {30, 20, 30, 40}},
        {"right", 500, box, {10, 20, 320, 40}},
        {"right", 3, box, {10, 20, 10, 40}},
        {"top", -1, box, {10, 0, 30, 40}},
        {"bottom", 1000, box, {10, 20, 30, 240}},
        {"width", 0, box, {10, 20, 10, 40}},
        {"height", -7, box, {10, 20, 30, 20}},
        // The stored corners the other way round: the edge playing the role moves.
        {"left", 5, {30, 40, 10, 20}, {30, 40, 5, 20}},
        {"bottom", 100, {30, 40, 10, 20}, {30, 100, 10, 20}},
        {"width", 0x7FFFFFFFLL * 4, box, {10, 20, 0x7FFFFFFF, 40}},
        {"nothing", 3, box, box},
        {"width", big, {0, 0, 1, 1}, {0, 0, static_cast<LONG>(big - 1), 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.value);
        EXPECT_EQ(WOPosApplyKey(c.from, c.key, c.value, lcd), c.result);
    }
    // Dots become units times 10000 and saturate in both directions: big gives 0x7FFFFFFF, and
    // -big gives the lowest 32-bit value.
    EXPECT_EQ(WOPosDotsToUnits({0, 1, static_cast<LONG>(big), static_cast<LONG>(-big)}),
              CRect(0, 10000, 0x7FFFFFFF, -0x7FFFFFFF - 1));
    EXPECT_EQ(WOPosDotsToUnits({1, 2, 3, 4}), CRect(10000, 20000, 30000, 40000));
    EXPECT_EQ(ParseWOPosValue("12"), 12);
    EXPECT_EQ(ParseWOPosValue("x"), 0);
    // The value is parsed as 64 bits with no clamping; text that is not a number reads as 0.
    EXPECT_EQ(ParseWOPosValue("-99999999999"), -99999999999LL);
}

TEST_F(Slot, PositionBarMovesTheOneChosenObject) {
    MakeForms({"Form1"});
    auto* bar = new CDlgWOPos(frame.get());
    bar->show();
    CDsgDSPFrame& page = *host->page;
    page.ACWOChoose(0, TRUE);
    bar->RefreshWOPos();
    EXPECT_EQ(bar->GetEdit(IDC_WOPOS_LEFT)->text(), "0");
    EXPECT_EQ(bar->GetEdit(IDC_WOPOS_WIDTH)->text(), "10");
    QLineEdit* width = bar->GetEdit(IDC_WOPOS_WIDTH);
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    width->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(width->hasFocus());
    const int actions = page.GetEACount();
    width->setText("12");
    // Typing only records the field as pending; nothing reaches the page until the apply timer
    // fires.
    EXPECT_EQ(bar->GetPending(), std::set<std::string>{"width"});
    // FireTimerForTest returns whether the timer was pending, so this also checks that it was
    // started.
    ASSERT_TRUE(FireTimerForTest(bar, WOPOS_APPLY_TIMER));
    // The pending edit becomes exactly one edit action.
    EXPECT_EQ(page.GetEACount(), actions + 1);
    // Width 12 from left 0 puts the right edge at dot 11, that is 110000 units; the other edges
    // are unchanged.
    EXPECT_EQ(page.GetWObjRect(0), CRect(0, 10000, 110000, 70000));
    EXPECT_TRUE(bar->GetPending().empty());
    // Corners inside their dots (drawn without the grid): the size is that of
    // the edges shown, dot 86 to dot 113 being 28 dots.
    ASSERT_TRUE(page.SetWObjRect(0, CRect(865000, 1435000, 1132000, 1561000)));
    bar->RefreshWOPos();
    const std::pair<int, const char*> shown[] = {{IDC_WOPOS_LEFT, "86"},  {IDC_WOPOS_RIGHT, "113"},
                                                 {IDC_WOPOS_TOP, "143"},  {IDC_WOPOS_BOTTOM, "156"},
                                                 {IDC_WOPOS_WIDTH, "28"}, {IDC_WOPOS_HEIGHT, "14"}};
    for (const auto& [id, text] : shown) EXPECT_EQ(bar->GetEdit(id)->text(), text) << id;
    // Nothing chosen: empty and disabled fields.
    page.ResetWOChoice();
    bar->RefreshWOPos();
    EXPECT_TRUE(bar->GetEdit(IDC_WOPOS_LEFT)->text().isEmpty());
    EXPECT_FALSE(bar->GetEdit(IDC_WOPOS_LEFT)->isEnabled());
}

// A field typed into moves a linked line with its partner's end, as one
// undo step; the field keeps its own editing keys.
TEST_F(Slot, PositionBarMovesLinkedEndsAndKeepsItsEditingKeys) {
    MakeForms({"Form1"});
    CDsgDSPFrame& page = *host->page;
    const int line = dsgtesting::AppendCreationDrag(page, nDSG_WOKIND__WOLINE,
                                                    CRect(500000, 1500000, 1500000, 1500000));
    const int other = dsgtesting::AppendCreationDrag(page, nDSG_WOKIND__WOLINE,
                                                     CRect(1500000, 2000000, 2500000, 2000000));
    page.RebuildWObjs();
    // Ties the first corner of the second line to the fourth corner of the first line, which the
    // next assertion checks.
    page.TSKLGain(other, line);
    ASSERT_EQ(page.GetWOCorner(other, 1), page.GetWOCorner(line, 4));
    auto* bar = new CDlgWOPos(frame.get());
    bar->show();
    page.ACWOChoose(line, TRUE);
    bar->RefreshWOPos();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    QLineEdit* right = bar->GetEdit(IDC_WOPOS_RIGHT);
    right->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(right->hasFocus());
    // The right end 1500000 units shows as dot 150.
    ASSERT_EQ(right->text(), "150");

    // The history index is taken so the undo below can be checked to remove exactly one step.
    const int steps = page.GetCurrentEAIndex();
    right->selectAll();
    QTest::keyClicks(right, "190");
    QTest::keyClick(right, Qt::Key_Return);
    // Geometry is read after rebuilding the objects, so the applied edit is seen.
    page.RebuildWObjs();
    EXPECT_EQ(page.GetWObjRect(line), CRect(500000, 1500000, 1900000, 1500000));
    EXPECT_EQ(page.GetWOCorner(other, 1), page.GetWOCorner(line, 4));
    // One undo restores both the line and its partner's end, proving the two moved in a single
    // step.
    page.UndoEActionAndSRefresh();
    EXPECT_EQ(page.GetCurrentEAIndex(), steps);
    EXPECT_EQ(page.GetWOCorner(other, 1), CPoint(1500000, 1500000));
    page.RedoEActionAndSRefresh();
    EXPECT_EQ(page.GetWOCorner(other, 1), CPoint(1900000, 1500000));

    // Ctrl+A selects the field's text and chooses nothing; Ctrl+Z undoes
    // the typing, not the page's history.
    bar->RefreshWOPos();
    right->setFocus();
    right->deselect();
    // Ctrl+A stays inside the field: it selects the text and the page's choice still holds one
    // object.
    QTest::keyClick(right, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(right->selectedText(), "190");
    EXPECT_EQ(page.GetWOCHCount(), 1);
    const int history = page.GetCurrentEAIndex();
    QTest::keyClick(right, Qt::Key_End);
    QTest::keyClick(right, Qt::Key_5);
    EXPECT_EQ(right->text(), "1905");
    // Ctrl+Z reverts the field's own typing and leaves the page's history index where it was.
    QTest::keyClick(right, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(right->text(), "190");
    EXPECT_EQ(page.GetCurrentEAIndex(), history);
    // Applies whatever the field still has pending before the test ends.
    bar->ApplyPending();
}

TEST(ToolBox, ShortKeysKeepNineToolsAndFormsEnableThem) {
    for (const int style : {KEYSTYLE_SHORT, KEYSTYLE_LONG}) {
        SCOPED_TRACE(style);
        const int saved = GetKeyStyle();
        SetKeyStyle(style);
        QWidget parent;
        CDlgToolBox box(&parent);
        parent.show();
        // The style is restored right after construction, so the box takes the style only while it
        // is being built.
        SetKeyStyle(saved);
        const bool extra = style != KEYSTYLE_SHORT;
        for (int id : {24008, 24009, 24010}) {
            EXPECT_EQ(!box.GetButton(id)->isHidden(), extra) << id;
            // These three are enabled by hand so that UpdateToolStates can be seen to leave them
            // alone.
            box.GetButton(id)->setEnabled(true);
        }
        // The short style drops three buttons from the group: 9 instead of 12.
        EXPECT_EQ(box.GetGroup().size(), extra ? 12u : 9u);
        EXPECT_EQ(box.GetButton(24000)->GetCheck(), BST_CHECKED);
        // No form open (no host): the nine are disabled, the others untouched.
        box.UpdateToolStates();
        for (int id = 24000; id <= 24011; ++id)
            EXPECT_EQ(box.GetButton(id)->isEnabled(), id >= 24008 && id <= 24010) << id;
        const struct {
            int id, tool;
        } tools[] = {{24001, 2}, {24002, 1}, {24007, 100}, {24011, 9}, {24005, 5}};
        for (const auto& t : tools) {
            // Each command must select its tool and leave exactly one button of the group checked,
            // namely the one for that command.
            box.OnToolCommand(t.id);
            EXPECT_EQ(box.GetCurrentTool(), t.tool);
            int pressed = 0;
            for (CFxButton* button : box.GetGroup()) pressed += button->GetCheck() == BST_CHECKED;
            EXPECT_EQ(pressed, 1);
            EXPECT_EQ(box.GetButton(t.id)->GetCheck(), BST_CHECKED);
        }
    }
}

TEST_F(Slot, PaletteFollowsTheOpenFormAndSetsThePageTool) {
    MakeForms({"Form1"});
    EXPECT_TRUE(host->palette->GetButton(24002)->isEnabled());
    QTest::mouseClick(host->palette->GetButton(24003), Qt::LeftButton);
    EXPECT_EQ(host->page->GetWOETool(), 4);
    strip().SPSelectOne(0, 0);
    // Answers yes to the delete confirmation; deleting the only form leaves no form shown (-1),
    // and the palette disables its buttons.
    ui.messageAnswers = {IDYES};
    strip().DeleteSPSPages();
    EXPECT_EQ(Visible(), -1);
    EXPECT_FALSE(host->palette->GetButton(24002)->isEnabled());
}

TEST_F(Slot, FormBarArrowsForTwoTabs) {
    MakeForms({"A", "B"});
    // The bars are children of the frame, not windows of their own.
    EXPECT_FALSE(host->bar->isWindow());
    EXPECT_FALSE(host->palette->isWindow());
    struct Case {
        std::vector<int> chosen;
        bool forward, backward;
    };
    // Forward is enabled only when the single chosen tab is not the last one, and backward only
    // when it is not the first. Choosing both tabs or none disables both arrows.
    for (const Case& c : {Case{{1}, false, true}, Case{{0}, true, false},
                          Case{{0, 1}, false, false}, Case{{}, false, false}}) {
        // The choice is cleared before each case so selections do not carry over between cases.
        strip().SPClearChoice(0);
        for (int i : c.chosen) strip().SPSelectReverseOne(i, 0);
        host->bar->UpdateEBState();
        EXPECT_EQ(host->bar->GetButton(IDC_UBAR_INCREASE)->isEnabled(), c.forward);
        EXPECT_EQ(host->bar->GetButton(IDC_UBAR_DECREASE)->isEnabled(), c.backward);
    }
}

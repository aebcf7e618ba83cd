/*
 * Tests CFxFieldBinder, which ties the controls of a dialog to keys of a property record by their
 * place on screen and moves values both ways between them. Each test builds real Qt controls on a
 * fresh dialog, binds comma-separated key lists by control kind, and fills the record before
 * calling ValuesToControls. It then changes the controls and reads them back with ControlsToValues
 * or ControlToValue. The read-back checks lengths and ranges against templates that carry $
 * placeholders, shows one message through the scripted UI, and stops at the first invalid field in
 * screen order. AttachDialog must come before any Bind call, since binding without a dialog binds
 * nothing.
 */
#include "foundation/fxfieldbinder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "foundation/tests/markertesting.h"
#include "platform/controls.h"
#include "platform/paths.h"
#include "platform/testing/scriptedui.h"
#include "platform/testing/testsupport.h"
#include "platform/textcodec.h"
#include "platform/window.h"

namespace {

// The $chars_min and $chars_max placeholders are filled from the key's length range, so a range of
// 0 to 9 reads "0~9".
const char kCharsInvalid[] = "The length of characters must be $chars_min~$chars_max.";

// A dialog made of real controls, each with its id and place.
class BinderDialog : public QDialog {
public:
    // Every control is 80 by 20 and owned by the dialog; only its left and top matter to the
    // binder, which hands out keys in reading order.
    template <class Control>
    Control* Add(int id, int left, int top) {
        auto* control = new Control(this);
        SetDlgCtrlID(control, id);
        control->setGeometry(left, top, 80, 20);
        return control;
    }
    // Gives null when the control with that id is of another class.
    template <class Control>
    Control* Item(int id) const {
        return qobject_cast<Control*>(GetDlgItem(this, id));
    }
};

// Ids of the project-settings dialog used below.
enum {
    // Kept distinct because GetDlgItem looks controls up by these ids.
    IDC_AUTOSAVE = 1001,
    IDC_ISOLATE = 1002,
    IDC_PATH = 1003,
    IDC_ROUTINE = 1004,
    IDC_COLOR = 1005,
    IDC_LABEL = 1006,
};

// The designer's project settings: two check boxes, two edits, with labels
// in between that bind to nothing.
void BuildSettingsDialog(BinderDialog& dialog) {
    // In reading order the check boxes are autosave (top row) then isolate, and the edits are path
    // then routine. The keys below follow that order, not the ids.
    dialog.Add<QLabel>(IDC_LABEL, 10, 10);
    dialog.Add<QCheckBox>(IDC_AUTOSAVE, 100, 10);
    dialog.Add<QLineEdit>(IDC_PATH, 10, 40);
    dialog.Add<QCheckBox>(IDC_ISOLATE, 10, 70);
    dialog.Add<QLineEdit>(IDC_ROUTINE, 100, 70);
}

// Only the path edit gets a display name, so $name stays unfilled for the routine key. The pairs
// are minimum and maximum lengths: path 0 to 260 bytes, routine 1 to 200.
void BindSettings(CFxFieldBinder& binder, BinderDialog& dialog) {
    binder.AttachDialog(&dialog);
    binder.SetBinderMessage("chars_invalid", kCharsInvalid);
    binder.BindCheckBoxes("DPS.tgcmwhether,DPS.irncgcisolate", "");
    binder.BindTextEdits("DPS.tgcmflpath,DPS.irncgcscname", "Auto-Saving Path",
                         {{0, 260}, {1, 200}});
}

// A fresh dialog with a binder attached to it; questions are answered from a
// script.
class FxFieldBinderTest : public ::testing::Test {
protected:
    // Attaching before any control exists is enough, because binding looks at the dialog's
    // children only when a Bind call runs.
    FxFieldBinderTest() {
        binder.AttachDialog(&dialog);
        binder.SetBinderMessage("chars_invalid", kCharsInvalid);
    }
    // Records each message the binder shows, with its text and caption, so tests can count and
    // compare them.
    testsupport::ScriptedUi ui;
    BinderDialog dialog;
    CFxFieldBinder binder;
};

}  // namespace

// The line edit sits highest but is skipped, because each Bind call looks only at its own control
// class.
TEST_F(FxFieldBinderTest, KeysGoByPositionNotById) {
    auto* upper = dialog.Add<QCheckBox>(1, 10, 50);
    auto* lower = dialog.Add<QCheckBox>(2, 10, 90);
    dialog.Add<QLineEdit>(3, 10, 10);  // another class: takes no key

    EXPECT_EQ(binder.BindCheckBoxes("first,second", ""), 2);
    EXPECT_EQ(binder.GetBoundKey(upper), "first");
    EXPECT_EQ(binder.GetBoundKey(lower), "second");
    EXPECT_EQ(binder.GetBoundKey(dialog.Item<QLineEdit>(3)), "");

    // The box moved above the other swaps the keys.
    dialog.Item<QCheckBox>(2)->move(10, 5);
    // A second binder on the same dialog sees the new order; the first keeps the keys it already
    // bound.
    CFxFieldBinder moved;
    moved.AttachDialog(&dialog);
    moved.BindCheckBoxes("first,second", "");
    EXPECT_EQ(moved.GetBoundControl("first"), lower);
    EXPECT_EQ(moved.GetBoundControl("second"), upper);

    // Within a row, left before right.
    upper->move(200, 5);
    // Binding again replaces the old keys. Both boxes now share top 5, so the one at left 10 comes
    // before the one at left 200.
    moved.BindCheckBoxes("first,second", "");
    EXPECT_EQ(moved.GetBoundControl("first"), lower);
    EXPECT_EQ(moved.GetBoundKey(upper), "second");
}

// Only automatic check boxes take keys; a BS_CHECKBOX box and a push button are passed over.
TEST_F(FxFieldBinderTest, PlainCheckBoxIsPassedOver) {
    auto* plain = dialog.Add<QCheckBox>(1, 10, 10);
    SetButtonStyle(plain, BS_CHECKBOX);
    auto* automatic = dialog.Add<QCheckBox>(2, 10, 40);
    dialog.Add<QPushButton>(3, 10, 70);

    // Two keys but one fitting control: the count is 1 and "extra" stays unbound.
    EXPECT_EQ(binder.BindCheckBoxes("only,extra", ""), 1);
    EXPECT_EQ(binder.GetBoundKey(plain), "");
    EXPECT_EQ(binder.GetBoundControl("only"), automatic);
    EXPECT_EQ(binder.GetBoundControl("extra"), nullptr);
}

TEST_F(FxFieldBinderTest, PlaceholdersNamesAndCounts) {
    auto* a = dialog.Add<QLineEdit>(1, 10, 10);
    auto* b = dialog.Add<QLineEdit>(2, 10, 40);
    dialog.Add<QLineEdit>(3, 10, 70);

    // Nothing is bound without a dialog.
    EXPECT_EQ(CFxFieldBinder().BindTextEdits("k1", ""), 0);
    // "*" holds the first edit's place; the ranges go to the keys in order.
    EXPECT_EQ(binder.BindTextEdits("*,k2", "Second,Unused", {{0, 9}, {2, 3}}), 1);
    // "*" binds nothing to the first edit. k2 takes the second display name but the first range
    // pair, 0 to 9; the pair 2 to 3 is never used.
    EXPECT_EQ(binder.GetBoundKey(a), "");
    EXPECT_EQ(binder.GetBoundKey(b), "k2");
    std::string name;
    ASSERT_TRUE(binder.LookupDisplayName("k2", name));
    EXPECT_EQ(name, "Second");
    // The upper length also becomes the edit's own maximum length.
    EXPECT_EQ(b->maxLength(), 9);
    EXPECT_EQ(binder.CheckLength("k2", 10), "The length of characters must be 0~9.");
    EXPECT_EQ(binder.CheckLength("k2", 9), "");

    // More keys than edits: the rest stay unbound.
    CFxFieldBinder more;
    more.AttachDialog(&dialog);
    // Three edits take x1 to x3. Only x1 gets a name because just one was given.
    EXPECT_EQ(more.BindTextEdits("x1,x2,x3,x4", "N1"), 3);
    EXPECT_EQ(more.GetBoundControl("x4"), nullptr);
    EXPECT_FALSE(more.LookupDisplayName("x2", name));
    EXPECT_FALSE(more.SetLengthRange("x4", 1, 4));  // lengths only for bound text keys

    // An empty key binds nothing, so the record stays writable.
    CFxFieldBinder gap;
    gap.AttachDialog(&dialog);
    // An empty key, like "*", uses up the first edit's place, so k lands on the second edit.
    EXPECT_EQ(gap.BindTextEdits(",k", ""), 1);
    EXPECT_EQ(gap.GetBoundControl("k"), b);
    gap.ControlsToValues(FALSE, FALSE);
    CRevolver bytes;
    EXPECT_TRUE(gap.ToRevolver(bytes));
}

// Reports go through the scripted UI only while the developer marker is set. Resetting it before
// the asserts keeps later tests quiet.
TEST_F(FxFieldBinderTest, MissingKeyIsReportedOnlyInDiagnosticsMode) {
    dialog.Add<QCheckBox>(1, 10, 10);
    binder.SetInt("present", 1);

    SetDeveloperMarker(false);
    binder.BindCheckBoxes("absent", "");
    EXPECT_TRUE(ui.messages.empty());

    SetDeveloperMarker(true);
    binder.BindCheckBoxes("absent", "");
    binder.BindCheckBoxes("present", "");
    SetDeveloperMarker(false);
    // Only "absent" is reported; "present" already has a value in the record.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "27881: 'absent' not initialized");
    // Bound all the same.
    EXPECT_EQ(binder.GetFieldKind("present"), CFxFieldBinder::FK_CHECKBOX);
}

// Values set before binding are what ValuesToControls shows.
TEST_F(FxFieldBinderTest, RecordFillsDialogAndEditsReadBack) {
    BuildSettingsDialog(dialog);
    auto* color = dialog.Add<QComboBox>(IDC_COLOR, 10, 100);
    color->addItems({"stale", "items", "here"});

    binder.SetInt("DPS.tgcmwhether", 1);
    // A() gives the system-text bytes the record stores, while the edit shows the same path as
    // Unicode.
    binder.SetString("DPS.tgcmflpath", A("c:\\코드\\out.bas"));
    binder.SetInt("DPS.irncgcisolate", 0);
    binder.SetString("DPS.irncgcscname", "DEFINECHRS");
    binder.SetInt("GOPT.cpcindex", 1);
    BindSettings(binder, dialog);
    // The item list replaces the combo's three stale entries, so the stored index 1 selects
    // "White".
    binder.BindComboBoxes("GOPT.cpcindex", "Fore Color", {"Black|White"});
    binder.ValuesToControls();

    EXPECT_TRUE(dialog.Item<QCheckBox>(IDC_AUTOSAVE)->isChecked());
    EXPECT_FALSE(dialog.Item<QCheckBox>(IDC_ISOLATE)->isChecked());
    EXPECT_EQ(dialog.Item<QLineEdit>(IDC_PATH)->text(), QString::fromUtf8("c:\\코드\\out.bas"));
    EXPECT_EQ(dialog.Item<QLineEdit>(IDC_ROUTINE)->text(), "DEFINECHRS");
    ASSERT_EQ(color->count(), 2);  // refilled from the item list
    EXPECT_EQ(color->itemText(1), "White");
    EXPECT_EQ(color->currentIndex(), 1);

    // The user edits every field.
    dialog.Item<QCheckBox>(IDC_AUTOSAVE)->setChecked(false);
    dialog.Item<QCheckBox>(IDC_ISOLATE)->setChecked(true);
    dialog.Item<QLineEdit>(IDC_PATH)->setText(QString::fromUtf8("  /tmp/새 코드.bas "));
    dialog.Item<QLineEdit>(IDC_ROUTINE)->setText("CHARS");
    color->setCurrentIndex(0);

    // The arguments are: validate, no clamping, no parent, the caption "Error", and trimming. A
    // valid form returns an empty text and shows nothing.
    EXPECT_EQ(binder.ControlsToValues(TRUE, FALSE, nullptr, "Error", TRUE), "");
    EXPECT_TRUE(ui.messages.empty());
    // GetText lists every key in sorted order as key=value joined by commas; the path lost its
    // outer blanks.
    EXPECT_EQ(binder.GetText(), "DPS.irncgcisolate=1,DPS.irncgcscname=CHARS,DPS.tgcmflpath=" +
                                    A("/tmp/새 코드.bas") + ",DPS.tgcmwhether=0,GOPT.cpcindex=0");

    // Without trimming the blanks are kept.
    dialog.Item<QLineEdit>(IDC_PATH)->setText(" p ");
    // Trimming is off here (last argument FALSE).
    binder.ControlsToValues(TRUE, FALSE, &dialog, "Error", FALSE);
    EXPECT_EQ(binder.GetString("DPS.tgcmflpath"), " p ");
}

// Only the first combo gets the items "a|b|c"; the second stays empty.
TEST_F(FxFieldBinderTest, ComboIndexIsLimitedOrCleared) {
    auto* combo = dialog.Add<QComboBox>(1, 10, 10);
    auto* empty = dialog.Add<QComboBox>(2, 10, 40);
    binder.BindComboBoxes("index,none", "", {"a|b|c"});

    // 7 is past the last item of three, so the selection is held at index 2.
    binder.SetInt("index", 7);
    binder.ValuesToControls();
    EXPECT_EQ(combo->currentIndex(), 2);

    // With no value left in the record, the selection is cleared to -1.
    binder.RemoveAll();
    binder.ValuesToControls();
    EXPECT_EQ(combo->currentIndex(), -1);
    // Read back: the cleared selection is stored as -1; an empty box stores
    // nothing.
    binder.ControlsToValues(TRUE, FALSE);
    EXPECT_EQ(binder.GetInt("index", 0), -1);
    EXPECT_FALSE(binder.HasKey("none"));
    EXPECT_EQ(empty->count(), 0);
}

// BindControls takes a control class by name. FK_TEXT stores a combo's selected text rather than
// its index.
TEST_F(FxFieldBinderTest, TextComboAndIntegerEditKinds) {
    auto* face = dialog.Add<QComboBox>(1, 10, 10);
    face->addItems({"Gulim", "Dotum", "Batang"});
    auto* size = dialog.Add<QLineEdit>(2, 10, 40);
    EXPECT_EQ(binder.BindControls("combobox", "face", "", CFxFieldBinder::FK_TEXT), 1);
    EXPECT_EQ(binder.BindControls("edit", "size", "Size", CFxFieldBinder::FK_INTEDIT), 1);
    // Ranges apply only to integer edits, so the text combo refuses one.
    EXPECT_TRUE(binder.SetRange("size", 8, 72));
    EXPECT_FALSE(binder.SetRange("face", 0, 1));
    // Setting the range also limits the edit to 4 characters here.
    EXPECT_EQ(size->maxLength(), 4);
    binder.SetFallbackText("face", "Dotum");

    binder.SetString("face", "Batang");
    binder.SetInt("size", 100);
    binder.ValuesToControls();
    EXPECT_EQ(face->currentIndex(), 2);
    // 100 is above the maximum of 72.
    EXPECT_EQ(size->text(), "72");  // shown clamped

    // A text not among the items selects the fallback.
    binder.SetString("face", "Courier");
    binder.ValuesToControls();
    EXPECT_EQ(face->currentIndex(), 1);

    // Only the item with exactly the stored text is selected: not one that
    // begins with it, nor one that differs in case.
    face->insertItem(0, "DotumChe");
    binder.SetFallbackText("face", "Gulim");
    // Items are now DotumChe, Gulim, Dotum, Batang. A miss of any kind, including a case
    // difference, a prefix or an empty text, falls back to Gulim at index 1.
    const std::pair<const char*, int> picks[] = {
        {"Dotum", 2}, {"dotum", 1}, {"Batan", 1}, {"Batang", 3}, {"", 1}};
    for (const auto& [stored, index] : picks) {
        binder.SetString("face", stored);
        binder.ValuesToControls();
        EXPECT_EQ(face->currentIndex(), index) << stored;
    }
    face->removeItem(0);

    face->setCurrentIndex(0);
    // The leading blank and trailing letters are ignored: " 12abc" reads as 12. Index 0 stores
    // "Gulim".
    size->setText(" 12abc");
    EXPECT_EQ(binder.ControlsToValues(TRUE, FALSE), "");
    EXPECT_EQ(binder.GetString("face"), "Gulim");
    EXPECT_EQ(binder.GetInt("size", 0), 12);

    // Without validation a value out of range is stored, or clamped when asked.
    size->setText("5");
    // 5 is below 8, yet without validation it is stored as is. The second argument set to TRUE
    // raises it to 8.
    binder.ControlsToValues(FALSE, FALSE);
    EXPECT_EQ(binder.GetInt("size", 0), 5);
    binder.ControlsToValues(FALSE, TRUE);
    EXPECT_EQ(binder.GetInt("size", 0), 8);
}

// A failing length check stops the read-back and shows the filled template. Later fields stay
// unread.
TEST_F(FxFieldBinderTest, TooShortTextStopsWithFilledTemplate) {
    BuildSettingsDialog(dialog);
    auto* late = dialog.Add<QCheckBox>(9, 10, 120);  // after the invalid field

    binder.SetInt("late", 0);
    BindSettings(binder, dialog);
    // The two "*" hold the places of the settings check boxes, so "late" binds the third box, at
    // top 120.
    binder.BindCheckBoxes("*,*,late", "");
    binder.ValuesToControls();
    // The dialog is shown and made active so that focus can move to the invalid edit.
    dialog.show();
    dialog.activateWindow();
    QApplication::processEvents();

    dialog.Item<QCheckBox>(IDC_AUTOSAVE)->setChecked(true);
    dialog.Item<QLineEdit>(IDC_PATH)->setText("/tmp/a.bas");
    auto* routine = dialog.Item<QLineEdit>(IDC_ROUTINE);
    routine->setText("");
    late->setChecked(true);

    // Screen order is autosave, path, isolate, routine, late. The empty routine (0 bytes, below 1)
    // stops the read-back there.
    const std::string message = binder.ControlsToValues(TRUE, FALSE, nullptr, "Error", TRUE);
    EXPECT_EQ(message, "The length of characters must be 1~200.");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, message);
    EXPECT_EQ(ui.messages[0].caption, "Error");
    // Focus moves to the field that failed.
    EXPECT_EQ(QApplication::focusWidget(), routine);
    // Fields before the invalid one are stored, those after it not.
    EXPECT_EQ(binder.GetText(),
              "DPS.irncgcisolate=0,DPS.tgcmflpath=/tmp/a.bas,DPS.tgcmwhether=1,late=0");

    // Quiet asks no question.
    EXPECT_EQ(binder.ControlToValue(routine, TRUE, FALSE, "Error", TRUE, TRUE),
              "The length of characters must be 1~200.");
    // The last argument of ControlToValue suppresses the message, so the count stays at one.
    EXPECT_EQ(ui.messages.size(), 1u);
    // The edit itself takes at most the maximum.
    routine->setText(QString(201, 'x'));
    // The 201-character text is cut to the 200 limit.
    EXPECT_EQ(routine->text().size(), 200);
    // In bytes as checked (a Korean letter is two): typed to the limit it passes, a paste is cut.
    auto* path = dialog.Item<QLineEdit>(IDC_PATH);
    path->clear();
    const QString letter = QString::fromUtf8("가");
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, letter);
    // The limit counts bytes: 130 letters make 260 bytes, so the 131st key press is refused.
    for (int i = 0; i < 131; ++i) QApplication::sendEvent(path, &key);
    EXPECT_EQ(path->text(), letter.repeated(130));
    EXPECT_EQ(binder.ControlToValue(path, TRUE, FALSE, "Error", TRUE, TRUE), "");
    path->setText(letter.repeated(129));
    // 129 letters make 258 bytes, and "a" brings it to 259. The letter needs two more bytes, so it
    // and everything after it are dropped.
    path->insert("a" + letter + "b");  // the letter would fit by half
    EXPECT_EQ(path->text(), letter.repeated(129) + "a");
}

// $name is replaced at each occurrence, but only for keys with a display name.
TEST_F(FxFieldBinderTest, NamePlaceholderOnlyForNamedKeys) {
    BuildSettingsDialog(dialog);
    BindSettings(binder, dialog);
    binder.SetBinderMessage("chars_invalid", "$name: $chars_min..$chars_max ($name)");

    EXPECT_EQ(binder.CheckLength("DPS.tgcmflpath", 261),
              "Auto-Saving Path: 0..260 (Auto-Saving Path)");
    // The routine key has no name, so $name stays as written while the length range is still
    // filled.
    EXPECT_EQ(binder.CheckLength("DPS.irncgcscname", 0), "$name: 1..200 ($name)");
    EXPECT_EQ(binder.CheckLength("DPS.irncgcscname", 200), "");
    EXPECT_EQ(binder.CheckLength("DPS.tgcmwhether", 9999), "");

    // A message table given with the dialog replaces the templates.
    CFxStringMap messages{{"range_invalid", "x"}};
    // With this table, which has no chars_invalid entry, the check yields the plain text "Error".
    binder.AttachDialog(&dialog, &messages);
    EXPECT_EQ(binder.CheckLength("DPS.irncgcscname", 0), "Error");
}

// The range is 5 to 10 bytes.
TEST_F(FxFieldBinderTest, LengthIsCheckedBeforeTrimming) {
    auto* edit = dialog.Add<QLineEdit>(1, 10, 10);
    binder.BindTextEdits("name", "", {{5, 10}});

    // Six characters with the blanks pass the check; only after that is "ab" stored.
    edit->setText("  ab  ");
    EXPECT_EQ(binder.ControlsToValues(TRUE, FALSE, nullptr, "Error", TRUE), "");
    EXPECT_EQ(binder.GetString("name"), "ab");

    // Lengths count the record's bytes: two Korean letters are four, three six.
    edit->setText(QString::fromUtf8("가나"));
    // Two letters are 4 bytes, below 5, so this fails; three letters are 6 bytes and pass.
    EXPECT_EQ(binder.ControlsToValues(TRUE, FALSE, nullptr, "Error", TRUE),
              "The length of characters must be 5~10.");
    edit->setText(QString::fromUtf8("가나다"));
    EXPECT_EQ(binder.ControlsToValues(TRUE, FALSE, nullptr, "Error", TRUE), "");
}

// Disabled fields are skipped: the empty edit, though below its minimum of 1, raises no message.
TEST_F(FxFieldBinderTest, DisabledControlIsNeitherCheckedNorStored) {
    auto* edit = dialog.Add<QLineEdit>(1, 10, 10);
    auto* box = dialog.Add<QCheckBox>(2, 10, 40);
    binder.BindTextEdits("name", "", {{1, 5}});
    binder.BindCheckBoxes("flag", "");
    binder.SetString("name", "keep");

    edit->setText("");
    edit->setEnabled(false);
    box->setChecked(true);
    box->setEnabled(false);
    // Nothing is written, so "keep" remains and "flag" is never added.
    EXPECT_EQ(binder.ControlsToValues(TRUE, FALSE), "");
    EXPECT_EQ(binder.GetString("name"), "keep");
    EXPECT_FALSE(binder.HasKey("flag"));
    EXPECT_TRUE(ui.messages.empty());

    // A disabled dialog does not disable its fields' own state.
    edit->setEnabled(true);
    edit->setText("new");
    // Only the control's own enabled state counts, so the edit is read even inside a disabled
    // dialog.
    dialog.setEnabled(false);
    EXPECT_EQ(binder.ControlsToValues(TRUE, FALSE), "");
    EXPECT_EQ(binder.GetString("name"), "new");
}

// The edit holds 700, outside the range 16 to 640.
TEST_F(FxFieldBinderTest, IntegerRangeMessageAndFocus) {
    auto* width = dialog.Add<QLineEdit>(1, 10, 10);
    binder.BindControls("edit", "GOPT.lmwidth", "LCD Width", CFxFieldBinder::FK_INTEDIT);
    binder.SetRange("GOPT.lmwidth", 16, 640);
    binder.SetInt("GOPT.lmwidth", 320);

    width->setText("700");
    // With no range_invalid template the message is just "Error".
    EXPECT_EQ(binder.ControlsToValues(TRUE, FALSE, nullptr, "Error"), "Error");
    binder.SetBinderMessage("range_invalid", "$name must lie in $range_min..$range_max");
    EXPECT_EQ(binder.ControlsToValues(TRUE, FALSE, nullptr, "Error"),
              "LCD Width must lie in 16..640");
    EXPECT_EQ(binder.GetInt("GOPT.lmwidth", 0), 320);
    // The stored 320 is kept, and the bad text is selected so it can be retyped.
    EXPECT_EQ(width->selectedText(), "700");
    EXPECT_EQ(ui.messages.size(), 2u);
    // Both bounds are inclusive: 16 passes and 15 fails. A key with no range accepts any value.
    EXPECT_EQ(binder.CheckRange("GOPT.lmwidth", 16), "");
    EXPECT_EQ(binder.CheckRange("GOPT.lmwidth", 15), "LCD Width must lie in 16..640");
    EXPECT_EQ(binder.CheckRange("unranged", -99999), "");
}

// ClampedInt returns -1 when the key has no item or holds a text.
TEST_F(FxFieldBinderTest, ClampedIntAndLoadChecked) {
    dialog.Add<QLineEdit>(1, 10, 10);
    dialog.Add<QLineEdit>(2, 10, 40);
    dialog.Add<QLineEdit>(3, 10, 70);
    binder.BindControls("edit", "w,h,free", "", CFxFieldBinder::FK_INTEDIT);
    binder.SetRange("w", 10, 20);
    // With minimum 50 above maximum 40, every value is clamped to 40.
    binder.SetRange("h", 50, 40);  // reversed: the maximum wins

    EXPECT_EQ(binder.ClampedInt("w"), -1);  // no item yet
    binder.SetInt("w", 25);
    binder.SetInt("h", 0);
    binder.SetInt("free", 12345);
    binder.SetString("text", "7");
    EXPECT_EQ(binder.ClampedInt("w"), 20);
    // 0 is raised toward 50 but capped at 40.
    EXPECT_EQ(binder.ClampedInt("h"), 40);
    EXPECT_EQ(binder.ClampedInt("free"), 12345);
    EXPECT_EQ(binder.ClampedInt("text"), -1);
    binder.SetInt("w", 5);
    EXPECT_EQ(binder.ClampedInt("w"), 10);

    // Loading from bytes holds ranged integers; others stay as read.
    CFxRevPropStore record;
    record.SetInt("w", 999);
    record.SetInt("free", -5);
    record.SetString("h", "77");
    CRevolver bytes;
    ASSERT_TRUE(record.ToRevolver(bytes));
    // With the last argument TRUE, ranged integers are clamped on load (999 becomes 20). "free"
    // has no range and "h" is stored as a text, so both stay as read.
    ASSERT_TRUE(binder.LoadChecked(bytes, FALSE, TRUE));
    EXPECT_EQ(binder.GetText(), "free=-5,h=77,w=20");

    // With it FALSE, 999 loads unchanged.
    ASSERT_TRUE(binder.LoadChecked(bytes, FALSE, FALSE));
    EXPECT_EQ(binder.GetInt("w", 0), 999);
}

/*
 * Property panels that show and edit the property record of the objects chosen on the current
 * page, with one panel each for dot/line, text/menu, PC-font text, clip and image. Each panel's
 * FillXF loads its controls from the page record while m_nFilling is raised, so the change signals
 * this fires are ignored. A user change becomes an amending that RecordAmending turns into an
 * undoable page action. WriteWOEUTProps then copies the controls back into the record, so the next
 * fill shows the same values. Typed numbers go through ParseTypedInt, and a range note at the
 * panel's bottom edge reports input that was clamped or refused.
 */
#include "design/frames/dsgxfpanels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSlider>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <set>

#include "design/frames/dsgframepaint.h"
#include "design/frames/dsgmainframe.h"
#include "design/frames/dsgscriptedit.h"
#include "design/model/dsgeaction.h"
#include "design/model/dsggoption.h"
#include "design/model/dsgutprops.h"
#include "design/model/dsgwobj.h"
#include "design/model/dsgwobjkeysets.h"
#include "design/surface/dsgdspframe.h"
#include "design/surface/dsgwodraw.h"
#include "design/surface/fxuihelpers.h"
#include "design/surface/lcdfont.h"
#include "foundation/fxbutton.h"
#include "foundation/fxstrings.h"
#include "foundation/fxutils.h"
#include "foundation/fxutilswnd.h"
#include "foundation/revolver.h"
#include "platform/controls.h"
#include "platform/dc.h"
#include "platform/keyboard.h"
#include "platform/paths.h"
#include "platform/textcodec.h"
#include "platform/uiservices.h"
#include "platform/window.h"

namespace {

// Shorthand for the platform ANSI-to-Qt conversion, used for every record value shown in a
// control.
QString Q(const std::string& ansi) { return AnsiToQString(ansi); }

// The page's current property record; null without a page.
CDsgUTProps* PageUTProps() {
    CDsgDSPFrame* page = GetDsgDSPFrame();
    return page ? &page->GetWOEUTProps() : nullptr;
}

// Without a page every key reads as empty, so a panel filled with no page shows blank fields.
std::string RecordText(const char* key) {
    const CDsgUTProps* props = PageUTProps();
    return props ? props->GetString(key) : std::string();
}

// Without a page the default comes back; for example RecordInt(szUTP_PTBKCOLOR, 0xFFFFFF) gives
// 0xFFFFFF.
int RecordInt(const char* key, int defaultValue = 0) {
    const CDsgUTProps* props = PageUTProps();
    return props ? props->GetInt(key, defaultValue) : defaultValue;
}

// Writes straight into the page record and makes no undo step; without a page the value is
// dropped. Callers pair it with RecordString or RecordAmending, which make the undoable step.
void PutRecord(const char* key, const std::string& value) {
    if (CDsgUTProps* props = PageUTProps()) props->SetString(key, value);
}

// Gives a control its dialog id and fixed geometry and returns it with its own type, so creation,
// id and placement fit in one expression; labels that nothing looks up get id 0.
template <typename T>
T* Place(T* widget, int id, int x, int y, int w, int h) {
    SetDlgCtrlID(widget, id);
    widget->setGeometry(x, y, w, h);
    return widget;
}

}  // namespace

BOOL IsKoreanUI() { return FxIsKoreanUILanguage(); }

void SetKoreanUIForTest(int state) { SetKoreanUILanguageForTest(state); }

// Accepts only spaces, an optional sign and decimal digits, and returns false for anything else,
// leaving value untouched. A number outside [low, high] is clamped. clamped also turns true when
// the text is not the plain form of the result, so callers rewrite the field. For example, " 30 "
// with 0..25 gives 25 and clamped; "007" gives 7 and clamped, because "7" != "007".
bool ParseTypedInt(const std::string& text, int low, int high, int& value, bool& clamped) {
    // Reset first, so a false return always leaves clamped false.
    clamped = false;
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    size_t end = text.size();
    while (end > i && text[end - 1] == ' ') --end;
    std::string digits = text.substr(i, end - i);
    if (digits.empty()) return false;
    // d skips a leading sign, so "+5" and "-5" are checked from their first digit.
    size_t d = (digits[0] == '-' || digits[0] == '+') ? 1 : 0;
    // A lone "+" or "-" is not a number.
    if (d == digits.size()) return false;
    for (size_t k = d; k < digits.size(); ++k)
        if (digits[k] < '0' || digits[k] > '9') return false;
    // strtoll sets ERANGE on overflow but never clears errno, so it must be zeroed before the
    // call.
    errno = 0;
    const long long parsed = std::strtoll(digits.c_str(), nullptr, 10);
    long long held = parsed;
    // On overflow strtoll saturates, so the sign picks the bound instead; "-99999999999999999999"
    // becomes low.
    if (errno == ERANGE) held = digits[0] == '-' ? low : high;
    if (held < low) held = low;
    if (held > high) held = high;
    value = static_cast<int>(held);
    // Example: "+5" with 0..25 gives 5, but "5" != "+5", so clamped is true and the field will
    // read "5".
    clamped = errno == ERANGE || held != parsed || std::to_string(value) != digits;
    return true;
}

// ---- Common -----------------------------------------------------------------

CDlgXFPanel::CDlgXFPanel(int resourceId, QWidget* parent) : QDialog(parent, Qt::Widget) {
    // A child of the property host, not a window of its own (QDialog would
    // otherwise make itself one, shown over the main window's corner).
    setWindowFlags(Qt::Widget);
    // The panel takes its resource id as its dialog id, just as Place does for its controls.
    SetDlgCtrlID(this, resourceId);
    setAutoFillBackground(false);
    // The range note is a hidden child label; SetClampNote shows it only for non-empty text.
    m_pClampNote = new QLabel(this);
    m_pClampNote->setObjectName("ClampNote");
    m_pClampNote->hide();
}

// A hidden note reads as empty, whatever text it last held.
std::string CDlgXFPanel::GetClampNote() const {
    return m_pClampNote->isHidden() ? std::string() : QStringToAnsi(m_pClampNote->text());
}

void CDlgXFPanel::SetClampNote(const std::string& note) {
    m_pClampNote->setText(Q(note));
    // Placed again on each call so it follows the panel's current size: 20 px above the bottom
    // edge and never narrower than 300 px, even on a narrower panel.
    m_pClampNote->setGeometry(6, height() - 20, std::max(width() - 12, 300), 16);
    // An empty note hides the label, which is how handlers clear it after valid input.
    m_pClampNote->setVisible(!note.empty());
}

// Hands the amending to the page, which applies it to the chosen objects as an action; without a
// page the change is lost.
void CDlgXFPanel::RecordAmending(const CDsgWOAmending& amending) {
    if (CDsgDSPFrame* page = GetDsgDSPFrame()) page->AddWOCHObjsWOAEAction(amending, 1);
}

// One key, one string value, one recorded action.
void CDlgXFPanel::RecordString(const std::string& key, const std::string& value) {
    CDsgWOAmending amending;
    amending.SetStringAmending(key, value);
    RecordAmending(amending);
}

// The face is drawn into an offscreen CDC filled with the button-face colour and copied over the
// whole panel. Auto-fill is off in the constructor, so Qt paints nothing under it, and the
// children draw on top.
void CDlgXFPanel::paintEvent(QPaintEvent*) {
    CDC dc(width(), height(), GetSysColor(COLOR_BTNFACE));
    DrawFaceBackground(dc);
    QPainter painter(this);
    painter.drawImage(0, 0, dc.Image());
}

void CDlgXFPanel::keyPressEvent(QKeyEvent* event) {
    // Keys that SwallowDialogCloseKey reports as taken never reach QDialog::keyPressEvent, whose
    // Escape handling would reject and hide the panel.
    if (!SwallowDialogCloseKey(event)) QDialog::keyPressEvent(event);
}

// ---- Dot/line ---------------------------------------------------------------

namespace {
// Shown when a typed dot size is refused or clamped; the range matches the slider range set below.
constexpr const char* kDotSizeNote = "Dot size is 0 to 25.";
constexpr const char* kSpaceNote = "Space length is 0 to 25.";
}  // namespace

// The dot/line panel pairs each slider with an edit field for one record key, and adds a
// solid/dotted switch and a right-angle action.
CDlgXFDotLine::CDlgXFDotLine(QWidget* parent) : CDlgXFPanel(1004, parent) {
    auto* sizeLabel = new QLabel("Dot size", this);
    auto* spaceLabel = new QLabel("Space length", this);
    // The labels are as wide as their texts need; the controls follow them.
    const int labelWidth =
        std::max({70, sizeLabel->sizeHint().width(), spaceLabel->sizeHint().width()});
    // Example: with both labels at most 70 px wide, x is 80; the sliders span 80 to 220, the edits
    // start at 226 and the switch buttons at 282 and 326.
    const int x = 8 + labelWidth + 2;
    Place(sizeLabel, 0, 8, 8, labelWidth, 18);
    m_pSizeSlider = Place(new QSlider(Qt::Horizontal, this), 1000, x, 8, 140, 22);
    m_pSizeEdit = Place(new QLineEdit(this), 1007, x + 146, 8, 44, 22);
    Place(spaceLabel, 0, 8, 36, labelWidth, 18);
    m_pSpaceSlider = Place(new QSlider(Qt::Horizontal, this), 1070, x, 36, 140, 22);
    m_pSpaceEdit = Place(new QLineEdit(this), 1009, x + 146, 36, 44, 22);
    // The two checkbox-style buttons act as one choice. OnSwitch and FillXF keep them opposite;
    // the widgets do not do it themselves.
    m_pSolid = Place(new CFxButton(this, BS_CHECKBOX), 1005, x + 202, 8, 40, 22);
    m_pDotted = Place(new CFxButton(this, BS_CHECKBOX), 1006, x + 246, 8, 40, 22);
    m_pRightAngle = Place(new CFxButton(this), 1045, x + 202, 36, 110, 22);
    m_pRightAngle->setText("To right angle");
    m_pSolid->SetBitmapIds(113, RGB(255, 0, 255));
    m_pDotted->SetBitmapIds(114, RGB(255, 0, 255));
    m_pSizeSlider->setRange(0, 25);
    // Every new object starts with no space (0): the slider reaches it too.
    m_pSpaceSlider->setRange(0, 25);
    // A 12-character limit still lets a too-long number through to ParseTypedInt, which clamps it
    // rather than refusing it.
    m_pSizeEdit->setMaxLength(12);
    m_pSpaceEdit->setMaxLength(12);

    // Each slider/edit pair shares one set of handlers bound to its record key, so size and space
    // behave the same way.
    for (auto [slider, edit, key] : {std::tuple{m_pSizeSlider, m_pSizeEdit, szUTP_DTSIZE},
                                     std::tuple{m_pSpaceSlider, m_pSpaceEdit, szUTP_DTSPACE}}) {
        // valueChanged also fires for programmatic setValue calls; the m_nFilling check in the
        // handlers drops those.
        connect(slider, &QSlider::valueChanged, this,
                [this, slider, edit, key](int) { OnSliderValue(slider, edit, key); });
        connect(slider, &QSlider::sliderReleased, this,
                [this, slider, edit, key] { OnSliderReleased(slider, edit, key); });
        // Both take 0 to 25.
        connect(edit, &QLineEdit::textChanged, this,
                [this, edit, slider, key] { OnEditChanged(edit, slider, key, 0, 25); });
    }
    connect(m_pSolid, &QAbstractButton::clicked, this, [this] { OnSwitch(TRUE); });
    connect(m_pDotted, &QAbstractButton::clicked, this, [this] { OnSwitch(FALSE); });
    // Enabled only when exactly one line is chosen; see UpdateXFEnables.
    connect(m_pRightAngle, &QAbstractButton::clicked, this, [] {
        if (CDsgDSPFrame* page = GetDsgDSPFrame()) page->AddACWOCHObjRAAlterEAction(1);
    });
}

// m_nFilling is a counter, not a flag, so a fill nested in a handler (OnColor in the PC-text panel
// does this) stays guarded until the outermost caller lowers it.
void CDlgXFDotLine::FillXF() {
    ++m_nFilling;
    m_pSizeEdit->setText(Q(RecordText(szUTP_DTSIZE)));
    m_pSpaceEdit->setText(Q(RecordText(szUTP_DTSPACE)));
    // Only "1" means solid; any other text, including a missing key, shows dotted.
    const BOOL solid = RecordText(szUTP_CSWITCH) == "1";
    m_pSolid->SetCheck(solid ? 1 : 0);
    m_pDotted->SetCheck(solid ? 0 : 1);
    // atoi turns non-numeric record text into 0, and QSlider clamps values outside 0..25, while
    // the edit still shows the record text as it is.
    m_pSizeSlider->setValue(std::atoi(RecordText(szUTP_DTSIZE).c_str()));
    m_pSpaceSlider->setValue(std::atoi(RecordText(szUTP_DTSPACE).c_str()));
    --m_nFilling;
}

// A control is enabled when at least one chosen kind carries its key; the face argument is not
// used here.
void CDlgXFDotLine::UpdateXFEnables(int) {
    const CDsgDSPFrame* page = GetDsgDSPFrame();
    std::set<int> kinds;
    if (page) page->GetAllWOCHKinds(kinds);
    const BOOL oneLine =
        page && page->GetWOCHCount() == 1 && page->GetCWOCHKind() == nDSG_WOKIND__WOLINE;
    m_pRightAngle->setEnabled(oneLine);
    const bool size = GetUTPKeySet().IsKeyOfAnyWOKind(kinds, szUTP_DTSIZE);
    m_pSizeEdit->setEnabled(size);
    m_pSizeSlider->setEnabled(size);
    // Space stays disabled when ellipses are the only kind chosen, even if the key set lists space
    // for them.
    const bool space = GetUTPKeySet().IsKeyOfAnyWOKind(kinds, szUTP_DTSPACE) &&
                       !(kinds.size() == 1 && *kinds.begin() == nDSG_WOKIND__WOELLIPSE);
    m_pSpaceEdit->setEnabled(space);
    m_pSpaceSlider->setEnabled(space);
}

// The edit is updated under the guard so OnEditChanged does not record the same value again; the
// note is cleared because a slider value is always in range.
void CDlgXFDotLine::OnSliderValue(QSlider* slider, QLineEdit* edit, const char* key) {
    if (m_nFilling) return;
    ++m_nFilling;
    edit->setText(QString::number(slider->value()));
    --m_nFilling;
    SetClampNote("");
    // isSliderDown is true only during a drag by the pointer.
    if (slider->isSliderDown()) {
        // A drag previews: applied without an action until the release.
        CDsgWOAmending amending;
        amending.SetStringAmending(key, QStringToAnsi(edit->text()));
        // WOAmendWOCHObjs applies the value without an undo step; the release handler records the
        // final value once.
        if (CDsgDSPFrame* page = GetDsgDSPFrame()) page->WOAmendWOCHObjs(amending);
        return;
    }
    // Keys, the wheel and clicks on the groove move it in single steps:
    // each is a change of its own.
    RecordString(key, QStringToAnsi(edit->text()));
    WriteWOEUTProps();
}

// Ends a drag with one recorded action for the value where the slider came to rest.
void CDlgXFDotLine::OnSliderReleased(QSlider* slider, QLineEdit* edit, const char* key) {
    if (m_nFilling) return;
    ++m_nFilling;
    edit->setText(QString::number(slider->value()));
    --m_nFilling;
    RecordString(key, QStringToAnsi(edit->text()));
    WriteWOEUTProps();
}

// Typed values are parsed and clamped to low..high. The edit, the slider and the record are then
// brought to the same number, and the note tells when the typed text was changed.
void CDlgXFDotLine::OnEditChanged(QLineEdit* edit, QSlider* slider, const char* key, int low,
                                  int high) {
    if (m_nFilling) return;
    const std::string text = QStringToAnsi(edit->text());
    // An empty field or a lone sign: the user is about to type a number.
    if (text.empty() || text == "-" || text == "+") return;
    // The note is chosen by which slider this edit drives.
    const char* note = slider == m_pSizeSlider ? kDotSizeNote : kSpaceNote;
    int value = 0;
    bool clamped = false;
    ++m_nFilling;
    // For example "12a" fails: the field reverts to the record's text and the note is shown, with
    // nothing recorded.
    if (!ParseTypedInt(text, low, high, value, clamped)) {
        // No number: the field goes back to the value in force.
        edit->setText(Q(RecordText(key)));
        --m_nFilling;
        SetClampNote(note);
        return;
    }
    // Example: "40" becomes "25" in the field. The slider is moved under the guard, so
    // OnSliderValue does not record it again.
    if (clamped) edit->setText(QString::number(value));
    slider->setValue(value);
    --m_nFilling;
    SetClampNote(clamped ? note : "");
    // The parsed value is recorded, not the raw text, so "+5" is stored as "5".
    RecordString(key, std::to_string(value));
    WriteWOEUTProps();
}

// Both buttons are set from one value, so only one stays checked whichever was clicked, even after
// a second click on the button already checked.
void CDlgXFDotLine::OnSwitch(BOOL solid) {
    if (m_nFilling) return;
    m_pSolid->SetCheck(solid ? 1 : 0);
    m_pDotted->SetCheck(solid ? 0 : 1);
    RecordString(szUTP_CSWITCH, solid ? "1" : "0");
    WriteWOEUTProps();
}

// Copies all three controls into the record, not just the one that changed, so the record matches
// what the recorded action applied.
void CDlgXFDotLine::WriteWOEUTProps() {
    PutRecord(szUTP_DTSIZE, QStringToAnsi(m_pSizeEdit->text()));
    PutRecord(szUTP_DTSPACE, QStringToAnsi(m_pSpaceEdit->text()));
    PutRecord(szUTP_CSWITCH, m_pSolid->GetCheck() ? "1" : "0");
}

// ---- Text/menu ----------------------------------------------------------------

CDlgXFText::CDlgXFText(QWidget* parent) : CDlgXFPanel(1006, parent) {
    // Read once at construction, so the size and width lists keep the language they were built in.
    // UpdateXFEnables and OnChanged read it again for Bold0's visibility and the index mapping.
    const BOOL korean = IsKoreanUI();
    m_pSizeLabel = Place(new QLabel(this), 1048, 8, 6, 60, 18);
    m_pSize = Place(new QComboBox(this), 1002, 70, 4, 130, 22);
    m_pWidthLabel = Place(new QLabel(this), 1049, 8, 32, 60, 18);
    m_pWidth = Place(new QComboBox(this), 1003, 70, 30, 130, 22);
    m_pBold0 = Place(new QCheckBox("Bold", this), 1004, 206, 4, 60, 20);
    m_pBold1 = Place(new QCheckBox("Bold", this), 1005, 206, 30, 60, 20);
    m_pReverse = Place(new QCheckBox("Reverse", this), 1006, 270, 4, 80, 20);
    m_pUnderline = Place(new QCheckBox("Underline", this), 1007, 270, 30, 80, 20);
    m_pContentLabel = Place(new QLabel(this), 1047, 356, 6, 50, 18);
    // The text and menu edits share one place; UpdateXFEnables shows at most one of them per face.
    m_pTextEdit = Place(new CDsgScriptEdit(CDsgScriptEdit::KIND_TEXT, m_nFilling, this), 1009, 410,
                        4, 200, 72);
    m_pTitleEdit = Place(new CDsgScriptEdit(CDsgScriptEdit::KIND_MENU, m_nFilling, this), 1010, 410,
                         4, 200, 22);
    m_pStyleLabel = Place(new QLabel("Style", this), 1050, 410, 32, 40, 18);
    m_pStyle = Place(new QComboBox(this), 1077, 450, 30, 120, 22);
    m_pOrder = Place(new QLabel(this), 1041, 8, 58, 100, 18);
    m_pExchange = Place(new CFxButton(this), 1040, 110, 56, 150, 22);
    m_pExchange->setText("Exchange Menu Index");

    // One entry per LCD font; outside a Korean interface the sizes that
    // repeat are listed once.
    std::set<std::string> listed;
    // Entries read "WxH", or "WxH,face" in a Korean interface. Dropping repeated sizes makes list
    // positions differ from font indexes, which PositionToKrnIndex and KrnIndexToPosition
    // translate between.
    for (int i = 0; i < nDSG_LCDFONT_COUNT; ++i) {
        std::string entry =
            std::to_string(GetLCDFontWidth(i)) + "x" + std::to_string(GetLCDFontHeight(i));
        if (korean) {
            entry += "," + GetLCDFontFace(i);
        } else if (!listed.insert(entry).second) {
            continue;
        }
        m_pSize->addItem(Q(entry));
    }
    if (korean) {
        // The Korean names of the two width choices that the else branch lists in English.
        m_pWidth->addItem(Q(A("고정폭")));
        m_pWidth->addItem(Q(A("가변폭")));
        m_pSizeLabel->setText("Korean");
        m_pWidthLabel->setText("Eng/Num");
    } else {
        m_pWidth->addItem("Fixed Width");
        m_pWidth->addItem("Variable Width");
        m_pSizeLabel->setText("Size");
        m_pWidthLabel->setText("Width");
    }
    // The first bold box is for the Korean font, so it shows only in a Korean interface; the
    // second is always shown.
    m_pBold0->setVisible(korean);
    m_pSize->setCurrentIndex(0);
    m_pWidth->setCurrentIndex(0);
    m_pStyle->addItem("No Border");
    m_pStyle->addItem("Box");
    m_pStyle->addItem("Shadowed Box");

    // QComboBox::activated fires only on a user's choice, not on setCurrentIndex, so fills do not
    // reach OnChanged through these.
    for (QComboBox* combo : {m_pSize, m_pWidth, m_pStyle})
        connect(combo, &QComboBox::activated, this, [this](int) { OnChanged(); });
    for (QCheckBox* check : {m_pBold0, m_pBold1, m_pReverse, m_pUnderline})
        connect(check, &QCheckBox::clicked, this, [this] { OnChanged(); });
    connect(m_pExchange, &QAbstractButton::clicked, this, [this] { OnExchange(); });

    // Keys reach the panel's controls only after the panel looked at them.
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
    // Timer 1 is one-shot: it stops itself and repaints both script edits one tick after a focus
    // change.
    SetTimerHandler(this, [this](UINT_PTR id) {
        if (id != 1) return;
        KillTimer(this, 1);
        m_pTextEdit->viewport()->repaint();
        m_pTitleEdit->viewport()->repaint();
    });
}

// Example outside a Korean interface: position 2 maps to font index 6; in a Korean interface
// position and index are the same.
int CDlgXFText::PositionToKrnIndex(int position, BOOL korean) {
    if (korean) return position;
    switch (position) {
        case 1:
            return 2;
        case 2:
            return 6;
        case 3:
            return 8;
        default:
            return position;
    }
}

// The inverse of PositionToKrnIndex: indexes 0-1 give 0, 2-5 give 1, 6-7 give 2, 8 gives 3 and 9
// and up pass through unchanged, so an unlisted font shows as the listed one before it.
int CDlgXFText::KrnIndexToPosition(int index, BOOL korean) {
    if (korean) return index;
    if (index < 2) return 0;
    if (index < 6) return 1;
    if (index < 8) return 2;
    if (index < 9) return 3;
    return index;
}

// Returning true swallows the event.
bool CDlgXFText::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        // The repaint is deferred to timer 1, which fires after 1 ms, rather than done inside the
        // focus event.
        if (watched == m_pTextEdit || watched == m_pTitleEdit) SetTimer(this, 1, 1);
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const int code = key->key();
    // The script edits keep their own editing keys (Ctrl+A, Ctrl+Z, Ctrl+V).
    const bool script = watched == m_pTextEdit || watched == m_pTitleEdit;
    if (script && (key->modifiers() & Qt::ControlModifier) &&
        IsOwnEditingKey(static_cast<QWidget*>(watched), *key))
        return false;
    // Escape, Tab, Backtab and every other Ctrl combination are swallowed anywhere in the panel,
    // so focus never leaves by Tab and Escape never closes it.
    if (code == Qt::Key_Escape || code == Qt::Key_Tab || code == Qt::Key_Backtab ||
        (key->modifiers() & Qt::ControlModifier))
        return true;
    // Enter reaches the script edits and is swallowed on every other control.
    if (code == Qt::Key_Return || code == Qt::Key_Enter)
        return watched != m_pTextEdit && watched != m_pTitleEdit;
    // Keys typed on the panel itself, or on widgets outside it, pass through. Keys on its controls
    // go first to the page, and reach the control only if the page does not take them.
    if (watched == this || !isAncestorOf(static_cast<QWidget*>(watched))) return false;
    CDsgDSPFrame* page = GetDsgDSPFrame();
    return page && page->OnKeyEvents(key);
}

// Both edits get the same script, since only the one that fits the face is shown.
void CDlgXFText::FillXF() {
    ++m_nFilling;
    const std::string script = RecordText(szUTP_LSCRIPT);
    m_pTextEdit->SetScriptText(script);
    m_pTitleEdit->SetScriptText(script);
    const int bstate = RecordInt(szUTP_BSTATE);
    // Bit 0 of the bold state drives Bold0 and bit 1 drives Bold1.
    m_pBold0->setChecked(bstate & 1);
    m_pBold1->setChecked(bstate & 2);
    m_pReverse->setChecked(RecordInt(szUTP_IS_INVERSED) != 0);
    m_pUnderline->setChecked(RecordInt(szUTP_IS_UNDERLINED) != 0);
    m_pSize->setCurrentIndex(KrnIndexToPosition(RecordInt(szUTP_KRNFINDEX), IsKoreanUI()));
    m_pWidth->setCurrentIndex(RecordInt(szUTP_ALNFINDEX));
    m_pStyle->setCurrentIndex(RecordInt(szUTP_WONSTYLE));
    --m_nFilling;
}

// Clears an edit under the guard, so the clearing is not taken as a user change.
void CDlgXFText::EmptyScriptEdit(CDsgScriptEdit& edit) {
    ++m_nFilling;
    edit.SetScriptText("");
    --m_nFilling;
}

// Face 2 shows the text edit and face 3 the menu title and style; any other face hides both edits.
void CDlgXFText::UpdateXFEnables(int face) {
    const BOOL korean = IsKoreanUI();
    m_pContentLabel->setText(face == 3 ? "Title" : "Content");
    m_pTextEdit->setVisible(face == 2);
    m_pTitleEdit->setVisible(face == 3);
    m_pStyleLabel->setVisible(face == 3);
    m_pStyle->setVisible(face == 3);
    m_pBold0->setVisible(korean);

    const CDsgDSPFrame* page = GetDsgDSPFrame();
    // Exchange needs exactly two chosen objects, both menus.
    bool twoMenus =
        page && page->GetWOCHCount() == 2 && page->IsWOKindOnlyWOChosen(nDSG_WOKIND__WOMENU);
    std::string orders;
    if (twoMenus) {
        std::set<int> ids;
        page->GetAllWOCHIds(ids);
        for (int id : ids) {
            const CDsgWObj* obj = page->GetWObjById(id);
            // A chosen id with no object disables the exchange.
            if (!obj) {
                twoMenus = false;
                break;
            }
            const CDsgUTProps& props = *obj;
            if (!orders.empty()) orders += " & ";
            // The label reads "a & b", with the orders taken in ascending id order.
            orders += props.GetString(szUTP_WONORDER);
        }
    }
    m_pExchange->setEnabled(twoMenus);
    m_pOrder->setEnabled(twoMenus);
    m_pOrder->setText(twoMenus ? Q(orders) : QString());
}

// sender() tells which control changed, and one amending is made for it. A sender that is not
// listed records nothing.
void CDlgXFText::OnChanged() {
    if (m_nFilling) return;
    QObject* from = sender();
    const BOOL korean = IsKoreanUI();
    CDsgWOAmending amending;
    if (from == m_pUnderline) {
        amending.SetStringAmending(szUTP_IS_UNDERLINED, m_pUnderline->isChecked() ? "1" : "0");
    } else if (from == m_pReverse) {
        amending.SetStringAmending(szUTP_IS_INVERSED, m_pReverse->isChecked() ? "1" : "0");
    } else if (from == m_pBold0) {
        // A bit amending changes only its bit of the bold state, leaving the others as they are on
        // each object.
        amending.SetBitAmending(szUTP_BSTATE, 0, m_pBold0->isChecked());
    } else if (from == m_pBold1) {
        amending.SetBitAmending(szUTP_BSTATE, 1, m_pBold1->isChecked());
    } else if (from == m_pSize) {
        amending.SetStringAmending(
            szUTP_KRNFINDEX, std::to_string(PositionToKrnIndex(m_pSize->currentIndex(), korean)));
    } else if (from == m_pWidth) {
        amending.SetStringAmending(szUTP_ALNFINDEX, std::to_string(m_pWidth->currentIndex()));
    } else if (from == m_pStyle) {
        amending.SetStringAmending(szUTP_WONSTYLE, std::to_string(m_pStyle->currentIndex()));
    } else {
        return;
    }
    RecordAmending(amending);
    WriteWOEUTProps();
}

// Bits of the bold state above bit 1 are kept from the record. Example: record 6, Bold0 checked
// and Bold1 unchecked gives 6 & ~3 = 4, then 4 | 1 = 5.
void CDlgXFText::WriteWOEUTProps() {
    PutRecord(szUTP_IS_UNDERLINED, m_pUnderline->isChecked() ? "1" : "0");
    PutRecord(szUTP_IS_INVERSED, m_pReverse->isChecked() ? "1" : "0");
    int bstate = RecordInt(szUTP_BSTATE) & ~3;
    if (m_pBold0->isChecked()) bstate |= 1;
    if (m_pBold1->isChecked()) bstate |= 2;
    PutRecord(szUTP_BSTATE, std::to_string(bstate));
    PutRecord(szUTP_KRNFINDEX,
              std::to_string(PositionToKrnIndex(m_pSize->currentIndex(), IsKoreanUI())));
    PutRecord(szUTP_ALNFINDEX, std::to_string(m_pWidth->currentIndex()));
    PutRecord(szUTP_WONSTYLE, std::to_string(m_pStyle->currentIndex()));
}

// Swaps the menu orders of the two chosen menus, passing the lower id first.
void CDlgXFText::OnExchange() {
    CDsgDSPFrame* page = GetDsgDSPFrame();
    if (!page || page->GetWOCHCount() != 2) return;
    std::set<int> ids;
    page->GetAllWOCHIds(ids);
    if (ids.size() != 2) return;
    // The page tells the main frame of the step as of any other edit.
    if (!page->WONOExchange(*ids.begin(), *ids.rbegin(), 1)) return;
    // Refreshes the order label and the exchange buttons for the menu face after the swap.
    UpdateXFEnables(3);
}

// ---- PC-font text -------------------------------------------------------------

namespace {
// Shown when a typed font size is refused or clamped.
constexpr const char* kPtSizeNote = "Font size is 1 to 400.";
}

CDlgXFPCText::CDlgXFPCText(QWidget* parent) : CDlgXFPanel(107, parent) {
    m_pEdit = Place(new CDsgScriptEdit(CDsgScriptEdit::KIND_PCTEXT, m_nFilling, this), 1010, 8, 4,
                    200, 72);
    Place(new QLabel("Thickness", this), 0, 214, 6, 60, 18);
    m_pThickness = Place(new QComboBox(this), 1011, 276, 4, 80, 22);
    Place(new QLabel("Face", this), 0, 214, 32, 60, 18);
    m_pFace = Place(new QComboBox(this), 1015, 276, 30, 140, 22);
    m_pFace->setEditable(true);
    Place(new QLabel("Size", this), 0, 214, 58, 60, 18);
    m_pSize = Place(new QComboBox(this), 1016, 276, 56, 80, 22);
    m_pSize->setEditable(true);
    m_pSize->setCompleter(nullptr);  // a typed size is taken as typed
    const struct {
        int id;
        const char* text;
        const char* key;
    } checks[] = {
        {1012, "Italic", szUTP_PTITALIC},           {1013, "Underline", szUTP_PTUNDERLINED},
        {1014, "Strike Out", szUTP_PTSTRUCKOUT},    {1019, "Anti-alias", szUTP_PTANTIALIAS},
        {1021, "Transparent", szUTP_PTTRANSPARENT}, {1022, "Word Break", szUTP_PTWORDBREAK},
        {1023, "Horiz-Center", szUTP_PTHCENTER}};
    // The checkboxes fill columns of four; n = 5 sits at x 524 and y 22.
    int n = 0;
    for (const auto& c : checks) {
        auto* box =
            Place(new QCheckBox(c.text, this), c.id, 424 + (n / 4) * 100, 4 + (n % 4) * 18, 98, 18);
        // m_checks keeps id, key and box together for GetCheck, FillXF and WriteWOEUTProps.
        m_checks.push_back({c.id, c.key, box});
        const char* key = c.key;
        connect(box, &QCheckBox::clicked, this, [this, box, key] { OnCheck(box, key); });
        ++n;
    }
    m_pColor = Place(new CFxButton(this), 1020, 626, 4, 130, 22);
    m_pColor->setText("Background Color ..");
    m_pSample = Place(new QLabel(this), 1009, 626, 30, 130, 22);
    m_pSample->setAutoFillBackground(true);

    // List picks come through activated; typing in the editable face and size fields comes through
    // editTextChanged.
    connect(m_pThickness, &QComboBox::activated, this,
            [this](int) { OnCombo(m_pThickness, szUTP_PTTHICKNESS, m_pThickness->currentText()); });
    connect(m_pFace, &QComboBox::activated, this,
            [this](int) { OnCombo(m_pFace, szUTP_PTFACE, m_pFace->currentText()); });
    connect(m_pSize, &QComboBox::activated, this,
            [this](int) { OnCombo(m_pSize, szUTP_PTSIZE, m_pSize->currentText()); });
    connect(m_pFace, &QComboBox::editTextChanged, this,
            [this](const QString& text) { OnCombo(m_pFace, szUTP_PTFACE, text); });
    connect(m_pSize, &QComboBox::editTextChanged, this,
            [this](const QString& text) { OnCombo(m_pSize, szUTP_PTSIZE, text); });
    connect(m_pColor, &QAbstractButton::clicked, this, [this] { OnColor(); });
}

// A linear search over m_checks; an unknown id gives null.
QCheckBox* CDlgXFPCText::GetCheck(int id) const {
    for (const Check& c : m_checks)
        if (c.id == id) return c.box;
    return nullptr;
}

// The lists are filled on the first fill only, so the font faces are listed once per panel.
void CDlgXFPCText::FillXF() {
    ++m_nFilling;
    // The lists are made once, when first needed.
    if (m_pThickness->count() == 0)
        for (const char* item : {"Thin", "Normal", "Bold"}) m_pThickness->addItem(item);
    if (m_pSize->count() == 0)
        for (const char* item : {"16", "24", "30", "48", "60", "80", "100", "140", "180"})
            m_pSize->addItem(item);
    if (m_pFace->count() == 0) {
        std::vector<std::string> faces;
        EnumDisplayFontFaces(faces);
        for (const std::string& face : faces) m_pFace->addItem(Q(face));
    }
    m_pEdit->SetScriptText(RecordText(szUTP_LSCRIPT));
    // The thickness list is not editable, so record text that matches no item leaves the current
    // choice as it was.
    m_pThickness->setCurrentText(Q(RecordText(szUTP_PTTHICKNESS)));
    m_pFace->setEditText(Q(RecordText(szUTP_PTFACE)));
    m_pSize->setEditText(Q(RecordText(szUTP_PTSIZE)));
    for (const Check& c : m_checks) c.box->setChecked(RecordInt(c.key) != 0);
    // The colour is masked to 24 bits, and defaults to white when there is no page or no key.
    m_crBk = static_cast<COLORREF>(RecordInt(szUTP_PTBKCOLOR, 0xFFFFFF)) & 0xFFFFFF;
    // Text and background get the same colour, so the number is drawn but cannot be seen.
    m_pSample->setText(QString::number(m_crBk));
    QPalette palette = m_pSample->palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(ToQRgb(m_crBk)));
    palette.setColor(QPalette::WindowText, QColor::fromRgb(ToQRgb(m_crBk)));
    m_pSample->setPalette(palette);
    --m_nFilling;
}

// Face text is recorded as typed; only the size is parsed, within 1..400. For example, "500"
// becomes "400" with the note shown.
void CDlgXFPCText::OnCombo(QComboBox* combo, const char* key, const QString& text) {
    if (m_nFilling) return;
    std::string value = QStringToAnsi(text);
    // An empty field or a lone sign: the user is about to type.
    if (value.empty() || value == "-" || value == "+") return;
    if (combo == m_pSize) {
        int size = 0;
        bool clamped = false;
        // Unparsable text such as "1x" reverts to the record's size, with the note shown and
        // nothing recorded.
        if (!ParseTypedInt(value, 1, 400, size, clamped)) {
            ++m_nFilling;
            combo->setEditText(Q(RecordText(key)));
            --m_nFilling;
            SetClampNote(kPtSizeNote);
            return;
        }
        if (clamped) {
            ++m_nFilling;
            combo->setEditText(QString::number(size));
            --m_nFilling;
        }
        SetClampNote(clamped ? kPtSizeNote : "");
        value = std::to_string(size);
    }
    RecordString(key, value);
    WriteWOEUTProps();
}

// One action per click, recording "1" or "0" under the box's own key.
void CDlgXFPCText::OnCheck(QCheckBox* check, const char* key) {
    if (m_nFilling) return;
    RecordString(key, check->isChecked() ? "1" : "0");
    WriteWOEUTProps();
}

// A cancelled dialog records nothing. After recording, FillXF refills every control, which
// repaints the sample in the new colour.
void CDlgXFPCText::OnColor() {
    const std::optional<COLORREF> colour = Ui().ChooseColor(m_crBk, this);
    if (!colour) return;
    m_crBk = *colour & 0xFFFFFF;
    RecordString(szUTP_PTBKCOLOR, std::to_string(m_crBk));
    WriteWOEUTProps();
    FillXF();
}

// Face, size and thickness are written as the controls show them, including a face typed by hand.
void CDlgXFPCText::WriteWOEUTProps() {
    PutRecord(szUTP_PTFACE, QStringToAnsi(m_pFace->currentText()));
    PutRecord(szUTP_PTSIZE, QStringToAnsi(m_pSize->currentText()));
    PutRecord(szUTP_PTTHICKNESS, QStringToAnsi(m_pThickness->currentText()));
    for (const Check& c : m_checks) PutRecord(c.key, c.box->isChecked() ? "1" : "0");
    PutRecord(szUTP_PTBKCOLOR, std::to_string(m_crBk));
}

// ---- Clip ---------------------------------------------------------------------

CDlgXFClip::CDlgXFClip(QWidget* parent) : CDlgXFPanel(109, parent) {
    // The clip panel only lays out two lists and a Reload button; nothing is connected here.
    Place(new QComboBox(this), 1000, 8, 4, 160, 22);
    Place(new QComboBox(this), 1001, 8, 30, 160, 22);
    Place(new CFxButton(this), 1002, 176, 4, 80, 22)->setText("Reload");
}

// ---- Image ----------------------------------------------------------------------

CSize FitXFImageSize(const CSize& picture, const CSize& lcd) {
    // A picture that already fits is kept at its own size and never enlarged.
    if (picture.cx <= lcd.cx && picture.cy <= lcd.cy) return picture;
    // Otherwise FitSizeInto scales the picture into the LCD size.
    CSize fitted = FitSizeInto(picture.cx, picture.cy, lcd.cx, lcd.cy, TRUE);
    // A very thin picture would truncate to nothing, which no resampling
    // can make.
    fitted.cx = std::max<LONG>(fitted.cx, 1);
    fitted.cy = std::max<LONG>(fitted.cy, 1);
    return fitted;
}

CRect FitXFImageRect(const CRect& rect, const CSize& picture) {
    // Returns the rectangle normalized, with its left-top corner kept and one side shortened to
    // the picture's proportions.
    CRect fitted = rect;
    fitted.NormalizeRect();
    // A picture with no area leaves the rectangle as it is.
    if (picture.cx <= 0 || picture.cy <= 0) return fitted;
    // 64-bit sizes keep the cross products below from overflowing LONG.
    const std::int64_t rw = std::int64_t{fitted.right} - fitted.left;
    const std::int64_t rh = std::int64_t{fitted.bottom} - fitted.top;
    const std::int64_t pw = picture.cx, ph = picture.cy;
    // ph / pw > rh / rw, cross-multiplied: both widths are not negative.
    if (ph * rw > rh * pw)
        fitted.right = static_cast<LONG>(fitted.left + pw * rh / ph);
    else
        fitted.bottom = static_cast<LONG>(fitted.top + ph * rw / pw);
    return fitted;
}

// The loader gets a callback that picks the target size from the picture's own size. picture is
// changed only on success, and only when the result has bytes and a positive size.
bool PrepareXFImagePicture(const std::string& path, const CSize& lcd, XFImagePicture& picture) {
    CDsgWOPictureRenderer* renderer = GetDsgWOPictureRenderer();
    if (renderer == nullptr) return false;
    std::vector<BYTE> bmp;
    CSize size;
    if (!renderer->LoadWOPictureFile(
            path, [&lcd](const CSize& own) { return FitXFImageSize(own, lcd); }, bmp, size) ||
        bmp.empty() || size.cx <= 0 || size.cy <= 0)
        return false;
    picture.bmp = std::move(bmp);
    picture.size = size;
    return true;
}

CDlgXFImage::CDlgXFImage(QWidget* parent) : CDlgXFPanel(111, parent) {
    m_pLoad = Place(new CFxButton(this), 1007, 8, 8, 80, 24);
    m_pLoad->setText("Load");
    // A push button with its edges, not a flat tool button that shows them
    // only under the pointer.
    m_pLoad->SetFlat(false);
    m_pRatio = Place(new QCheckBox("Keep X-Y Ratio", this), 1008, 8, 40, 140, 20);
    connect(m_pLoad, &QAbstractButton::clicked, this, [this] { OnLoad(); });
    connect(m_pRatio, &QCheckBox::clicked, this, [this] { OnRatio(); });
}

// Only the ratio box comes from the record; the picture itself is not shown.
void CDlgXFImage::FillXF() {
    ++m_nFilling;
    m_pRatio->setChecked(RecordInt(szUTP_KEEP_XYRATIO) != 0);
    --m_nFilling;
}

// Loading needs exactly one chosen object.
void CDlgXFImage::UpdateXFEnables(int /*face*/) {
    const CDsgDSPFrame* page = GetDsgDSPFrame();
    m_pLoad->setEnabled(page && page->GetWOCHCount() == 1);
}

// Records the change as an action and writes the record directly, with no WriteWOEUTProps in this
// panel.
void CDlgXFImage::OnRatio() {
    if (m_nFilling) return;
    const std::string value = m_pRatio->isChecked() ? "1" : "0";
    RecordString(szUTP_KEEP_XYRATIO, value);
    PutRecord(szUTP_KEEP_XYRATIO, value);
}

// The chosen object's id is taken before the file dialog, so the picture goes to the object that
// was chosen when Load was clicked.
void CDlgXFImage::OnLoad() {
    CDsgDSPFrame* page = GetDsgDSPFrame();
    if (!page || page->GetWOCHCount() != 1) return;
    const int id = page->GetCWOCHId();

    FileDialogRequest request;
    request.title = "Select an Image File";
    request.filter = MakeBrowseFilter("Image Files", "bmp/jpg/gif/png/ico/tif/pcx");
    request.parent = this;
    const std::optional<std::string> chosen = Ui().ChooseFile(request);
    // A cancelled dialog, an empty path or a file that does not exist returns quietly, with no
    // message.
    if (!chosen || chosen->empty() || !IsPathExisting(*chosen)) return;
    const std::string& path = *chosen;

    const CSize lcd = CDsgGOption::GetLMSize();
    XFImagePicture picture;
    // The byte count must fit an int, because CRevolver::Append takes an int length.
    if (!PrepareXFImagePicture(path, lcd, picture) ||
        picture.bmp.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        ::MessageBox("Cannot load image from " + path, "Loading Failed", MB_OK, this);
        return;
    }

    CRevolver bytes;
    if (!bytes.Append(picture.bmp.data(), static_cast<int>(picture.bmp.size()))) {
        ::MessageBox("Cannot load image from " + path, "Loading Failed", MB_OK, this);
        return;
    }
    CDsgWOAmending amending;
    amending.SetRevolverAmending(szUTP_OBWBMP, bytes);
    // If the action index does not move, the amending made no step, so no resize step follows
    // either.
    const int before = page->GetCurrentEAIndex();
    RecordAmending(amending);

    // The object takes the picture's proportions, as an undo step of its own.
    const CDsgWObj* obj = page->GetWObjById(id);
    if (!obj || page->GetCurrentEAIndex() == before) return;
    // The object's rectangle is shrunk to the picture's proportions and applied as a separate move
    // action, so undo can revert the resize apart from the picture.
    const CRect rect = FitXFImageRect(obj->GetNTProps().GetLMHugeRect(), picture.size);
    page->AddWOCHObjsDRMoveEAction(rect.left, rect.top, rect.right, rect.bottom, FALSE, TRUE);
}

/*
 * Maps Qt widgets onto the control classes, button styles, check states and edit text limits of a
 * Win32-style dialog API. A button's declared style is kept in a dynamic property, and otherwise
 * inferred from its Qt class. The edit limit combines two checks. Qt's own max length counts
 * characters. A validator parented to the line edit counts bytes of the ANSI code page.
 * SetEditTextLimit creates, updates or removes that validator, and ByteLimitOf finds it again
 * among the edit's children.
 */
#include "platform/controls.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTextEdit>
#include <QValidator>
#include <algorithm>

#include "platform/textcodec.h"

namespace {

// The dynamic property that holds a style given to SetButtonStyle; when it is set, GetButtonStyle
// returns it instead of inferring one.
const char kButtonStyleProperty[] = "dravik_buttonstyle";

// Holds a line edit to a number of bytes of the ANSI code page. A change that
// adds text beyond the limit loses the characters it put in last, before the
// cursor, until it fits: a keystroke beyond the limit is refused and a paste
// is cut to what fits. Every change of the edit's text passes here, so the
// text seen last is the one before the change. A change that adds nothing
// always passes, also on a text that was longer before the limit was set.
class EditByteLimit : public QValidator {
public:
    // Parented to the edit, so it is destroyed with it; the text seen last starts as the edit's
    // current text, which may already be longer than the limit.
    EditByteLimit(QLineEdit* edit, int maxBytes)
        : QValidator(edit), m_nMaxBytes(maxBytes), m_last(edit->text()) {}
    int MaxBytes() const { return m_nMaxBytes; }
    void SetMaxBytes(int maxBytes) { m_nMaxBytes = maxBytes; }

    // Example: limit 4, last text "ab", pasting two Korean characters at the end gives six bytes,
    // two added, pos 4. One pass removes the last character (two bytes), leaving "ab" plus one
    // character, four bytes, so it is accepted.
    State validate(QString& input, int& pos) const override {
        const qsizetype lastBytes = Bytes(m_last);
        const qsizetype allowed = std::max<qsizetype>(m_nMaxBytes, lastBytes);
        qsizetype bytes = Bytes(input);
        qsizetype added = input.size() - m_last.size();
        while (bytes > allowed && added > 0 && pos > 0) {
            // A surrogate pair is removed as one character, so half a character never stays in the
            // text.
            const int count =
                pos > 1 && input[pos - 1].isLowSurrogate() && input[pos - 2].isHighSurrogate() ? 2
                                                                                               : 1;
            bytes -= Bytes(input.mid(pos - count, count));
            input.remove(pos - count, count);
            pos -= count;
            added -= count;
        }
        // Reached when nothing added before the cursor can be removed, e.g. a selection replaced
        // by as many characters taking more bytes; the change is refused and the last text stays.
        if (bytes > allowed) return Invalid;
        // Remembered only for accepted changes; mutable because QValidator::validate is const.
        m_last = input;
        return Acceptable;
    }

private:
    static qsizetype Bytes(const QString& text) {
        return static_cast<qsizetype>(QStringToAnsi(text).size());
    }

    int m_nMaxBytes;
    mutable QString m_last;
};

// Returns the first such child only; the validator is found this way even when another validator
// has since been set on the edit.
EditByteLimit* ByteLimitOf(const QLineEdit* edit) {
    if (!edit) return nullptr;
    for (QObject* child : edit->children())
        if (auto* limit = dynamic_cast<EditByteLimit*>(child)) return limit;
    return nullptr;
}

}  // namespace

// Specific checks come before general ones: check boxes and radio buttons are QAbstractButtons and
// so fall under "button".
std::string GetControlClassName(const QWidget* widget) {
    if (!widget) return {};
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
        qobject_cast<const QPlainTextEdit*>(widget))
        return "edit";
    if (qobject_cast<const QComboBox*>(widget)) return "combobox";
    if (qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QGroupBox*>(widget))
        return "button";
    if (qobject_cast<const QLabel*>(widget)) return "static";
    if (qobject_cast<const QListWidget*>(widget)) return "listbox";
    if (qobject_cast<const QSlider*>(widget)) return "msctls_trackbar32";
    if (qobject_cast<const QScrollBar*>(widget)) return "scrollbar";
    // Example: a QSpinBox gives "qspinbox".
    return QString::fromLatin1(widget->metaObject()->className()).toLower().toStdString();
}

int GetButtonStyle(const QWidget* widget) {
    if (!widget) return -1;
    const QVariant declared = widget->property(kButtonStyleProperty);
    if (declared.isValid()) return declared.toInt();
    // Tested before the generic QAbstractButton case, which a check box, radio button and push
    // button also match.
    if (auto* box = qobject_cast<const QCheckBox*>(widget))
        return box->isTristate() ? BS_AUTO3STATE : BS_AUTOCHECKBOX;
    if (qobject_cast<const QRadioButton*>(widget)) return BS_AUTORADIOBUTTON;
    if (auto* push = qobject_cast<const QPushButton*>(widget))
        return push->isDefault() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    // Remaining buttons, such as tool buttons, count as plain push buttons.
    if (qobject_cast<const QAbstractButton*>(widget)) return BS_PUSHBUTTON;
    if (qobject_cast<const QGroupBox*>(widget)) return BS_GROUPBOX;
    return -1;
}

void SetButtonStyle(QWidget* widget, int style) {
    if (widget) widget->setProperty(kButtonStyleProperty, style);
}

int GetButtonCheck(const QWidget* widget) {
    // A null widget fails every cast and reads BST_UNCHECKED.
    if (auto* box = qobject_cast<const QCheckBox*>(widget)) {
        switch (box->checkState()) {
            case Qt::Checked:
                return BST_CHECKED;
            case Qt::PartiallyChecked:
                return BST_INDETERMINATE;
            default:
                return BST_UNCHECKED;
        }
    }
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->isCheckable() && button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    return BST_UNCHECKED;
}

void SetButtonCheck(QWidget* widget, int state) {
    if (auto* box = qobject_cast<QCheckBox*>(widget)) {
        // BST_INDETERMINATE on a box that is not tristate, and any value other than BST_UNCHECKED,
        // checks it.
        if (state == BST_INDETERMINATE && box->isTristate())
            box->setCheckState(Qt::PartiallyChecked);
        else
            box->setCheckState(state == BST_UNCHECKED ? Qt::Unchecked : Qt::Checked);
        return;
    }
    // Buttons that are not checkable keep their state.
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        if (button->isCheckable()) button->setChecked(state != BST_UNCHECKED);
}

void SetEditTextLimit(QWidget* widget, int maxBytes) {
    constexpr int kNoLimit = 32767;
    auto* edit = qobject_cast<QLineEdit*>(widget);
    if (!edit) return;
    EditByteLimit* limit = ByteLimitOf(edit);
    if (maxBytes <= 0) {
        // The validator is detached only while it is still the edit's own; deleting a null limit
        // does nothing.
        if (limit && edit->validator() == limit) edit->setValidator(nullptr);
        delete limit;
        edit->setMaxLength(kNoLimit);
        return;
    }
    // Limits above 32767 are cut down to it, the same value that stands for no limit.
    maxBytes = std::min(maxBytes, kNoLimit);
    // A character takes at least a byte: Qt's own count never cuts first.
    edit->setMaxLength(maxBytes);
    // An existing validator is reused, so the text it saw last is kept.
    if (limit) {
        limit->SetMaxBytes(maxBytes);
    } else {
        limit = new EditByteLimit(edit, maxBytes);
        edit->setValidator(limit);
    }
}

/*
 * Provides Qt-backed UI services: message boxes driven by Win32-style type flags and returning ID
 * codes, file and colour pickers, and launching programs, documents and beeps, plus a fixed system
 * colour table. Ui() returns the services object set through SetUiServices or, when none is set,
 * one shared Qt instance, and the free MessageBox forwards to it. ExecDialog and ExecPopupMenu run
 * dialogs and popup menus modally unless a hook has been set, in which case the hook decides the
 * result. Strings cross between std::string and QString through AnsiToQString and QStringToAnsi.
 */
#include "platform/uiservices.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QProcess>
#include <QStringList>
#include <QUrl>

#include "platform/textcodec.h"
#include "platform/window.h"

UiServices::~UiServices() = default;

// Qt's shell-like splitting turns the parameter string into arguments, so quoted words stay
// together; the program runs detached and the result only says whether it started.
bool UiServices::StartProgram(const std::string& program, const std::string& parameters) {
    return QProcess::startDetached(AnsiToQString(program),
                                   QProcess::splitCommand(AnsiToQString(parameters)));
}

// The 25 entries are indexed by position, so index 5 gives white (window) and 13 gives the
// highlight blue; any index below 0 or above 24 gives black instead of reading past the table.
COLORREF GetSysColor(int index) {
    static const COLORREF table[] = {
        RGB(212, 208, 200),  // scroll bar
        RGB(58, 110, 165),   // desktop
        RGB(10, 36, 106),    // active caption
        RGB(128, 128, 128),  // inactive caption
        RGB(212, 208, 200),  // menu
        RGB(255, 255, 255),  // window
        RGB(0, 0, 0),        // window frame
        RGB(0, 0, 0),        // menu text
        RGB(0, 0, 0),        // window text
        RGB(255, 255, 255),  // caption text
        RGB(212, 208, 200),  // active border
        RGB(212, 208, 200),  // inactive border
        RGB(128, 128, 128),  // application workspace
        RGB(10, 36, 106),    // highlight
        RGB(255, 255, 255),  // highlight text
        RGB(212, 208, 200),  // button face
        RGB(128, 128, 128),  // button shadow
        RGB(128, 128, 128),  // grey text
        RGB(0, 0, 0),        // button text
        RGB(212, 208, 200),  // inactive caption text
        RGB(255, 255, 255),  // button highlight
        RGB(64, 64, 64),     // 3-D dark shadow
        RGB(212, 208, 200),  // 3-D light
        RGB(0, 0, 0),        // tooltip text
        RGB(255, 255, 225),  // tooltip background
    };
    if (index < 0 || index >= static_cast<int>(std::size(table))) return RGB(0, 0, 0);
    return table[index];
}

// Converts a "description|patterns|...||" filter into Qt's ";;"-joined form. For example "Text
// (*.txt)|*.txt;*.log|All (*.*)|*.*||" splits into six parts; i=0 gives "Text (*.txt *.log)", i=2
// gives "All (*)", and i=4 meets the empty part and stops, giving "Text (*.txt *.log);;All (*)". A
// trailing description with no pattern part is dropped by the i + 1 bound.
QString FilterToQt(const std::string& filter) {
    const QStringList parts = AnsiToQString(filter).split('|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) break;  // the closing "||"
        QString description = parts[i];
        // Qt reads the patterns from the last parentheses of the description.
        const qsizetype paren = description.lastIndexOf('(');
        // The description's own parenthesised list is cut so that the shown list comes only from
        // the pattern part.
        if (paren >= 0 && description.endsWith(')')) description.truncate(paren);
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(';', Qt::SkipEmptyParts))
            patterns << (p.trimmed() == "*.*" ? QStringLiteral("*") : p.trimmed());
        out << description.trimmed() + " (" + patterns.join(' ') + ")";
    }
    return out.join(";;");
}

namespace {

// Icons and type names of a file dialog's entries from their names and kinds
// alone. Qt's own provider asks the MIME database, which opens a file to look
// at its first bytes: a file that never answers (/proc/kmsg, a device) would
// hold the dialog, and with it the whole program, for good.
class NameOnlyIconProvider : public QFileIconProvider {
public:
    QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }
    // Roots get the drive icon and everything else just a folder or file icon, so no file is
    // opened to choose it.
    QIcon icon(const QFileInfo& info) const override {
        if (info.isRoot()) return icon(Drive);
        return icon(info.isDir() ? Folder : File);
    }
    QString type(const QFileInfo& info) const override {
        if (info.isRoot()) return QFileDialog::tr("Drive");
        if (info.isDir()) return QFileDialog::tr("Folder");
        const QMimeType mime =
            m_mimes.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
        // Falls back to the MIME type's name when it has no readable comment.
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }

private:
    QMimeDatabase m_mimes;
};

class QtUiServices : public UiServices {
public:
    // The icon and the buttons are picked from separate bit fields of type, and the Qt button that
    // was pressed is mapped back to its ID code through the same choices table.
    int MessageBox(const std::string& text, const std::string& caption, UINT type,
                   QWidget* parent) override {
        QMessageBox box(parent);
        box.setWindowTitle(AnsiToQString(caption));
        box.setText(AnsiToQString(text));
        switch (type & MB_ICONMASK) {
            case MB_ICONERROR:
                box.setIcon(QMessageBox::Critical);
                break;
            case MB_ICONQUESTION:
                box.setIcon(QMessageBox::Question);
                break;
            case MB_ICONWARNING:
                box.setIcon(QMessageBox::Warning);
                break;
            case MB_ICONINFORMATION:
                box.setIcon(QMessageBox::Information);
                break;
            default:
                break;
        }
        struct Choice {
            QMessageBox::StandardButton button;
            int answer;
        };
        std::vector<Choice> choices;
        switch (type & MB_TYPEMASK) {
            case MB_OKCANCEL:
                choices = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
                break;
            case MB_ABORTRETRYIGNORE:
                choices = {{QMessageBox::Abort, IDABORT},
                           {QMessageBox::Retry, IDRETRY},
                           {QMessageBox::Ignore, IDIGNORE}};
                break;
            case MB_YESNOCANCEL:
                choices = {{QMessageBox::Yes, IDYES},
                           {QMessageBox::No, IDNO},
                           {QMessageBox::Cancel, IDCANCEL}};
                break;
            case MB_YESNO:
                choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
                break;
            case MB_RETRYCANCEL:
                choices = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
                break;
            default:
                choices = {{QMessageBox::Ok, IDOK}};
                break;
        }
        QMessageBox::StandardButtons buttons;
        for (const Choice& c : choices) buttons |= c.button;
        box.setStandardButtons(buttons);
        // The first choice of each set becomes the default button, e.g. Yes for MB_YESNO.
        box.setDefaultButton(choices.front().button);
        const int pressed = box.exec();
        for (const Choice& c : choices)
            if (pressed == c.button) return c.answer;
        // If the result matches no listed button, a one-button box still reports its only answer;
        // any other box reports IDCANCEL.
        return choices.size() == 1 ? choices.front().answer : IDCANCEL;
    }

    std::optional<std::string> ChooseFile(const FileDialogRequest& request) override {
        // Made before the dialog, which uses it to its end, and given to it
        // before the dialog looks at any folder or file.
        NameOnlyIconProvider icons;
        QFileDialog dialog(request.parent, AnsiToQString(request.title), QString(),
                           FilterToQt(request.filter));
        dialog.setIconProvider(&icons);
        const QFileInfo initial(AnsiToQString(request.initialPath));
        // An empty path leaves the dialog's own starting folder; a folder opens in place; any
        // other path opens its parent folder and preselects the name, even if that file does not
        // exist.
        if (!request.initialPath.empty()) {
            if (initial.isDir()) {
                dialog.setDirectory(initial.absoluteFilePath());
            } else {
                dialog.setDirectory(initial.absolutePath());
                dialog.selectFile(initial.fileName());
            }
        }
        dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // Saving accepts names that do not exist yet, while opening accepts only existing files.
        dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (!request.defaultExt.empty()) dialog.setDefaultSuffix(AnsiToQString(request.defaultExt));
        // A cancelled dialog or an empty selection yields an empty optional; otherwise only the
        // first selected file is returned.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
        return QStringToAnsi(dialog.selectedFiles().front());
    }

    std::optional<COLORREF> ChooseColor(COLORREF initial, QWidget* parent) override {
        // Only the red, green and blue channels are carried over in either direction.
        const QColor start(GetRValue(initial), GetGValue(initial), GetBValue(initial));
        const QColor chosen = QColorDialog::getColor(start, parent);
        // getColor returns an invalid colour when the user cancels, and that becomes an empty
        // optional.
        if (!chosen.isValid()) return {};
        return RGB(chosen.red(), chosen.green(), chosen.blue());
    }

    bool OpenDocument(const std::string& pathOrUrl) override {
        const QString target = AnsiToQString(pathOrUrl);
        // A string containing "://" is taken as a URL with a scheme; anything else is treated as a
        // local path.
        const QUrl url = target.contains("://") ? QUrl(target) : QUrl::fromLocalFile(target);
        return QDesktopServices::openUrl(url);
    }

    // The sound name is ignored; every call just beeps.
    void PlaySound(const std::string&) override { QApplication::beep(); }
};

// Not owned here; while it is null, Ui() falls back to the Qt services.
UiServices* g_override = nullptr;
std::function<int(QDialog&)> g_dialogHook;
std::function<UINT(QMenu&, const QPoint&)> g_popupMenuHook;

}  // namespace

UiServices& QtUi() {
    // Built on the first call and shared by every later caller.
    static QtUiServices qtServices;
    return qtServices;
}

UiServices& Ui() { return g_override ? *g_override : QtUi(); }

void SetUiServices(UiServices* services) { g_override = services; }

int MessageBox(const std::string& text, const std::string& caption, UINT type, QWidget* parent) {
    return Ui().MessageBox(text, caption, type, parent);
}

// A set hook's return value is passed on unchanged; otherwise Rejected becomes IDCANCEL, while
// Accepted and any custom done() code pass through as they are.
int ExecDialog(QDialog& dialog) {
    if (g_dialogHook) return g_dialogHook(dialog);
    const int result = dialog.exec();
    return result == QDialog::Rejected ? IDCANCEL : result;
}

// Passing an empty function brings back the normal modal exec.
void SetDialogHook(std::function<int(QDialog&)> hook) { g_dialogHook = std::move(hook); }

UINT ExecPopupMenu(QMenu& menu, const QPoint& screenPos) {
    if (g_popupMenuHook) return g_popupMenuHook(menu, screenPos);
    // The action chosen from the menu is turned into a command ID by GetCommandId.
    return GetCommandId(menu.exec(screenPos));
}

// Like the dialog hook, an empty function restores normal menu execution.
void SetPopupMenuHook(std::function<UINT(QMenu&, const QPoint&)> hook) {
    g_popupMenuHook = std::move(hook);
}

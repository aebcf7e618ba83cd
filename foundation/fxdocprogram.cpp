// The parts of a single-document program.

#include "foundation/fxdocprogram.h"

#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <chrono>
#include <cstdio>
#include <thread>

#include "foundation/fxsharedvalues.h"
#include "foundation/fxtoolbar.h"
#include "foundation/fxutils.h"
#include "platform/heap.h"
#include "platform/textcodec.h"
#include "platform/uilog.h"
#include "platform/uiservices.h"
#include "platform/window.h"

namespace {

// Update of the tool bar's buttons while the program is idle.
constexpr UINT_PTR TIMER_IDLEUPDATE = 1;
constexpr UINT kIdleUpdatePeriod = 250;

// When the application object is gone, what is left of the teardown is the
// libraries' own, and nothing of the program's remains to be written. That
// teardown may wait for threads the libraries started: the network library
// waits for every host look-up it began, which a resolver whose name server
// does not answer holds for seconds. It gets this long; then the process
// ends with its result.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The checked builds tear down several times slower and look for leaks at the
// end, which must still run.
constexpr int kTeardownLimitMs = 5000;
#else
constexpr int kTeardownLimitMs = 30;
#endif
// While the program owns the clipboard, the window system's teardown hands
// its contents over to the desktop's clipboard keeper, so that what was
// copied outlives the program: that is given the time a slow resolver takes.
constexpr int kClipboardTeardownLimitMs = 5000;

// Every C stream is flushed first, because _exit skips that flush along with static destructors
// and exit handlers. The detached thread sleeps for the limit and then ends the process with the
// given result. If the normal teardown finishes sooner, the process ends that way and the thread
// ends with it.
void LimitTeardown(int result, int limitMs) {
    std::fflush(nullptr);
    std::thread([result, limitMs] {
        std::this_thread::sleep_for(std::chrono::milliseconds(limitMs));
        _exit(result);
    }).detach();
}

}  // namespace

// Fields are separated by newlines, and index counts them from zero. For example, "A\nB\nC" with
// index 1 starts after the first newline at 2, finds the next at 3, and gives "B". An index past
// the last field gives an empty string. A last field with no newline after it runs to the end,
// because substr clamps the too-large count.
std::string FxGetDocString(const char* docString, int index) {
    const std::string texts = docString;
    size_t start = 0;
    for (int i = 0; i < index; ++i) {
        start = texts.find('\n', start);
        if (start == std::string::npos) return std::string();
        ++start;
    }
    return texts.substr(start, texts.find('\n', start) - start);
}

// Field 3 is the description and field 4 the extension. For example, "Text files" and ".txt" give
// "Text files|*.txt|All files(*.*)|*.*||".
std::string FxGetDocFilter(const char* docString) {
    return FxGetDocString(docString, 3) + "|*" + FxGetDocString(docString, 4) +
           "|All files(*.*)|*.*||";
}

// ---- Document -------------------------------------------------------------------

CFxDocument::CFxDocument(const char* docString, std::string recentIni)
    : m_pDocString(docString), m_recent(std::move(recentIni)) {
    // The list is read at construction so that the recent-file menu built later by the frame can
    // show it.
    m_recent.Load();
}

CFxDocument::~CFxDocument() = default;

void CFxDocument::SetModifiedFlag(BOOL modified) {
    // Both values are reduced to true or false before comparing, so passing 2 when the flag is
    // already TRUE counts as no change and does not rewrite the title.
    const BOOL changed = (m_bModified != 0) != (modified != 0);
    m_bModified = modified ? TRUE : FALSE;
    if (changed && m_pDocWindows) m_pDocWindows->OnUpdateFrameTitle();
}

// Without a path, the title is document field 1, or "Untitled" when that field is empty. With a
// path, it is the part after the last slash, so "/home/u/a.txt" gives "a.txt".
std::string CFxDocument::GetTitle() const {
    if (m_strPathName.empty()) {
        const std::string name = GetDocText(1);
        return name.empty() ? "Untitled" : name;
    }
    const size_t slash = m_strPathName.find_last_of('/');
    return slash == std::string::npos ? m_strPathName : m_strPathName.substr(slash + 1);
}

void CFxDocument::SetPathName(const std::string& path) {
    m_strPathName = path;
    // An empty path only clears the name. Any other path joins the recent list, which is saved at
    // once.
    if (!path.empty()) {
        m_recent.Add(path);
        m_recent.Save();
    }
    if (m_pDocWindows) {
        m_pDocWindows->OnUpdateFrameTitle();
        m_pDocWindows->UpdateRecentFileMenu();
    }
}

BOOL CFxDocument::OnSaveDocument(const std::string& path) {
    // The path and the clean state change only after the write succeeded. On failure the document
    // stays modified, so later prompts to save still appear.
    if (!WriteDocument(path)) {
        MessageBox("Failed to save to disk.", "Error", MB_OK | MB_ICONERROR,
                   QApplication::activeWindow());
        return FALSE;
    }
    SetPathName(path);
    SetModifiedFlag(FALSE);
    return TRUE;
}

// The document string's filter and extension serve a program that asks
// nothing more of its Save As dialog.
void CFxDocument::GetSaveAsRequest(FileDialogRequest&) const {}

// The extension field is expected to start with a dot: ".txt" gives the default extension "txt".
// Without that field the request keeps its defaults and has no filter. The document window, when
// there is one, becomes the dialog's parent.
FileDialogRequest CFxDocument::MakeFileRequest(bool save) const {
    FileDialogRequest request;
    request.save = save;
    const std::string extension = GetDocText(4);
    if (!extension.empty()) {
        request.filter = FxGetDocFilter(m_pDocString);
        request.defaultExt = extension.substr(1);
    }
    request.parent = m_pDocWindows ? m_pDocWindows->GetDocWindow() : nullptr;
    return request;
}

void CFxDocument::OnFileNew() {
    // A cancelled prompt, or a save that failed, leaves the current document in place.
    if (SaveModified()) OnNewDocument();
}

void CFxDocument::OnFileOpen() {
    if (auto path = Ui().ChooseFile(MakeFileRequest(false))) OpenDocumentFile(*path);
}

BOOL CFxDocument::OpenDocumentFile(const std::string& path) {
    // The path is set only after a successful read, and setting it also puts the file at the
    // recent list.
    if (!SaveModified()) return FALSE;
    if (!OnOpenDocument(path)) return FALSE;
    SetPathName(path);
    return TRUE;
}

BOOL CFxDocument::OnFileSave() {
    // A document that was never saved has no path, so it goes through the Save As dialog instead.
    if (m_strPathName.empty()) return OnFileSaveAs();
    return OnSaveDocument(m_strPathName);
}

BOOL CFxDocument::OnFileSaveAs() {
    FileDialogRequest request = MakeFileRequest(true);
    // The hook runs before the initial path is chosen, so anything it sets there is overwritten. A
    // new document proposes its title plus the extension, such as "Untitled.txt".
    GetSaveAsRequest(request);
    if (!m_strPathName.empty())
        request.initialPath = m_strPathName;
    else
        request.initialPath =
            GetTitle() + (request.defaultExt.empty() ? "" : "." + request.defaultExt);
    const auto path = Ui().ChooseFile(request);
    if (!path) return FALSE;
    return OnSaveDocument(*path);
}

BOOL CFxDocument::SaveModified() {
    // TRUE means the caller may go on: nothing was changed, the user chose No, or Yes and the save
    // succeeded. Cancel, and any other answer, stop the caller.
    if (!m_bModified) return TRUE;
    switch (MessageBox("Save changes to " + GetTitle() + "?", GetDocText(0),
                       MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
        case IDYES:
            return OnFileSave();
        case IDNO:
            return TRUE;
        default:
            return FALSE;
    }
}

// ---- Main window ----------------------------------------------------------------

CFxDocFrame::CFxDocFrame(const char* docString, UINT saveId, std::function<std::string()> statePath)
    : m_pDocString(docString), m_state(std::move(statePath), kMinWidth, kMinHeight) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The command id travels in the low word of wParam, as menu commands do.
    SetMessageHandler(this, WM_COMMAND, [this](WPARAM wParam, LPARAM) {
        OnCommand(LOWORD(wParam));
        return 0;
    });
    SetTimerHandler(this, [this](UINT_PTR id) {
        if (id == TIMER_IDLEUPDATE) UpdateCommandUI();
    });
    SetCommand(ID_FILE_NEW, [this] {
        if (CFxDocument* doc = GetDocument()) doc->OnFileNew();
    });
    SetCommand(ID_FILE_OPEN, [this] {
        if (CFxDocument* doc = GetDocument()) doc->OnFileOpen();
    });
    // Save is offered only while there is a document with unsaved changes.
    SetCommand(
        saveId,
        [this] {
            if (CFxDocument* doc = GetDocument()) doc->OnFileSave();
        },
        [this] { return GetDocument() && GetDocument()->IsModified(); });
    SetCommand(ID_FILE_SAVE_AS, [this] {
        if (CFxDocument* doc = GetDocument()) doc->OnFileSaveAs();
    });
    // Exit goes through close(), so the save prompt in closeEvent applies to it too.
    SetCommand(ID_APP_EXIT, [this] { close(); });
}

CFxDocFrame::~CFxDocFrame() = default;

void CFxDocFrame::SetCommand(UINT id, std::function<void()> run, std::function<BOOL()> enabled) {
    // An earlier entry for the id is replaced whole, enable rule included. A missing rule means
    // the command is always enabled.
    m_commands[id] = Command{std::move(run), std::move(enabled)};
}

void CFxDocFrame::SetEnableRule(UINT id, std::function<BOOL()> enabled) {
    // For an id not yet known, operator[] creates an entry with no handler, which OnCommand then
    // refuses to run.
    m_commands[id].enabled = std::move(enabled);
}

// The entry is copied as it stands now, so a later SetCommand on id does not reach the alias.
void CFxDocFrame::AliasCommand(UINT alias, UINT id) { m_commands[alias] = m_commands[id]; }

void CFxDocFrame::CreateFrame(BOOL keepDefaultPlace, const std::vector<MenuPopup>& menu,
                              const std::vector<UINT>& buttons, int bitmapId,
                              int disabledBitmapId) {
    // The saved placement is applied before the menu and tool bar are added.
    m_state.Apply(this, keepDefaultPlace);
    BuildMenu(menu);
    m_buttons = buttons;
    m_pToolBar = new CFxToolBar(this);
    m_pToolBar->setObjectName("toolbar128");
    m_pToolBar->SetOwner(this);
    m_pToolBar->SetButtons(buttons);
    m_pToolBar->SetImageLists(16, bitmapId, bitmapId, disabledBitmapId);
    m_pToolBar->setMovable(true);
    addToolBar(Qt::TopToolBarArea, m_pToolBar);
    SetTimer(this, TIMER_IDLEUPDATE, kIdleUpdatePeriod);
    // Keys are matched to accelerators after the focused widget was asked
    // whether it takes them itself: that question comes here first.
    qApp->installEventFilter(this);
}

bool CFxDocFrame::eventFilter(QObject* watched, QEvent* event) {
    // Refreshing the enable states here, before the key is matched, keeps a disabled action's
    // shortcut from firing on a state that is out of date. The event always goes on unchanged.
    if (event->type() == QEvent::ShortcutOverride && !m_bClosed) {
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == this) UpdateCommandUI();
    }
    return QMainWindow::eventFilter(watched, event);
}

void CFxDocFrame::BuildMenu(const std::vector<MenuPopup>& table) {
    for (const MenuPopup& popup : table) {
        QMenu* menu = menuBar()->addMenu(QString::fromLatin1(popup.title));
        // The first popup is taken as the File menu, which holds the recent files.
        if (!m_pFileMenu) m_pFileMenu = menu;
        connect(menu, &QMenu::aboutToShow, this, [this]() { UpdateCommandUI(); });
        for (const MenuItem& item : popup.items) {
            // An id of 0 marks a separator. In the File menu the last one seen is kept, and the
            // recent files go above it.
            if (item.id == 0) {
                QAction* separator = menu->addSeparator();
                if (menu == m_pFileMenu) m_pExitSeparator = separator;
                continue;
            }
            // The text keeps its accelerator after the tab, as the menu
            // shows it; only the window's own accelerators act on keys, while
            // the window or any of its children has the focus.
            QAction* action = menu->addAction(QString::fromLatin1(item.text));
            SetCommandId(action, item.id);
            if (item.keys) {
                action->setShortcut(QKeySequence(QString::fromLatin1(item.keys)));
                action->setShortcutContext(Qt::WindowShortcut);
            }
            const UINT id = item.id;
            connect(action, &QAction::triggered, this, [this, id]() { OnCommand(id); });
            m_actions[id] = action;
            // Adding the action to the window lets its shortcut work while the menu is closed.
            addAction(action);
        }
    }
    UpdateRecentFileMenu();
}

void CFxDocFrame::UpdateRecentFileMenu() {
    CFxDocument* doc = GetDocument();
    if (!m_pFileMenu || !doc) return;
    // The actions from the previous build, its separator included, are removed and deleted before
    // the list is rebuilt.
    for (QAction* action : m_recentActions) {
        m_pFileMenu->removeAction(action);
        delete action;
    }
    m_recentActions.clear();
    // The recent files stand above the last separator of the File menu, in a
    // group of their own.
    const auto& paths = doc->GetRecentFiles().GetPaths();
    if (!paths.empty()) {
        auto* separator = new QAction(m_pFileMenu);
        separator->setSeparator(true);
        // When no separator was recorded, insertAction with a null target appends at the end of
        // the menu.
        m_pFileMenu->insertAction(m_pExitSeparator, separator);
        m_recentActions.push_back(separator);
    }
    for (size_t i = 0; i < paths.size(); ++i) {
        // Ids run on from ID_FILE_MRU_FILE1, so the third path gets ID_FILE_MRU_FILE1 + 2 and the
        // label "&3 " followed by the path.
        const UINT id = ID_FILE_MRU_FILE1 + static_cast<UINT>(i);
        auto* action =
            new QAction(QString("&%1 %2").arg(i + 1).arg(AnsiToQString(paths[i])), m_pFileMenu);
        SetCommandId(action, id);
        connect(action, &QAction::triggered, this, [this, id]() { OnCommand(id); });
        m_pFileMenu->insertAction(m_pExitSeparator, action);
        m_recentActions.push_back(action);
    }
}

QAction* CFxDocFrame::GetCommandAction(UINT id) const {
    // Only actions built from the menu table are found; recent-file entries are not in this map.
    auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

BOOL CFxDocFrame::IsCommandEnabled(UINT id) const {
    auto it = m_commands.find(id);
    // Unknown ids and ids without a rule count as enabled.
    if (it == m_commands.end() || !it->second.enabled) return TRUE;
    return it->second.enabled() ? TRUE : FALSE;
}

void CFxDocFrame::UpdateCommandUI() {
    for (auto& [id, action] : m_actions) action->setEnabled(IsCommandEnabled(id));
    if (m_pToolBar)
        for (UINT id : m_buttons)
            if (QAction* action = id ? m_pToolBar->GetButtonAction(id) : nullptr)
                action->setEnabled(IsCommandEnabled(id));
}

BOOL CFxDocFrame::OnRecentFile(UINT id) {
    CFxDocument* doc = GetDocument();
    if (!doc) return FALSE;
    const auto& paths = doc->GetRecentFiles().GetPaths();
    const size_t index = id - ID_FILE_MRU_FILE1;
    if (index >= paths.size()) return FALSE;
    // The path is copied, because opening the file changes the list through SetPathName while
    // paths still refers into it.
    const std::string path = paths[index];
    // A file that is gone leaves the list; one that could not be read stays.
    if (!doc->OpenDocumentFile(path) && !IsPathExisting(path)) {
        doc->GetRecentFiles().Remove(path);
        doc->GetRecentFiles().Save();
        UpdateRecentFileMenu();
    }
    UpdateCommandUI();
    return TRUE;
}

BOOL CFxDocFrame::OnCommand(UINT id) {
    // The enable rule is checked first, even for recent files. A disabled, unknown or handlerless
    // command returns FALSE.
    if (!IsCommandEnabled(id)) return FALSE;
    if (id >= ID_FILE_MRU_FILE1 && id < ID_FILE_MRU_FILE1 + CFxRecentFiles::kCount)
        return OnRecentFile(id);
    auto it = m_commands.find(id);
    if (it == m_commands.end() || !it->second.run) return FALSE;
    // The handler may replace the table's entry: it runs from a copy.
    const std::function<void()> run = it->second.run;
    run();
    // The refresh after the handler shows what the command changed, without waiting for the timer.
    UpdateCommandUI();
    return TRUE;
}

void CFxDocFrame::ActivateFrame() {
    m_state.Activate(this);
    UpdateCommandUI();
}

void CFxDocFrame::OnUpdateFrameTitle() {
    const CFxDocument* doc = GetDocument();
    const std::string title = doc ? doc->GetTitle() : "Untitled";
    // The title reads, for example, "a.txt - " followed by document field 0.
    setWindowTitle(AnsiToQString(title + " - " + FxGetDocString(m_pDocString, 0)));
}

void CFxDocFrame::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // The placement is recorded on every move and resize. The flag tells OnPlacementChanged
    // whether a move (TRUE) or a resize (FALSE) caused it.
    m_state.Record(this);
    OnPlacementChanged(TRUE);
}

void CFxDocFrame::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    m_state.Record(this);
    OnPlacementChanged(FALSE);
}

void CFxDocFrame::closeEvent(QCloseEvent* event) {
    // Once the frame has closed, later close requests are accepted without asking again.
    if (m_bClosed) {
        event->accept();
        return;
    }
    CFxDocument* doc = GetDocument();
    // The save prompt comes only while the document is shown, and cancelling it keeps the window
    // open.
    if (doc && IsDocumentShown() && !doc->SaveModified()) {
        event->ignore();
        return;
    }
    m_bClosed = TRUE;
    // The timer stops before OnCloseFrame, so no idle refresh runs on a frame that is being
    // closed. The placement is written last.
    KillTimer(this, TIMER_IDLEUPDATE);
    OnCloseFrame();
    m_state.Write(this);
    event->accept();
}

// ---- Application ----------------------------------------------------------------

std::string CFxDocApp::ParseCommandLine(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        // The first non-empty argument that does not start with '-' is made absolute and cleaned,
        // so "../b/./c.txt" run from /home/u/a gives "/home/u/b/c.txt". Later arguments are
        // ignored, and without one the result is empty.
        if (argument.empty() || argument[0] == '-') continue;
        const QFileInfo info(AnsiToQString(argument));
        return QStringToAnsi(QDir::cleanPath(info.absoluteFilePath()));
    }
    return std::string();
}

void CFxDocApp::InitSharedValues() {
    CFxSharedValues& shared = FxSharedValues();
    shared.InitRealRelease(1);
    shared.InitLanguage("eng");
}

int FxRunDocProgram(int argc, char** argv, const char* iconResource,
                    const std::function<std::unique_ptr<CFxDocApp>()>& makeApp) {
    KeepFreedHeap();
    // The result starts at 1, so a failed InitInstance returns 1.
    int result = 1;
    int teardownLimitMs = kTeardownLimitMs;
    QApplication application(argc, argv);
    // The application is declared after result and teardownLimitMs, so it is destroyed before
    // them: the references are still valid when destroyed fires and carry their final values. The
    // program object is destroyed even before the application.
    QObject::connect(&application, &QObject::destroyed,
                     [&result, &teardownLimitMs] { LimitTeardown(result, teardownLimitMs); });
    QApplication::setWindowIcon(QIcon(QString::fromLatin1(iconResource)));
    const ScopedUiLog log;
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    const std::unique_ptr<CFxDocApp> app = makeApp();
    if (!app->InitInstance(arguments)) return result;
    result = application.exec();
    app->ExitInstance();
    const QClipboard* clipboard = QGuiApplication::clipboard();
    // Raising the limit only when the program owns the clipboard or the selection keeps the short
    // wait for every other exit. std::max keeps the longer limit of the checked builds.
    if (clipboard->ownsClipboard() || clipboard->ownsSelection())
        teardownLimitMs = std::max(teardownLimitMs, kClipboardTeardownLimitMs);
    return result;
}

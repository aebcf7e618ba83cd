/*
 * Keeps a design's list of edit actions with a current index for undo and redo, and stores and
 * loads the list as a property-store record. Appending drops any actions after the current one and
 * invalidates the replay cache from there. Undo and redo move the index, treating an action
 * flagged swift as joined to the one after it, so joined actions move as one step. Writing puts a
 * header of counts and version requirements before one item per action. Reading checks the file
 * type and versions, gathers the actions aside, and shifts the saved index past any that could not
 * be read.
 */
#include "design/model/dsgeactions.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "design/model/dsgeactionkeys.h"
#include "design/model/dsgwochoice.h"
#include "foundation/fxrevpropstore.h"
#include "foundation/fxutils.h"
#include "platform/uiservices.h"

namespace {

// What every form record says about the versions that may read it.
constexpr int kErqVersion = 235;  // reads everything without omission
constexpr int kFrqVersion = 235;  // reads without mixing up data
constexpr int kGrqVersion = 215;  // may read the form at all
constexpr int kMinVersion = 100;  // the same for writers of 119 and below
// Writers up to this version carried only "min_ver".
constexpr int kLastMinVerWriter = 119;

// Reading rejects any record whose internal file type differs from this.
const char kFileType[] = "gle";

// With index 3, short style gives "a3" and long style gives "EAS.ea3".
std::string ActionKey(int index) {
    return (GetKeyStyle() == KEYSTYLE_SHORT ? "a" : "EAS.ea") + std::to_string(index);
}

}  // namespace

// Looked up once on first use and kept for every later call.
int GetDsgVersionCode() {
    // The design library is built with the rest of the product and carries
    // its version.
    static const int code = GetProductVersionCode();
    return code;
}

// notify decides whether EAAdd announces added actions through OnEAAdded.
CDsgEActions::CDsgEActions(BOOL notify)
    : m_bNotify(notify), m_replay(std::make_unique<CDsgWObjsReplay>()) {}

CDsgEActions::~CDsgEActions() = default;

// Fails on a null action or a negative m_nSPIndex, adding nothing. With notify on, every action is
// announced except creations and amendments of "UTP.lscript"; the action is appended either way.
BOOL CDsgEActions::EAAdd(std::unique_ptr<CDsgEAction> action) {
    if (!action || m_nSPIndex < 0) return FALSE;
    const int type = action->GetEAType();
    const bool lscriptAmend =
        type == nDSG_EATYPE__WOAMEND && action->m_strWOATPKey == "UTP.lscript";
    if (m_bNotify && type != nDSG_EATYPE__WOCREATE && !lscriptAmend) OnEAAdded(*action);
    AppendEAction(std::move(action));
    return TRUE;
}

// Actions after the current one are dropped before appending, so the redo tail is lost. With 5
// actions and current 2, actions 0 to 2 stay, the new one becomes 3, and current is 3. With
// current -1 the whole list is dropped.
void CDsgEActions::AppendEAction(std::unique_ptr<CDsgEAction> action) {
    m_replay->InvalidateFrom(m_nCurrent + 1);
    m_actions.resize(static_cast<size_t>(m_nCurrent + 1));
    m_actions.push_back(std::move(action));
    m_nCurrent = GetEACount() - 1;
}

// Steps back past one action and then past every swift action before it. Actions 3 (swift) and 4
// with current 4 give current 2, undoing both.
void CDsgEActions::UndoEAction() {
    if (m_actions.empty() || m_nCurrent < 0) return;
    --m_nCurrent;
    while (m_nCurrent >= 0 && m_actions[static_cast<size_t>(m_nCurrent)]->GetEASwift())
        --m_nCurrent;
}

// Steps forward through swift actions and stops after the first action that is not swift, the
// mirror of UndoEAction.
void CDsgEActions::RedoEAction() {
    while (m_nCurrent < GetEACount() - 1) {
        ++m_nCurrent;
        if (!m_actions[static_cast<size_t>(m_nCurrent)]->GetEASwift()) break;
    }
}

BOOL CDsgEActions::IsUndoable() const { return !m_actions.empty() && m_nCurrent >= 0; }

BOOL CDsgEActions::IsRedoable() const {
    return !m_actions.empty() && m_nCurrent < GetEACount() - 1;
}

// Besides the actions, the id and leader counters go back to zero and the choice, if any, is
// cleared.
void CDsgEActions::ResetEActions() {
    m_replay->InvalidateFrom(0);
    m_actions.clear();
    m_nCurrent = -1;
    m_nWOIdCounter = 0;
    m_nKLeaderCounter = 0;
    if (CDsgWOChoice* choice = GetEActionsChoice()) choice->ResetWOChoice();
}

void CDsgEActions::TakeEActions(CDsgEActions& other) {
    // Taking from itself is skipped, since the reset below would empty the list before it could be
    // moved.
    if (&other == this) return;
    ResetEActions();
    m_actions = std::move(other.m_actions);
    m_nCurrent = other.m_nCurrent;
    m_nWOIdCounter = other.m_nWOIdCounter;
    m_nKLeaderCounter = other.m_nKLeaderCounter;
    // The other list ends empty with zero counters; the replay cache here stays invalidated by the
    // reset above.
    other.ResetEActions();
}

const CDsgEAction* CDsgEActions::GetEAction(int index) const {
    // An index outside the list gives null.
    if (index < 0 || index >= GetEACount()) return nullptr;
    return m_actions[static_cast<size_t>(index)].get();
}

CDsgEAction* CDsgEActions::GetEAction(int index) {
    return const_cast<CDsgEAction*>(std::as_const(*this).GetEAction(index));
}

void CDsgEActions::SetEASwiftAt(int index, int swift) {
    if (CDsgEAction* action = GetEAction(index)) action->SetEASwift(swift);
}

// The replay cache is stale from this index on and must be rebuilt.
void CDsgEActions::NoteEActionChanged(int index) { m_replay->InvalidateFrom(index); }

BOOL CDsgEActions::DeleteLastEAction() {
    if (m_actions.empty()) return FALSE;
    // The current index moves only if it pointed at the removed action; otherwise it stays.
    const bool wasCurrent = m_nCurrent == GetEACount() - 1;
    m_replay->InvalidateFrom(GetEACount() - 1);
    m_actions.pop_back();
    if (wasCurrent) m_nCurrent = GetEACount() - 1;
    return TRUE;
}

// Removes the last action only when it is an amendment of "UTP.lscript"; any other last action
// stays and FALSE is returned.
BOOL CDsgEActions::DeleteLastEActionIfLScriptWOAmend() {
    if (m_actions.empty()) return FALSE;
    const CDsgEAction& last = *m_actions.back();
    if (last.GetEAType() != nDSG_EATYPE__WOAMEND || last.m_strWOATPKey != "UTP.lscript")
        return FALSE;
    return DeleteLastEAction();
}

// Appends to the three lists in parallel without clearing them: menu id, index of its create
// action, and the order number from its creation props, default 0. Every action is scanned,
// including those after the current one.
void CDsgEActions::GetWOMenuWOIds(std::vector<int>& ids, std::vector<int>& nodes,
                                  std::vector<int>& orders) const {
    for (int i = 0; i < GetEACount(); ++i) {
        const CDsgEAction& action = *m_actions[static_cast<size_t>(i)];
        if (action.GetEAType() != nDSG_EATYPE__WOCREATE) continue;
        const CDsgTProps& tprops = action.m_tprops;
        if (tprops.GetWOKind() != nDSG_WOKIND__WOMENU) continue;
        ids.push_back(tprops.GetWOId());
        nodes.push_back(i);
        const CDsgUTProps& ut = tprops;
        orders.push_back(ut.GetInt("UTP.wonorder", 0));
    }
}

BOOL CDsgEActions::WONOExchange(int menuId, int otherMenuId, BOOL refresh) {
    // The order numbers as the form shows them now. They are exchanged by
    // two joined amendments, so that the actions of the menus stay where
    // they were made: a form replays whatever came before or after the
    // exchange, and undo and redo take it as one step.
    CDsgWObjs shown;
    // Replaying the whole list from the start gives the menus as they stand, amendments included.
    shown.ReplayWObjsFromStart(*this, FALSE);
    auto menuOf = [&shown](int id) -> const CDsgUTProps* {
        const CDsgWObj* obj = shown.GetWObjById(id);
        if (!obj || obj->GetWOKind() != nDSG_WOKIND__WOMENU) return nullptr;
        return &obj->GetUTProps();
    };
    const CDsgUTProps* menu = menuOf(menuId);
    const CDsgUTProps* other = menuOf(otherMenuId);
    // Either id that is not a menu, or the same id twice, is reported in a message box and nothing
    // is recorded.
    if (!menu || !other || menuId == otherMenuId) {
        MessageBox("Cannot exchange menu indexes", "Error");
        return FALSE;
    }
    const std::string order = menu->GetString("UTP.wonorder");
    const std::string otherOrder = other->GetString("UTP.wonorder");
    // Equal numbers: there is nothing to exchange, and no step to undo.
    if (order == otherOrder) return TRUE;
    auto amended = [](int id, const std::string& value, int swift) {
        CDsgWOAmending amending;
        amending.SetStringAmending("UTP.wonorder", value);
        auto action = std::make_unique<CDsgEAction>(nDSG_WOMEATYPE__SINGLE);
        action->InitWOAmending(id, swift, amending);
        return action;
    };
    // The first amendment is flagged swift so undo and redo join it to the second; if EAAdd
    // refuses it, nothing is added.
    if (!EAAdd(amended(menuId, otherOrder, TRUE))) return FALSE;
    // The main frame heard of the step with its first action.
    AppendEAction(amended(otherMenuId, order, FALSE));
    if (refresh) OnWONOExchanged();
    return TRUE;
}

// whole becomes false when any action could not be written. The saved index is the current one, or
// the action count when nothing is current: with 3 actions all undone it writes 3, which the
// reader turns back into -1.
BOOL CDsgEActions::EActionsToRevolver(CRevolver& buffer, BOOL withIndex, bool* whole) const {
    if (whole) *whole = true;
    CFxRevPropStore store;
    store.SetInt("EAS.eacount", GetEACount());
    store.SetInt("EAS.wocount", m_nWOIdCounter);
    store.SetInt("EAS.nextkleader", m_nKLeaderCounter);
    store.SetInt("EAS.wrversion", GetDsgVersionCode());
    store.SetInt("EAS.erqversion", kErqVersion);
    store.SetInt("EAS.frqversion", kFrqVersion);
    store.SetInt("EAS.grqversion", kGrqVersion);
    store.SetInt("min_ver", kMinVersion);
    store.SetString("EAS.internal_file_type", kFileType);
    store.SetString("reserved_87362", "18932");
    if (withIndex) store.SetInt("EAS.eaaindex", m_nCurrent < 0 ? GetEACount() : m_nCurrent);
    // Header keys are mapped to the key style before the action items are added; the items take
    // their names from ActionKey.
    RecordKeysToStyle(store, kEASKeys, GetKeyStyle());
    CRevolver item;
    for (int i = 0; i < GetEACount(); ++i) {
        // An action whose record cannot be made is stored empty, so that the
        // reader drops that one action instead of taking another's bytes.
        if (!m_actions[static_cast<size_t>(i)]->EActionToRevolver(item)) {
            item.Free();
            if (whole) *whole = false;
        }
        store.SetRevolver(ActionKey(i), item);
    }
    return store.ToRevolver(buffer);
}

// level stays NONE unless the version checks pass. A buffer that cannot be parsed empties the
// list; a wrong file type or missing version data returns FALSE and leaves the list as it was.
BOOL CDsgEActions::EActionsFromRevolver(const CRevolver& buffer, int& level) {
    level = nDSG_EAVERSION__NONE;
    CFxRevPropStore store;
    if (!store.FromRevolver(buffer)) {
        ResetEActions();
        return FALSE;
    }
    const bool isShort = GetKeyStyle() == KEYSTYLE_SHORT;
    RecordKeysFromStyle(store, kEASKeys, GetKeyStyle());
    if (store.GetString("EAS.internal_file_type") != kFileType) return FALSE;

    int writer = 0;
    if (!store.LookupInt("EAS.wrversion", writer)) return FALSE;
    int verdict = nDSG_EAVERSION__OK;
    // Writers after 119 must carry all three requirements. A required version of 215 with 235 for
    // the other two and a running version of 220 gives MIXED, and loading goes on.
    if (writer > kLastMinVerWriter) {
        int erq = 0, frq = 0, grq = 0;
        if (!store.LookupInt("EAS.erqversion", erq) || !store.LookupInt("EAS.frqversion", frq) ||
            !store.LookupInt("EAS.grqversion", grq))
            return FALSE;
        const int running = GetDsgVersionCode();
        if (running < grq) {
            level = nDSG_EAVERSION__REFUSED;
            return FALSE;
        }
        verdict = running < frq   ? nDSG_EAVERSION__MIXED
                  : running < erq ? nDSG_EAVERSION__OMIT
                                  : nDSG_EAVERSION__OK;
    } else if (!store.HasKey("min_ver")) {
        return FALSE;
    }
    level = verdict;

    // The list is emptied only after the header is accepted, so a later failure leaves it empty.
    ResetEActions();
    const int count = store.GetInt("EAS.eacount", 0);
    if (count == 0) return TRUE;
    int woIdCounter = -1, kleaderCounter = -1;
    // A negative action count or missing or negative counters fail the load.
    if (count < 0 || !store.LookupInt("EAS.wocount", woIdCounter) || woIdCounter < 0 ||
        !store.LookupInt("EAS.nextkleader", kleaderCounter) || kleaderCounter < 0)
        return FALSE;
    // -1 when the record carries no saved index.
    const int savedIndex = store.GetInt("EAS.eaaindex", -1);

    // The actions are gathered aside, so that a record that fails halfway
    // leaves the list empty rather than half filled.
    ActionList actions;
    int skipped = 0;
    CRevolver item;
    for (int i = 0; i < count; ++i) {
        const std::string key = ActionKey(i);
        // In short style an item missing under "a<i>" is looked up under the long name
        // "EAS.ea<i>"; a missing item fails the whole load.
        if (!store.LookupRevolver(
                isShort && !store.HasKey(key) ? "EAS.ea" + std::to_string(i) : key, item))
            return FALSE;
        auto action =
            std::make_unique<CDsgEAction>(nDSG_WOMEATYPE__TOREAD, CDsgUTProps::NoDefaults());
        // An action that cannot be read is dropped. Each drop at or before the saved index shifts
        // it down: saved index 4 with action 1 dropped gives current 3.
        if (action->EActionFromRevolver(item, writer))
            actions.push_back(std::move(action));
        else if (i <= savedIndex)
            ++skipped;
    }
    m_replay->InvalidateFrom(0);
    m_actions = std::move(actions);
    m_nWOIdCounter = woIdCounter;
    m_nKLeaderCounter = kleaderCounter;
    if (savedIndex == -1) {
        m_nCurrent = GetEACount() - 1;
    } else {
        const int index = savedIndex - skipped;
        // A shifted index outside the list leaves nothing current.
        m_nCurrent = index >= 0 && index < GetEACount() ? index : -1;
    }
    return TRUE;
}

BOOL CDsgEActions::EActionsToFile(std::FILE* file, BOOL withIndex) const {
    CRevolver buffer;
    if (!EActionsToRevolver(buffer, withIndex)) return FALSE;
    return buffer.ToFile(file, FALSE);
}

BOOL CDsgEActions::EActionsToFile(const std::string& path, BOOL withIndex) const {
    CRevolver buffer;
    if (!EActionsToRevolver(buffer, withIndex)) return FALSE;
    return buffer.ToFile(path);
}

BOOL CDsgEActions::EActionsFromFile(std::FILE* file, int& level) {
    // level is set first so the caller sees NONE even when the file cannot be read.
    level = nDSG_EAVERSION__NONE;
    CRevolver buffer;
    if (!buffer.FromFile(file, 0, -1)) return FALSE;
    return EActionsFromRevolver(buffer, level);
}

BOOL CDsgEActions::EActionsFromFile(const std::string& path, int& level) {
    level = nDSG_EAVERSION__NONE;
    CRevolver buffer;
    if (!buffer.FromFile(path)) return FALSE;
    return EActionsFromRevolver(buffer, level);
}

// Returns the message and sets the caption for a load level; OK and any other level give an empty
// message and caption.
std::string CDsgEActions::GetEAVersionMessage(int level, std::string& caption) {
    switch (level) {
        case nDSG_EAVERSION__REFUSED:
            caption = "Load error";
            return "Loading canceled for version problem. Please upgrade Dravik.";
        case nDSG_EAVERSION__MIXED:
            caption = "Unsuitable Program Version";
            return "Dravik version is old. Data may appear mixed-up. Please upgrade your Dravik.";
        case nDSG_EAVERSION__OMIT:
            caption = "Unsuitable Program Version";
            return "Dravik version is old. Some elements could be omitted. Please upgrade your "
                   "Dravik.";
        default:
            caption.clear();
            return std::string();
    }
}

// One line per action, joined by "\r\n" with none at the end. An amendment shows its key and
// value, a bit number with its state, or a byte count. Single-object actions show the id and, if
// asked, its rectangle; other actions show their ids joined by "/". Swift actions end in "<SW>"
// and the current one in " *".
std::string CDsgEActions::GetEActionsExp(BOOL withRects) const {
    std::string text;
    for (int i = 0; i < GetEACount(); ++i) {
        const CDsgEAction& action = *m_actions[static_cast<size_t>(i)];
        const int type = action.GetEAType();
        std::string line = GetEATypeName(type);
        if (type == nDSG_EATYPE__WOAMEND) {
            std::string value;
            switch (action.m_nWOATPVType) {
                case nDSG_WOATYPE__STRING:
                    value = action.m_strWOATPValue;
                    break;
                case nDSG_WOATYPE__BIT:
                    value = "bit" + std::to_string(action.m_nBitNum) + "=" +
                            std::to_string(action.m_nBitOn);
                    break;
                default:
                    value = std::to_string(action.m_revWOATPValue.GetLength()) + " bytes";
                    break;
            }
            line += "[" + action.m_strWOATPKey + "<-" + value + "]";
        } else if (type == nDSG_EATYPE__WOCREATE) {
            line += "[" + GetWOKindName(action.m_tprops.GetWOKind()) + "]";
        } else if (type >= nDSG_EATYPE__MCADD && type <= nDSG_EATYPE__JDETACH) {
            line += " " + action.GetKLicExp(type);
        } else if (action.IsEActionWOSingle()) {
            line += " " + std::to_string(action.GetWOId()) + " ";
            if (withRects) {
                const CRect r = action.m_tprops.GetLMHugeRect();
                line += std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                        std::to_string(r.right) + "," + std::to_string(r.bottom);
            }
        } else {
            std::string ids;
            for (int id : action.m_setWOIds) {
                if (!ids.empty()) ids += '/';
                ids += std::to_string(id);
            }
            line += " " + ids;
        }
        if (action.GetEASwift()) line += "<SW>";
        if (i == m_nCurrent) line += " *";
        if (i) text += "\r\n";
        text += line;
    }
    return text;
}

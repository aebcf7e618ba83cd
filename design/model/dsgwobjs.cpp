/*
 * Keeps a set of design objects keyed by id, along with a separate z-order list of those ids
 * (bottom first) and link groups. It builds that content by applying a history of edit actions.
 * CDsgWObjsReplay makes the rebuild incremental. It holds the container live at one history
 * position and records, before each action, the objects and z-order the action will change, so it
 * can step back. It also stores full checkpoints, spaced by object count, to restart from. A show
 * lets chosen live objects be altered for a while and then restored from saved copies. Menu order
 * numbers 0..99 are counted only while a replay runs, and the whole content can be saved to and
 * read from a revolver property store.
 */
#include "design/model/dsgwobjs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <set>
#include <vector>

#include "design/model/dsgeaction.h"
#include "design/model/dsgeactionkeys.h"
#include "design/model/dsgeactions.h"
#include "design/model/dsggoption.h"
#include "design/model/dsgwochoice.h"
#include "foundation/fxrevpropstore.h"
#include "foundation/fxsharedvalues.h"

namespace {

// Number of menu order slots (0..99); also the size of the use-count vector while a replay counts
// them.
constexpr int kMenuOrderCount = 100;
// Below this width or height (2 dots) a stretch target is ignored.
constexpr int kMinStretchSize = 20000;

// Views of an object through its property-set types; rect, kind, id and user strings are all read
// through these.
CDsgNTProps& NTOf(CDsgWObj& obj) { return static_cast<CDsgNTProps&>(obj); }
const CDsgNTProps& NTOf(const CDsgWObj& obj) { return static_cast<const CDsgNTProps&>(obj); }
CDsgUTProps& UTOf(CDsgWObj& obj) { return static_cast<CDsgUTProps&>(obj); }

// All geometry in this file goes through the object's LMHuge rect.
CRect RectOf(const CDsgWObj& obj) { return NTOf(obj).GetLMHugeRect(); }
void SetRectOf(CDsgWObj& obj, const CRect& rect) { NTOf(obj).SetLMHugeRect(rect); }

// The order number of a menu object; -1 for other kinds and for a menu
// without one or with one outside 0..99.
int WONOrderOf(const CDsgWObj& obj) {
    // Examples: a menu whose "UTP.wonorder" is 42 gives 42; one with 150 gives -1, as does any
    // non-menu object.
    if (obj.GetWOKind() != nDSG_WOKIND__WOMENU) return -1;
    int order = -1;
    if (!static_cast<const CDsgUTProps&>(obj).LookupInt("UTP.wonorder", order)) return -1;
    return order >= 0 && order < kMenuOrderCount ? order : -1;
}

// Takes the rect by value, so the caller's rect keeps its orientation.
CRect Normalized(CRect rect) {
    rect.NormalizeRect();
    return rect;
}

// The difference is taken in 64 bits so that spans between extreme LONG edges cannot overflow;
// from -2147483648 to 2147483647 gives 4294967295.
std::int64_t SpanOf(LONG from, LONG to) { return std::int64_t{to} - from; }

// Maps one edge from the span [from0, from1] onto [to0, to1]; a span without
// length sends every edge to the target's start.
LONG MapEdge(LONG edge, LONG from0, LONG from1, LONG to0, LONG to1) {
    // Example: edge 30 on [10, 50] mapped to [100, 300] gives 200 * 20 / 40 = 100, plus 100, so
    // 200.
    if (from1 == from0) return to0;
    const double mapped = static_cast<double>(SpanOf(to0, to1)) *
                          static_cast<double>(SpanOf(from0, edge)) /
                          static_cast<double>(SpanOf(from0, from1));
    // trunc rounds toward zero and ClampToLong holds the sum in LONG range, so a far-out edge
    // saturates instead of wrapping.
    return ClampToLong(static_cast<std::int64_t>(std::trunc(mapped)) + to0);
}

// Writes each byte as two uppercase hex digits separated by spaces, e.g. bytes 0x0A and 0xFF give
// "0A FF"; it is used for a log line when reading fails.
std::string HexDump(const CRevolver& buffer) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (int i = 0; i < buffer.GetLength(); ++i) {
        BYTE b = 0;
        buffer.ReadAt(&b, 1, i);
        if (i) out += ' ';
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

}  // namespace

// Wraps to 1 at the top int value instead of overflowing: 5 gives 6, and INT_MAX gives 1.
int NextDsgCounter(int counter) {
    return counter >= std::numeric_limits<int>::max() ? 1 : counter + 1;
}

// Parses separator-delimited decimal ints, skipping empty pieces, pieces with trailing non-digits
// and values outside int range; "3,,x,7" gives {3, 7} and an empty text gives nothing.
std::vector<int> SplitDecimalIds(const std::string& text, char separator) {
    std::vector<int> ids;
    size_t pos = 0;
    // The <= lets a final piece after the last separator be read; after it pos becomes size + 1
    // and the loop ends.
    while (pos <= text.size()) {
        size_t end = text.find(separator, pos);
        if (end == std::string::npos) end = text.size();
        const std::string piece = text.substr(pos, end - pos);
        pos = end + 1;
        if (piece.empty()) continue;
        char* stop = nullptr;
        const long value = std::strtol(piece.c_str(), &stop, 10);
        // A set *stop means characters followed the number, as in "12a"; strtol's long result is
        // range-checked before narrowing to int.
        if (*stop || value < std::numeric_limits<int>::min() ||
            value > std::numeric_limits<int>::max())
            continue;
        ids.push_back(static_cast<int>(value));
    }
    return ids;
}

// Type 0 gives 4, type 1 gives 8, and any other type gives -1.
int EPUSFTypeToBpp(int epusfType) {
    switch (epusfType) {
        case 0:
            return 4;
        case 1:
            return 8;
        default:
            return -1;
    }
}

// Any nonzero index gives 0xFFFFFF; zero gives 0.
COLORREF CPCIndexToNegativeColor(int cpcIndex) { return cpcIndex ? 0xFFFFFF : 0; }

// ---------------------------------------------------------------------------
// CDsgWOIdList

void CDsgWOIdList::Index(std::list<int>::iterator node) { m_index.emplace(*node, node); }

// The list keeps the order; m_index maps each id to its list node so Find and Remove need no scan.
// std::list iterators stay valid when other nodes are inserted or erased, which keeps the stored
// nodes usable.
void CDsgWOIdList::AddTail(int id) { Index(m_ids.insert(m_ids.end(), id)); }

void CDsgWOIdList::InsertAfter(Node node, int id) {
    // An end node stands for no position, and the id is appended at the top.
    if (node == m_ids.cend()) {
        AddTail(id);
        return;
    }
    Index(m_ids.insert(std::next(node), id));
}

// Inserting before begin() puts the id at the bottom.
void CDsgWOIdList::InsertBefore(Node node, int id) { Index(m_ids.insert(node, id)); }

// An unknown id returns FALSE and leaves the list untouched.
BOOL CDsgWOIdList::Remove(int id) {
    auto it = m_index.find(id);
    if (it == m_index.end()) return FALSE;
    m_ids.erase(it->second);
    m_index.erase(it);
    return TRUE;
}

void CDsgWOIdList::RemoveAll() {
    m_ids.clear();
    m_index.clear();
}

// A missing id gives cend(), which callers compare with end().
CDsgWOIdList::Node CDsgWOIdList::Find(int id) const {
    auto it = m_index.find(id);
    return it == m_index.end() ? m_ids.cend() : Node(it->second);
}

// ---------------------------------------------------------------------------
// CDsgWObjs

CDsgWObjs::CDsgWObjs() = default;

CDsgWObjs::~CDsgWObjs() = default;

// The use counts are zeroed but keep their size, so counting continues if a replay is running;
// link groups are cleared too.
void CDsgWObjs::RemoveAllWObjs() {
    std::fill(m_vecWONOrderUse.begin(), m_vecWONOrderUse.end(), 0);
    m_mapWObjs.clear();
    m_zorder.RemoveAll();
    RemoveAllKLGroups();
}

CDsgWObj* CDsgWObjs::GetWObjById(int id) const {
    auto it = m_mapWObjs.find(id);
    return it == m_mapWObjs.end() ? nullptr : it->second.get();
}

// A missing id gives the rect (-1, -1, -1, -1).
CRect CDsgWObjs::GetWObjRect(int id) const {
    const CDsgWObj* obj = GetWObjById(id);
    return obj ? RectOf(*obj) : CRect(-1, -1, -1, -1);
}

// NoteRectChanged runs before the rect changes so the show check sees the state before this
// change.
BOOL CDsgWObjs::SetWObjRect(int id, const CRect& rect) {
    CDsgWObj* obj = GetWObjById(id);
    if (!obj) return FALSE;
    NoteRectChanged(id);
    SetRectOf(*obj, rect);
    return TRUE;
}

// Each edge is summed in 64 bits and clamped, so an edge near the LONG limit saturates.
BOOL CDsgWObjs::OffsetWObj(int id, int dx, int dy) {
    CDsgWObj* obj = GetWObjById(id);
    if (!obj) return FALSE;
    NoteRectChanged(id);
    const CRect old = RectOf(*obj);
    SetRectOf(*obj, CRect(ClampToLong(std::int64_t{old.left} + dx),
                          ClampToLong(std::int64_t{old.top} + dy),
                          ClampToLong(std::int64_t{old.right} + dx),
                          ClampToLong(std::int64_t{old.bottom} + dy)));
    return TRUE;
}

// The object's order count is released before it is erased, because NoteWONOrder reads the object.
BOOL CDsgWObjs::RemoveWObj(int id) {
    auto it = m_mapWObjs.find(id);
    if (it == m_mapWObjs.end()) return FALSE;
    NoteContentChanged();
    NoteWONOrder(*it->second, -1);
    m_zorder.Remove(id);
    m_mapWObjs.erase(it);
    return TRUE;
}

// Intactness is read before the content stamp moves. If the show was intact and the changed object
// is one of the shown ones, the show stamp follows the new content stamp. A change to any other
// object leaves the show stamp where it was.
void CDsgWObjs::NoteRectChanged(int id) {
    const bool intact = IsShowIntact();
    NoteContentChanged();
    if (intact && m_setShowIds.count(id)) m_nShowStamp = GetContentStamp();
}

// Forgets the shown ids and sets the show stamp to 0.
void CDsgWObjs::EndShow() {
    m_setShowIds.clear();
    m_nShowStamp = 0;
}

// The show is run by the replay that the action history owns.
void CDsgWObjs::BeginWObjsShow(const CDsgEActions& actions, const CDsgWOIdSet& ids) {
    actions.GetWObjsReplay().BeginShow(*this, ids);
}

// Does nothing while the count vector is empty, which is the case outside a replay; orders outside
// 0..99 are not counted.
void CDsgWObjs::NoteWONOrder(const CDsgWObj& obj, int delta) {
    if (m_vecWONOrderUse.empty()) return;
    const int order = WONOrderOf(obj);
    if (order >= 0) m_vecWONOrderUse[static_cast<size_t>(order)] += delta;
}

// Replacing an existing id first releases the old object's order count and z-order entry, so the
// new object ends on top. Example: order 4,7,9 and adding 7 gives 4,9,7.
void CDsgWObjs::AddWObj(std::unique_ptr<CDsgWObj> obj, int id) {
    NoteContentChanged();
    auto old = m_mapWObjs.find(id);
    if (old != m_mapWObjs.end()) {
        NoteWONOrder(*old->second, -1);
        m_zorder.Remove(id);
    }
    NoteWONOrder(*obj, +1);
    m_mapWObjs[id] = std::move(obj);
    m_zorder.AddTail(id);
}

// Ids without an object are skipped, and none found gives (-1, -1, -1, -1). With several ids, each
// DNCHAR-kind object counts only as its top-left point. With one id the rect is returned as
// stored, without normalizing.
CRect CDsgWObjs::GetWObjsBoundRect(const CDsgWOIdSet& ids) const {
    CRect bound(-1, -1, -1, -1);
    const bool several = ids.size() > 1;
    bool first = true;
    for (int id : ids) {
        const CDsgWObj* obj = GetWObjById(id);
        if (!obj) continue;
        CRect rect = RectOf(*obj);
        if (several && NTOf(*obj).GetWOKind() == nDSG_WOKIND__WODNCHAR)
            rect = CRect(rect.left, rect.top, rect.left, rect.top);
        if (first) {
            bound = rect;
            first = false;
            continue;
        }
        // Both sides are normalized before the union, so reversed rects still give the outer
        // edges.
        CRect a = Normalized(bound), b = Normalized(rect);
        bound = CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                      std::max(a.bottom, b.bottom));
    }
    if (several) bound.NormalizeRect();
    return bound;
}

// Returns the first free order number. It uses the counts when a replay keeps them and otherwise
// scans every object. When all 100 are taken it returns -1.
int CDsgWObjs::GetFVacantWONOrder() const {
    if (!m_vecWONOrderUse.empty()) {
        for (int i = 0; i < kMenuOrderCount; ++i)
            if (m_vecWONOrderUse[static_cast<size_t>(i)] == 0) return i;
        return -1;
    }
    bool used[kMenuOrderCount] = {};
    for (const auto& [id, obj] : m_mapWObjs) {
        const int order = WONOrderOf(*obj);
        if (order >= 0) used[order] = true;
    }
    for (int i = 0; i < kMenuOrderCount; ++i)
        if (!used[i]) return i;
    return -1;
}

// Counts objects of menu kind, whether or not they have a valid order.
int CDsgWObjs::GetWOMenuCount() const {
    int count = 0;
    for (const auto& [id, obj] : m_mapWObjs)
        if (NTOf(*obj).GetWOKind() == nDSG_WOKIND__WOMENU) ++count;
    return count;
}

// Only menu objects get an order. When all slots are used, 99 is given again, so two menus can
// share it.
void CDsgWObjs::AssignWONOrder(CDsgWObj& obj) const {
    if (NTOf(obj).GetWOKind() != nDSG_WOKIND__WOMENU) return;
    int order = GetFVacantWONOrder();
    if (order < 0) order = kMenuOrderCount - 1;
    UTOf(obj).SetString("UTP.wonorder", std::to_string(order));
}

// Goes to the current action by the incremental replay; the choice is fixed only after a
// successful replay.
BOOL CDsgWObjs::WObjsFromEActions(const CDsgEActions& actions, BOOL fixChoice) {
    if (!actions.GetWObjsReplay().Replay(*this, actions, actions.GetCurrentEAIndex())) return FALSE;
    if (fixChoice) {
        if (CDsgWOChoice* choice = GetWObjsChoice()) choice->FixWOChoice();
    }
    return TRUE;
}

// Rebuilds from an empty container without using the replay's live state or checkpoints.
BOOL CDsgWObjs::ReplayWObjsFromStart(const CDsgEActions& actions, BOOL fixChoice) {
    RemoveAllWObjs();
    // The menu order numbers in use are kept up to date while the actions
    // are applied; only the replay changes objects meanwhile.
    m_vecWONOrderUse.assign(kMenuOrderCount, 0);
    BOOL applied = TRUE;
    // Stops at the first action that fails; the objects built up to it stay in place.
    for (int i = 0; applied && i <= actions.GetCurrentEAIndex(); ++i)
        applied = ApplyEAction(*actions.GetEAction(i));
    // Emptying the vector stops counting, and GetFVacantWONOrder goes back to scanning.
    m_vecWONOrderUse.clear();
    if (!applied) return FALSE;
    if (fixChoice) {
        if (CDsgWOChoice* choice = GetWObjsChoice()) choice->FixWOChoice();
    }
    return TRUE;
}

// Recounts every object's order from zero.
void CDsgWObjs::CountWONOrders() {
    m_vecWONOrderUse.assign(kMenuOrderCount, 0);
    for (const auto& [id, obj] : m_mapWObjs) NoteWONOrder(*obj, +1);
}

// ---------------------------------------------------------------------------
// CDsgWObjsReplay

struct CDsgWObjsReplay::Content {
    // In id order.
    std::vector<std::pair<int, std::unique_ptr<CDsgWObj>>> objects;
    // Z-order ids from bottom to top.
    std::vector<int> zorder;
    // Copy of the link groups at the checkpoint.
    CDsgKLinker links;
};

struct CDsgWObjsReplay::Step {
    // The objects the action changes, as they were before it; none for an id
    // that had no object.
    std::vector<std::pair<int, std::unique_ptr<CDsgWObj>>> objects;
    // The z-order before: of one id (whether it was there and its lower
    // neighbour) or, for actions that add or remove several, all of it.
    enum { kZNone, kZOne, kZAll } zorderKind = kZNone;
    int zId = -1;
    bool zWasIn = false;
    bool zAtBottom = false;
    // Id directly below zId; meaningful only when zWasIn is set and zAtBottom is not.
    int zBelow = -1;
    // Whole order from bottom to top, for kZAll.
    std::vector<int> zorder;
    // The link groups before a link action.
    std::unique_ptr<CDsgKLinker> links;
};

CDsgWObjsReplay::CDsgWObjsReplay() = default;

CDsgWObjsReplay::~CDsgWObjsReplay() = default;

// When actions from index on have changed, checkpoints at or after it are dropped, as is live
// state at or past it. Example: with checkpoints 3, 5 and 8, index 5 keeps only 3. A negative
// index drops everything.
void CDsgWObjsReplay::InvalidateFrom(int index) {
    if (index < 0) index = 0;
    m_checkpoints.erase(m_checkpoints.lower_bound(index), m_checkpoints.end());
    if (m_nLivePos >= index) DropLive();
}

std::vector<int> CDsgWObjsReplay::GetCheckpointPositions() const {
    std::vector<int> positions;
    for (const auto& [position, content] : m_checkpoints) positions.push_back(position);
    return positions;
}

// Live means this container, content unchanged since the replay last synced its stamp, and a
// position set; -2 means none and -1 means before the first action.
BOOL CDsgWObjsReplay::IsLive(const CDsgWObjs& objs) const {
    return m_pOwner == &objs && m_nOwnerStamp == objs.GetContentStamp() && m_nLivePos >= -1;
}

// Returns to having no live position; the show copies, steps and kept counts go with it.
void CDsgWObjsReplay::DropLive() {
    m_show.reset();
    m_pOwner = nullptr;
    m_nOwnerStamp = 0;
    m_nLivePos = -2;
    m_nStepFloor = -1;
    m_steps.clear();
    m_vecWONOrderUse.clear();
}

// Deep-copies objects in map order, which is id order, along with z-order and link groups.
std::unique_ptr<CDsgWObjsReplay::Content> CDsgWObjsReplay::Capture(const CDsgWObjs& objs) {
    auto content = std::make_unique<Content>();
    content->objects.reserve(objs.m_mapWObjs.size());
    for (const auto& [id, obj] : objs.m_mapWObjs)
        content->objects.emplace_back(id, std::make_unique<CDsgWObj>(*obj));
    content->zorder.assign(objs.m_zorder.begin(), objs.m_zorder.end());
    content->links.KLGroupsCopyFrom(objs);
    return content;
}

void CDsgWObjsReplay::Restore(CDsgWObjs& objs, const Content& content) {
    objs.RemoveAllWObjs();
    for (const auto& [id, obj] : content.objects)
        objs.m_mapWObjs.emplace_hint(objs.m_mapWObjs.end(), id, std::make_unique<CDsgWObj>(*obj));
    for (int id : content.zorder) objs.m_zorder.AddTail(id);
    objs.KLGroupsCopyFrom(content.links);
}

// Saves the prior state that the action will touch. save() copies each id once; a null copy
// records that the id had no object, so TakeBack erases it.
std::unique_ptr<CDsgWObjsReplay::Step> CDsgWObjsReplay::Record(const CDsgWObjs& objs,
                                                               const CDsgEAction& action) {
    auto step = std::make_unique<Step>();
    std::set<int> saved;
    auto save = [&](int id) {
        if (!saved.insert(id).second) return;
        const CDsgWObj* obj = objs.GetWObjById(id);
        step->objects.emplace_back(id, obj ? std::make_unique<CDsgWObj>(*obj) : nullptr);
    };
    auto saveZOrderOf = [&](int id) {
        step->zorderKind = Step::kZOne;
        step->zId = id;
        auto node = objs.m_zorder.Find(id);
        step->zWasIn = node != objs.m_zorder.end();
        if (!step->zWasIn) return;
        step->zAtBottom = node == objs.m_zorder.begin();
        // Example: with order 4,7,9, saving 9 records zBelow as 7; saving 4 sets zAtBottom.
        if (!step->zAtBottom) step->zBelow = *std::prev(node);
    };
    auto saveZOrder = [&]() {
        step->zorderKind = Step::kZAll;
        step->zorder.assign(objs.m_zorder.begin(), objs.m_zorder.end());
    };
    const int type = action.GetEAType();
    switch (type) {
        case nDSG_EATYPE__WOCREATE:
        case nDSG_EATYPE__WODELETE:
            save(action.GetWOId());
            saveZOrderOf(action.GetWOId());
            break;
        case nDSG_EATYPE__WOCERDRMOVE:
        case nDSG_EATYPE__DRMOVE:
        case nDSG_EATYPE__EDRMOVE:
        case nDSG_EATYPE__WOAMEND:
            save(action.GetWOId());
            break;
        case nDSG_EATYPE__UZALTER:
        case nDSG_EATYPE__DZALTER:
            saveZOrderOf(action.GetWOId());
            break;
        case nDSG_EATYPE__WOCREATE_WOMULTILY:
            // A multi-create saves the ids it carries in its order and the whole z-order, since it
            // can add or replace several.
            for (int id : action.GetZOrder()) save(id);
            saveZOrder();
            break;
        case nDSG_EATYPE__WODELETE_WOMULTILY:
            for (int id : action.m_setWOIds) save(id);
            saveZOrder();
            break;
        case nDSG_EATYPE__PRMOVE_WOMULTILY:
        case nDSG_EATYPE__WOMDRMOVE:
        case nDSG_EATYPE__WOMEDRMOVE:
        case nDSG_EATYPE__WOAMEND_WOMULTILY:
            for (int id : action.m_setWOIds) save(id);
            break;
        case nDSG_EATYPE__MCADD:
        case nDSG_EATYPE__JATTACH:
        case nDSG_EATYPE__JDETACH:
            // Link actions save all link groups, since their effect is not limited to listed
            // objects.
            step->links = std::make_unique<CDsgKLinker>();
            step->links->KLGroupsCopyFrom(objs);
            break;
        // Other types record nothing; taking them back only moves the content stamp.
        default:
            break;
    }
    return step;
}

// Puts back each saved object, or removes it when none existed, and moves its order count. It then
// restores the z-order. A single id goes back above its saved lower neighbour; if that neighbour
// is no longer listed, Find gives end() and InsertAfter appends on top.
void CDsgWObjsReplay::TakeBack(CDsgWObjs& objs, Step& step) {
    objs.NoteContentChanged();
    for (auto& [id, before] : step.objects) {
        auto it = objs.m_mapWObjs.find(id);
        if (it != objs.m_mapWObjs.end()) objs.NoteWONOrder(*it->second, -1);
        if (before) {
            objs.NoteWONOrder(*before, +1);
            objs.m_mapWObjs[id] = std::move(before);
        } else if (it != objs.m_mapWObjs.end()) {
            objs.m_mapWObjs.erase(it);
        }
    }
    CDsgWOIdList& zorder = objs.m_zorder;
    if (step.zorderKind == Step::kZAll) {
        zorder.RemoveAll();
        for (int id : step.zorder) zorder.AddTail(id);
    } else if (step.zorderKind == Step::kZOne) {
        zorder.Remove(step.zId);
        if (step.zWasIn) {
            if (step.zAtBottom)
                zorder.InsertBefore(zorder.begin(), step.zId);
            else
                zorder.InsertAfter(zorder.Find(step.zBelow), step.zId);
        }
    }
    if (step.links) objs.KLGroupsCopyFrom(*step.links);
}

// Starting a new show needs live content: if the content is not live, the show ends and nothing is
// saved.
void CDsgWObjsReplay::BeginShow(CDsgWObjs& objs, const CDsgWOIdSet& ids) {
    // A show already running on this content grows by the new ids: the
    // others are still as the live content holds them.
    if (!m_show || m_pOwner != &objs || !objs.IsShowIntact()) {
        m_show.reset();
        objs.EndShow();
        if (!IsLive(objs)) return;
        m_show = std::make_unique<Step>();
    }
    for (int id : ids) {
        // An id already shown keeps its first copy, so the copy holds the live state from before
        // the show.
        if (!objs.m_setShowIds.insert(id).second) continue;
        const CDsgWObj* obj = objs.GetWObjById(id);
        m_show->objects.emplace_back(id, obj ? std::make_unique<CDsgWObj>(*obj) : nullptr);
    }
    // The show starts intact with its stamp equal to the content stamp.
    objs.m_nShowStamp = objs.GetContentStamp();
}

// The saved copies are put back only while the show is intact and the content live. The owner
// stamp is then resynced so the content counts as live at the same position. Otherwise the altered
// objects stay.
void CDsgWObjsReplay::EndShow(CDsgWObjs& objs) {
    if (m_show && m_pOwner == &objs && m_nLivePos >= -1 && objs.IsShowIntact()) {
        TakeBack(objs, *m_show);
        m_nOwnerStamp = objs.GetContentStamp();
    }
    m_show.reset();
    objs.EndShow();
}

BOOL CDsgWObjsReplay::Replay(CDsgWObjs& objs, const CDsgEActions& actions, int target) {
    if (m_show) EndShow(objs);
    // The target is held to the last action; with no actions it becomes -1, an empty form.
    if (target >= actions.GetEACount()) target = actions.GetEACount() - 1;
    // Live work is reused when going forward, or when going back no further than the oldest kept
    // step. Example: live at 20 with floor 15, target 17 undoes three steps, while target 12
    // restarts from a checkpoint.
    const bool live = IsLive(objs) && m_nLivePos < actions.GetEACount() &&
                      (target >= m_nLivePos || target >= m_nStepFloor);
    if (live) {
        // Counts kept from the last replay go back to the container so actions update them.
        objs.m_vecWONOrderUse = std::move(m_vecWONOrderUse);
    } else {
        // From the nearest checkpoint at or before the target, or from an
        // empty form.
        DropLive();
        // upper_bound then one step back finds the last checkpoint at or before the target. With
        // checkpoints 10 and 30, target 25 restores 10, and target 5 starts empty.
        auto it = m_checkpoints.upper_bound(target);
        if (it == m_checkpoints.begin()) {
            objs.RemoveAllWObjs();
            m_nLivePos = -1;
        } else {
            --it;
            Restore(objs, *it->second);
            m_nLivePos = it->first;
        }
        // No steps exist below the restart point.
        m_nStepFloor = m_nLivePos;
        objs.CountWONOrders();
    }
    // Takes steps back from newest to oldest until the target is reached.
    while (m_nLivePos > target) {
        TakeBack(objs, *m_steps.back());
        m_steps.pop_back();
        --m_nLivePos;
    }
    BOOL applied = TRUE;
    while (m_nLivePos < target) {
        const CDsgEAction& action = *actions.GetEAction(m_nLivePos + 1);
        // Recorded before applying, so the step holds the prior state.
        auto step = Record(objs, action);
        if (!objs.ApplyEAction(action)) {
            applied = FALSE;
            break;
        }
        m_steps.push_back(std::move(step));
        ++m_nLivePos;
        // At least one action per object copied keeps all checkpoints within
        // one object copy per action of the history.
        const size_t spacing = std::max<size_t>(static_cast<size_t>(m_nMinSpacing),
                                                static_cast<size_t>(objs.GetWObjCount()));
        // Checkpoints beyond the position may remain from earlier replays, so the last one at or
        // below it is found explicitly.
        auto next = m_checkpoints.upper_bound(m_nLivePos);
        const int last = next == m_checkpoints.begin() ? -1 : std::prev(next)->first;
        if (static_cast<size_t>(m_nLivePos - last) >= spacing)
            m_checkpoints.emplace(m_nLivePos, Capture(objs));
        // With more steps than spacing, only the newest spacing / 2 are kept. Example: spacing 50
        // and 51 steps drops 26 and keeps 25, and the floor rises by 26.
        if (m_steps.size() > spacing) {
            const size_t dropped = m_steps.size() - spacing / 2;
            m_steps.erase(m_steps.begin(), m_steps.begin() + static_cast<std::ptrdiff_t>(dropped));
            m_nStepFloor += static_cast<int>(dropped);
        }
    }
    if (applied) {
        // The counts stay with the replay between calls; the container's vector is emptied below
        // so counting stops outside a replay.
        m_vecWONOrderUse = std::move(objs.m_vecWONOrderUse);
        m_pOwner = &objs;
        m_nOwnerStamp = objs.GetContentStamp();
    } else {
        // The objects built up to the failing action stay; the next replay
        // starts afresh.
        DropLive();
    }
    objs.m_vecWONOrderUse.clear();
    return applied;
}

// Returns FALSE for a single-object action without an id, for creating an existing id, and for
// changing a missing object; every other case returns TRUE.
BOOL CDsgWObjs::ApplyEAction(const CDsgEAction& action) {
    NoteContentChanged();
    const int type = action.GetEAType();
    int id = -1;
    if (type >= nDSG_EATYPE__WOCREATE && type <= nDSG_EATYPE__DZALTER) {
        // Every single-object action names its object.
        if (!action.m_tprops.CDsgNTProps::HasKey("NTP.woid")) return FALSE;
        id = action.GetWOId();
    }
    switch (type) {
        case nDSG_EATYPE__WOCREATE: {
            // Ids stay unique: a create for an id already present fails.
            if (GetWObjById(id)) return FALSE;
            auto obj = std::make_unique<CDsgWObj>();
            obj->SetTPropsFrom(action.m_tprops);
            // The order is set before AddWObj so that AddWObj counts it.
            AssignWONOrder(*obj);
            AddWObj(std::move(obj), id);
            return TRUE;
        }
        case nDSG_EATYPE__WODELETE:
            return RemoveWObj(id);
        case nDSG_EATYPE__WOCERDRMOVE:
        case nDSG_EATYPE__DRMOVE:
        case nDSG_EATYPE__EDRMOVE:
            return SetWObjRect(id, action.m_tprops.GetLMHugeRect());
        case nDSG_EATYPE__WOAMEND: {
            CDsgWObj* obj = GetWObjById(id);
            if (!obj) return FALSE;
            // The count is moved out and back in because the amendment may change the object's
            // order string.
            NoteWONOrder(*obj, -1);
            action.WOAmendTProps(*obj);
            NoteWONOrder(*obj, +1);
            return TRUE;
        }
        // Swaps with the neighbour above: order 4,7,9 and raising 7 gives 4,9,7. An object already
        // on top succeeds unchanged.
        case nDSG_EATYPE__UZALTER: {
            auto node = m_zorder.Find(id);
            if (node == m_zorder.end() || !GetWObjById(id)) return FALSE;
            auto upper = std::next(node);
            if (upper == m_zorder.end()) return TRUE;
            int upperId = *upper;
            m_zorder.Remove(id);
            m_zorder.InsertAfter(m_zorder.Find(upperId), id);
            return TRUE;
        }
        // Swaps with the neighbour below: order 4,7,9 and lowering 7 gives 7,4,9. An object
        // already at the bottom succeeds unchanged.
        case nDSG_EATYPE__DZALTER: {
            auto node = m_zorder.Find(id);
            if (node == m_zorder.end() || !GetWObjById(id)) return FALSE;
            if (node == m_zorder.begin()) return TRUE;
            int lowerId = *std::prev(node);
            m_zorder.Remove(id);
            m_zorder.InsertBefore(m_zorder.Find(lowerId), id);
            return TRUE;
        }
        // Carried ids with no carried object are skipped, and ids already present are replaced.
        case nDSG_EATYPE__WOCREATE_WOMULTILY:
            for (int carriedId : action.GetZOrder()) {
                const CDsgWObj* carried = action.GetWObjById(carriedId);
                if (!carried) continue;
                auto obj = std::make_unique<CDsgWObj>();
                obj->SetTPropsFrom(*carried);
                AssignWONOrder(*obj);
                AddWObj(std::move(obj), carriedId);
            }
            return TRUE;
        case nDSG_EATYPE__WODELETE_WOMULTILY:
            // Missing ids are ignored by the multi-object actions, which always succeed.
            RemoveWObjs(action.m_setWOIds);
            return TRUE;
        case nDSG_EATYPE__PRMOVE_WOMULTILY:
            PRMoveWObjs(action.m_setWOIds, action.m_nGrip, action.m_ptPivot);
            return TRUE;
        case nDSG_EATYPE__WOMDRMOVE:
            MDRMoveWObjs(action.m_setWOIds, action.m_rcRegion);
            return TRUE;
        case nDSG_EATYPE__WOMEDRMOVE:
            OffsetWObjs(action.m_setWOIds, action.m_ptOffset.x, action.m_ptOffset.y);
            return TRUE;
        case nDSG_EATYPE__WOAMEND_WOMULTILY:
            for (int chosen : action.m_setWOIds) {
                CDsgWObj* obj = GetWObjById(chosen);
                if (!obj) continue;
                NoteWONOrder(*obj, -1);
                action.WOAmendTProps(*obj);
                NoteWONOrder(*obj, +1);
            }
            return TRUE;
        // The link actions' results do not stop the rebuild.
        case nDSG_EATYPE__MCADD:
            KLGApplyMCAdd(action);
            return TRUE;
        case nDSG_EATYPE__JATTACH:
            KLGApplyJAttach(action);
            return TRUE;
        case nDSG_EATYPE__JDETACH:
            KLGApplyJDetach(action);
            return TRUE;
        default:
            return TRUE;
    }
}

void CDsgWObjs::OffsetWObjs(const CDsgWOIdSet& ids, int dx, int dy) {
    for (int id : ids) OffsetWObj(id, dx, dy);
}

// Maps the bound of the objects onto target, edge by edge. Example: bound (0,0,100,100) to
// (0,0,200,200) turns (50,50,100,100) into (100,100,200,200). With keepDNCharSize, a DNCHAR object
// moves its top-left but keeps its width and height.
void CDsgWObjs::StretchWObjs(const CDsgWOIdSet& ids, const CRect& target, BOOL keepDNCharSize) {
    const CRect to = Normalized(target);
    if (SpanOf(to.left, to.right) < kMinStretchSize || SpanOf(to.top, to.bottom) < kMinStretchSize)
        return;
    bool any = false;
    // When none of the ids exist, nothing moves and the empty-bound rect is never used.
    for (int id : ids) any = any || GetWObjById(id);
    if (!any) return;
    const CRect from = Normalized(GetWObjsBoundRect(ids));
    for (int id : ids) {
        CDsgWObj* obj = GetWObjById(id);
        if (!obj) continue;
        const CRect old = RectOf(*obj);
        CRect rect;
        rect.left = MapEdge(old.left, from.left, from.right, to.left, to.right);
        rect.top = MapEdge(old.top, from.top, from.bottom, to.top, to.bottom);
        if (keepDNCharSize && NTOf(*obj).GetWOKind() == nDSG_WOKIND__WODNCHAR) {
            rect.right = ClampToLong(rect.left + std::abs(SpanOf(old.left, old.right)));
            rect.bottom = ClampToLong(rect.top + std::abs(SpanOf(old.top, old.bottom)));
        } else {
            rect.right = MapEdge(old.right, from.left, from.right, to.left, to.right);
            rect.bottom = MapEdge(old.bottom, from.top, from.bottom, to.top, to.bottom);
        }
        NoteRectChanged(id);
        SetRectOf(*obj, rect);
    }
}

// The target comes from GetGripDraggedRect on the normalized bound with the grip and point; DNCHAR
// objects keep their size.
void CDsgWObjs::PRMoveWObjs(const CDsgWOIdSet& ids, int grip, CPoint point) {
    const CRect bound = Normalized(GetWObjsBoundRect(ids));
    StretchWObjs(ids, GetGripDraggedRect(bound, grip, point, TRUE), TRUE);
}

// Every object, DNCHAR included, is scaled to the given rect.
void CDsgWObjs::MDRMoveWObjs(const CDsgWOIdSet& ids, const CRect& rect) {
    StretchWObjs(ids, rect, FALSE);
}

void CDsgWObjs::RemoveWObjs(const CDsgWOIdSet& ids) {
    for (int id : ids) RemoveWObj(id);
}

// Copies in the source's z-order, optionally limited to filter ids. It returns the smallest left
// and top over the copies, or (-1,-1) for none. With counter >= 0 the copies get consecutive new
// ids; otherwise they keep their ids and replace same-id objects.
CPoint CDsgWObjs::CopyWObjsFrom(const CDsgWObjs& source, BOOL clear, int& counter,
                                const CDsgWOIdSet* filter) {
    if (clear) RemoveAllWObjs();
    // Collect first: the source may be this container.
    std::vector<const CDsgWObj*> copies;
    for (int id : source.GetZOrder()) {
        if (filter && !filter->count(id)) continue;
        if (const CDsgWObj* obj = source.GetWObjById(id)) copies.push_back(obj);
    }
    std::vector<std::unique_ptr<CDsgWObj>> made;
    CPoint topLeft(-1, -1);
    bool first = true;
    for (const CDsgWObj* src : copies) {
        auto obj = std::make_unique<CDsgWObj>();
        obj->SetTPropsFrom(*src);
        const CRect rect = RectOf(*obj);
        const LONG x = std::min(rect.left, rect.right), y = std::min(rect.top, rect.bottom);
        topLeft = first ? CPoint(x, y) : CPoint(std::min(topLeft.x, x), std::min(topLeft.y, y));
        first = false;
        made.push_back(std::move(obj));
    }
    for (auto& obj : made) {
        // Example: counter 10 and three copies give ids 10, 11 and 12, and counter ends at 13.
        int id = NTOf(*obj).GetWOId();
        if (counter >= 0) {
            id = counter;
            NTOf(*obj).SetWOId(id);
            // Past the top value a plain increment would overflow into
            // negative ids; the counter starts again at 1 as it does for a
            // single creation.
            counter = NextDsgCounter(counter);
        }
        AddWObj(std::move(obj), id);
    }
    return topLeft;
}

// Copies by a full write and read, so a failure in either half gives FALSE; a failed read leaves
// this container as it was.
BOOL CDsgWObjs::WObjsCopyFrom(const CDsgWObjs& source) {
    CRevolver buffer;
    if (!source.WObjsToRevolver(buffer)) return FALSE;
    return WObjsFromRevolver(buffer);
}

// Objects go under keys "0", "1", and so on in id order, with "WOS.wocount" and a comma list of
// the z-order such as "4,7,9". If any object fails to write, nothing is written to buffer.
BOOL CDsgWObjs::WObjsToRevolver(CRevolver& buffer) const {
    CFxRevPropStore store;
    CRevolver item;
    int index = 0;
    for (const auto& [id, obj] : m_mapWObjs) {
        if (!obj->TPropsToRevolver(item, GetKeyStyle())) return FALSE;
        store.SetRevolver(std::to_string(index++), item);
    }
    store.SetInt("WOS.wocount", index);
    std::string zorder;
    for (int id : m_zorder) {
        if (!zorder.empty()) zorder += ',';
        zorder += std::to_string(id);
    }
    store.SetString("WOS.zowoids", zorder);
    RecordKeysToStyle(store, kWOSKeys, GetKeyStyle());
    return store.ToRevolver(buffer);
}

BOOL CDsgWObjs::WObjsFromRevolver(const CRevolver& buffer) {
    CFxRevPropStore store;
    if (!store.FromRevolver(buffer)) {
        LogWrite("CDsgWObjs::WObjsFromRevolver return FALSE 1.0");
        return FALSE;
    }
    RecordKeysFromStyle(store, kWOSKeys, GetKeyStyle());
    int count = 0;
    // A missing or negative count fails before anything changes.
    if (!store.LookupInt("WOS.wocount", count) || count < 0) {
        LogWrite("CDsgWObjs::WObjsFromRevolver return FALSE 2.0 " + HexDump(buffer));
        return FALSE;
    }
    const std::string zorder = store.GetString("WOS.zowoids");

    // Built aside, so that a record that fails halfway leaves this container
    // as it was.
    std::map<int, std::unique_ptr<CDsgWObj>> objects;
    std::vector<int> readOrder;
    CRevolver item;
    for (int i = 0; i < count; ++i) {
        if (!store.LookupRevolver(std::to_string(i), item)) {
            LogWrite("CDsgWObjs::WObjsFromRevolver return FALSE 3.0");
            return FALSE;
        }
        auto obj = std::make_unique<CDsgWObj>();
        if (!obj->TPropsFromRevolver(item, GetKeyStyle())) {
            LogWrite("CDsgWObjs::WObjsFromRevolver return FALSE 4.0");
            return FALSE;
        }
        const int id = NTOf(*obj).GetWOId();
        // When a stream repeats an id, the later record wins and the id keeps its first reading
        // position.
        if (!objects.count(id)) readOrder.push_back(id);
        objects[id] = std::move(obj);
    }

    // The container is replaced only after every record has been read.
    RemoveAllWObjs();
    m_mapWObjs = std::move(objects);
    // The stored order; ids without an object are left out and objects the
    // order does not name go on top in reading order.
    for (int id : SplitDecimalIds(zorder, ','))
        if (m_mapWObjs.count(id) && !m_zorder.Has(id)) m_zorder.AddTail(id);
    // Example: stored order "9,4,12" with objects 4, 7 and 9 gives 9,4,7.
    for (int id : readOrder)
        if (!m_zorder.Has(id)) m_zorder.AddTail(id);
    return TRUE;
}

// Returns the id above, or at the top the bottom id when wrap is set and -1 otherwise; unknown or
// negative ids give -1.
int CDsgWObjs::GetNextZWOId(int id, BOOL wrap) const {
    if (id < 0) return -1;
    auto node = m_zorder.Find(id);
    if (node == m_zorder.end()) return -1;
    ++node;
    if (node != m_zorder.end()) return *node;
    return wrap ? m_zorder.GetHead() : -1;
}

// Corners 1 to 4 are top-left, top-right, bottom-left and bottom-right of the stored rect,
// unnormalized; other values give (-1,-1).
CPoint CDsgWObjs::GetWOCorner(int id, int corner) const {
    const CDsgWObj* obj = GetWObjById(id);
    if (!obj) return CPoint(-1, -1);
    const CRect r = RectOf(*obj);
    switch (corner) {
        case 1:
            return CPoint(r.left, r.top);
        case 2:
            return CPoint(r.right, r.top);
        case 3:
            return CPoint(r.left, r.bottom);
        case 4:
            return CPoint(r.right, r.bottom);
        default:
            return CPoint(-1, -1);
    }
}

// Needs exactly one chosen object and at least two objects. A neighbour of -1 at either end still
// returns TRUE with ownId set.
BOOL CDsgWObjs::GetCWOCHZNeighbour(BOOL upper, int& neighbourId, int& ownId) const {
    const CDsgWOChoice* choice = GetWObjsChoice();
    if (!choice || choice->GetWOCHCount() != 1 || GetWObjCount() < 2) return FALSE;
    ownId = choice->GetCWOCHId();
    auto node = m_zorder.Find(ownId);
    if (node == m_zorder.end()) return FALSE;
    if (upper) {
        auto next = std::next(node);
        neighbourId = next == m_zorder.end() ? -1 : *next;
    } else {
        neighbourId = node == m_zorder.begin() ? -1 : *std::prev(node);
    }
    return TRUE;
}

// Hit-tests the grips of the chosen objects' bound after converting it to client coordinates;
// normalize orders both rects.
int CDsgWObjs::GetWOCHGripByPoint(CPoint clientPoint, BOOL normalize) const {
    const CDsgWOChoice* choice = GetWObjsChoice();
    if (!choice) return nDSG_GRIP__NONE;
    CDsgWOIdSet ids;
    choice->GetAllWOCHIds(ids);
    bool any = false;
    for (int id : ids) any = any || GetWObjById(id);
    if (!any) return nDSG_GRIP__NONE;
    CRect bound = GetWObjsBoundRect(ids);
    if (normalize) bound.NormalizeRect();
    CRect client = WObjsToClientRect(bound);
    if (normalize) client.NormalizeRect();
    return HitTestGrip(client, clientPoint);
}

// TRUE only for exactly one chosen id whose object exists and is DNCHAR.
BOOL CDsgWObjs::IsSingleWODNCharChosen() const {
    const CDsgWOChoice* choice = GetWObjsChoice();
    if (!choice || choice->GetWOCHCount() != 1) return FALSE;
    const CDsgWObj* obj = GetWObjById(choice->GetCWOCHId());
    return obj && obj->GetWOKind() == nDSG_WOKIND__WODNCHAR;
}

// The choice is cleared first, so it ends empty if nothing fits. An object is chosen when its
// top-left lies in the half-open rect and its bottom-right in the closed rect. With (0,0,100,100),
// (10,10,100,100) is chosen but (10,10,101,50) is not.
void CDsgWObjs::WOChooseInRect(const CRect& rect) {
    CDsgWOChoice* choice = GetWObjsChoice();
    if (!choice) return;
    choice->ResetWOChoice();
    for (int id : m_zorder) {
        const CRect r = GetWObjRect(id);
        const bool first =
            r.left >= rect.left && r.left < rect.right && r.top >= rect.top && r.top < rect.bottom;
        const bool second = r.right >= rect.left && r.right <= rect.right && r.bottom >= rect.top &&
                            r.bottom <= rect.bottom;
        if (first && second) choice->WOChoose(id);
    }
}

// Each object's normalized rect is grown by kReach and clipped to the LCD size in LMHuge units.
// Among the rects holding the point, the nearest centre wins, and a tie keeps the lower object in
// z-order. The winner is made chosen, its user properties are copied, and its centre is returned.
BOOL CDsgWObjs::PickWObjNearPoint(CPoint point, CDsgUTProps& attributes, CPoint& centre) {
    constexpr LONG kReach = 150000;  // 15 dots
    const CSize lcd = CDsgGOption::GetLMSize();
    const long long width = static_cast<long long>(lcd.cx) * nDSG_LMHUGE_PER_DOT;
    const long long height = static_cast<long long>(lcd.cy) * nDSG_LMHUGE_PER_DOT;
    const CDsgWObj* best = nullptr;
    int bestId = -1;
    double bestDistance = 0;
    for (int id : m_zorder) {
        const CDsgWObj* obj = GetWObjById(id);
        if (!obj) continue;
        const CRect r = Normalized(RectOf(*obj));
        // Grown and held to the LCD, in 64 bits so that no edge overflows.
        const long long left = std::max<long long>(0, r.left - static_cast<long long>(kReach));
        const long long top = std::max<long long>(0, r.top - static_cast<long long>(kReach));
        const long long right =
            std::min<long long>(width, r.right + static_cast<long long>(kReach));
        const long long bottom =
            std::min<long long>(height, r.bottom + static_cast<long long>(kReach));
        // The box is half-open, so a point on the right or bottom edge misses.
        if (point.x < left || point.x >= right || point.y < top || point.y >= bottom) continue;
        const double distance = GetWOCenterDistance(*obj, point);
        if (!best || distance < bestDistance) {
            best = obj;
            bestId = id;
            bestDistance = distance;
        }
    }
    if (!best) return FALSE;
    if (CDsgWOChoice* choice = GetWObjsChoice()) choice->EnsureCWOChosen(bestId);
    attributes.CopyFrom(static_cast<const CDsgUTProps&>(*best));
    centre = GetNormalizedCenter(RectOf(*best));
    return TRUE;
}

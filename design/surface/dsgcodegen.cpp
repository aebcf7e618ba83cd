/*
 * Turns a form's objects into controller program text: one SUB per form that draws each object
 * bottom first, writing a register statement (font, line style, dot size, style, colour) only when
 * the object's values for it differ from the last ones written in that SUB, and setting registers
 * back to their defaults at the end. Codes of definable characters placed by DNCHAR objects are
 * collected and written as DEFCHR statements, either at the top of each SUB or, when isolated, in
 * one separate SUB. CDsgPJCodeGen holds the character set and its defined codes, gathers SUB texts
 * from forms given as objects, action lists or files, and joins them in the order added when
 * GetPJGCommands is called.
 */
#include "design/surface/dsgcodegen.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "chareditor/dtrggjpixel.h"
#include "chareditor/dtrgjpixel.h"
#include "design/model/dsgeactions.h"
#include "design/model/dsgrgckmap.h"
#include "design/model/dsgwobjkeysets.h"
#include "design/model/dsgwobjs.h"
#include "design/surface/lcdfont.h"
#include "foundation/fxsharedvalues.h"
#include "foundation/fxstrings.h"
#include "foundation/revolver.h"
#include "platform/textcodec.h"
#include "platform/uiservices.h"

namespace {

// kLineBreak ends a statement; kIndentedBreak also opens the next one with the tab that every body
// line carries.
const char kLineBreak[] = "\r\n";
const char kIndentedBreak[] = "\r\n\t";

// An attribute of the object as text; a missing one is empty.
std::string UTPText(const CDsgWObj& wobj, const char* key) {
    return wobj.GetUTProps().GetString(key);
}

// "%0*X" pads to the given width but never cuts, so Hex(0xAB, 4) gives "00AB" and a wider value
// keeps all its digits; 16 bytes hold any 32-bit value.
std::string Hex(unsigned value, int digits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*X", digits, value);
    return buffer;
}

// A character code as the controller writes it: four upper-case hex digits,
// the last four of a longer number.
std::string NCCodeHex(int code) { return Hex(static_cast<unsigned>(code) & 0xFFFFu, 4); }

// Numbers of a statement separated by commas.
std::string JoinNumbers(std::initializer_list<long long> values) {
    // JoinNumbers({10, -2, 300}) gives "10,-2,300"; an empty list gives "".
    std::string text;
    for (long long v : values) {
        if (!text.empty()) text += ',';
        text += std::to_string(v);
    }
    return text;
}

// The object's rectangle in dots; normalised except for a line, whose first
// corner is its start point.
CRect DotRect(const CDsgWObj& wobj) {
    CRect rect = wobj.GetNTProps().GetLMRect();
    if (wobj.GetNTProps().GetWOKind() != nDSG_WOKIND__WOLINE) rect.NormalizeRect();
    return rect;
}

// One GLOCATE/GPRINT pair per non-empty line, placed at the rectangle's left and at its top plus
// that line's offset; a line without an offset counts as offset 0, and all-empty lines give "".
std::string TextCommand(const CDsgWObj& wobj, const CRect& r) {
    std::vector<std::string> lines;
    std::vector<int> offsets;
    GetWOTextLines(wobj, lines, offsets);
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        if (!text.empty()) text += kLineBreak;
        if (i > 0) text += '\t';
        const unsigned offset = i < offsets.size() ? static_cast<unsigned>(offsets[i]) : 0u;
        text += "GLOCATE " +
                JoinNumbers({r.left, r.top + static_cast<long long>(offset / nDSG_LMHUGE_PER_DOT)});
        text += kIndentedBreak;
        text += "GPRINT \"" + lines[i] + "\"";
    }
    return text;
}

// With a title, its offset inside the menu is half the spare width and height in huge units,
// truncated into dots: a menu 400000 wide with a title 200000 wide leaves 100000, turned into
// dots; a title larger than the menu gives a negative offset.
std::string MenuCommand(const CDsgWObj& wobj, const CRect& r) {
    const std::string order = UTPText(wobj, szUTP_WONORDER);
    std::string text = "MENUSET " + order + "," + UTPText(wobj, szUTP_WONSTYLE) + "," +
                       JoinNumbers({r.left, r.top, r.right, r.bottom});
    const std::string title = UTPText(wobj, szUTP_LSCRIPT);
    if (title.empty()) return text;

    // The title is centred in the menu by its measured size.
    const CRect huge = wobj.GetNTProps().GetLMHugeRect();
    const CSize size = GetWOMenuTitleSize(wobj);
    const long long width = std::llabs(static_cast<long long>(huge.right) - huge.left);
    const long long height = std::llabs(static_cast<long long>(huge.bottom) - huge.top);
    const long long dx = (width - std::llabs(size.cx)) / 2 / nDSG_LMHUGE_PER_DOT;
    const long long dy = (height - std::llabs(size.cy)) / 2 / nDSG_LMHUGE_PER_DOT;
    text += kIndentedBreak;
    text += "MENUTITLE " + order + "," + JoinNumbers({dx, dy}) + ",\"" + title + "\"";
    return text;
}

// The first number of a FONT statement: its second field at spaces, then the
// first field of that at commas.
std::string FontNumber(const std::string& statement) {
    // "FONT 4,0" gives "4", "FONT 12 7" gives "12", and a statement without a space gives "".
    const size_t space = statement.find(' ');
    if (space == std::string::npos) return {};
    std::string field = statement.substr(space + 1);
    field = field.substr(0, field.find(' '));
    return field.substr(0, field.find(','));
}

// Writes nothing unless the code is among the character set's defined codes and the attribute has
// text; a missing attribute reads as code 0.
std::string DNCharCommand(const CDsgWObj& wobj, const CRect& r, const CDsgNCCodeSet& defined,
                          const CDsgRGCKTexts& emitted) {
    const std::string codeText = UTPText(wobj, szUTP_DIRNCACHAR);
    const int code = wobj.GetUTProps().GetInt(szUTP_DIRNCACHAR, 0);
    if (defined.count(code) == 0 || codeText.empty()) return {};

    std::string text = "GLOCATE " + JoinNumbers({r.left, r.top}) + kIndentedBreak +
                       "GPRINT CHR(&H" + NCCodeHex(code) + ")" + kIndentedBreak + "DELAY 1";

    // The controller draws definable characters in the 16-dot fonts only: in
    // a SUB that switched to font 0 or 1 the character is drawn in font 4 and
    // the font set back.
    const auto font = emitted.find(szRGCK_FONTKIND);
    if (font != emitted.end()) {
        // emitted holds the FONT last written in this SUB, so with "FONT 1,0" in effect the result
        // is "FONT 4,0", the drawing, then "FONT 1,0" again, keeping later objects in their font.
        if (AtoiText(FontNumber(font->second)) < 2)
            text = GetRGCKDefault(szRGCK_FONTKIND) + kIndentedBreak + text + kIndentedBreak +
                   font->second;
    }
    return text;
}

}  // namespace

// Each statement is built from the object's attributes, missing ones leaving empty fields such as
// "COLOR "; an unknown key gives "".
std::string GetRGCKCommand(const CDsgWObj& wobj, const std::string& rgckKey) {
    if (rgckKey == szRGCK_FONTKIND)
        return "FONT " + UTPText(wobj, szUTP_KRNFINDEX) + "," + UTPText(wobj, szUTP_ALNFINDEX);
    if (rgckKey == szRGCK_LINESTYLE) return "LINESTYLE " + UTPText(wobj, szUTP_DTSPACE);
    if (rgckKey == szRGCK_DOTSIZE) return "DOTSIZE " + UTPText(wobj, szUTP_DTSIZE) + ",0";
    if (rgckKey == szRGCK_STYLE)
        return "STYLE " + UTPText(wobj, szUTP_BSTATE) + "," + UTPText(wobj, szUTP_IS_INVERSED) +
               "," + UTPText(wobj, szUTP_IS_UNDERLINED);
    if (rgckKey == szRGCK_COLOR) return "COLOR " + UTPText(wobj, szUTP_CSWITCH);
    return {};
}

// These are the texts GetSPGCommands compares against to decide which registers to set back at the
// end of a SUB.
std::string GetRGCKDefault(const std::string& rgckKey) {
    if (rgckKey == szRGCK_FONTKIND) return "FONT 4,0";
    if (rgckKey == szRGCK_LINESTYLE) return "LINESTYLE 0";
    if (rgckKey == szRGCK_DOTSIZE) return "DOTSIZE 0,0";
    if (rgckKey == szRGCK_STYLE) return "STYLE 0,0,0";
    if (rgckKey == szRGCK_COLOR) return "COLOR 1";
    return {};
}

// The signature is every attribute value that GetRGCKMap lists for this register, in set order; a
// register it does not know gives "".
std::string GetRGCKSignature(const CDsgWObj& wobj, const std::string& rgckKey) {
    const CFxKeySet* keys = GetRGCKMap().GetUTPKeys(rgckKey);
    if (keys == nullptr) return {};
    // Each value is closed by a separator, so that values that merely run
    // together ("1"+"10" and "11"+"0") never look alike.
    std::string signature;
    for (const std::string& key : *keys) {
        signature += wobj.GetUTProps().GetString(key);
        signature += '\x1F';
    }
    return signature;
}

// signatures is shared across all objects of a SUB, so the first object reports every register its
// kind uses, a later one only those whose values changed; registers its kind does not use keep
// their old signature.
void GetChangedRGCKKeys(const CDsgWObj& wobj, CFxKeySet& changed, CDsgRGCKTexts& signatures) {
    changed.clear();
    const CFxKeySet* registers = GetRGCKKeySet().GetWOKindKeySet(wobj.GetNTProps().GetWOKind());
    if (registers == nullptr) return;
    for (const std::string& key : *registers) {
        std::string signature = GetRGCKSignature(wobj, key);
        const auto it = signatures.find(key);
        if (it != signatures.end() && it->second == signature) continue;
        // A key seen for the first time counts as changed even when its signature is empty.
        changed.insert(key);
        signatures[key] = std::move(signature);
    }
}

// The object's script is laid out in its huge rectangle with no device, only collecting the lines
// and their vertical offsets.
void GetWOTextLines(const CDsgWObj& wobj, std::vector<std::string>& lines,
                    std::vector<int>& offsets) {
    CDsgLScriptPrinter(wobj).PrintLScript(nullptr, wobj.GetNTProps().GetLMHugeRect(), nullptr,
                                          &lines, &offsets, nullptr, TRUE);
}

CSize GetWOMenuTitleSize(const CDsgWObj& wobj) {
    CSize size(0, 0);
    CDsgLScriptPrinter(wobj).PrintLScript(nullptr, wobj.GetNTProps().GetLMHugeRect(), nullptr,
                                          nullptr, nullptr, &size, TRUE);
    return size;
}

// One statement per object kind, with "" for any other kind; LINE keeps the rectangle as stored so
// the line's direction survives.
std::string GetGCKBasicAGCommand(const CDsgWObj& wobj, const CDsgNCCodeSet& defined,
                                 const CDsgRGCKTexts& emitted) {
    const CRect r = DotRect(wobj);
    // Centre and radii of an ellipse, each truncated toward zero.
    const auto ellipse = [&r]() {
        const long long l = r.left, t = r.top, rr = r.right, b = r.bottom;
        return JoinNumbers({(l + rr) / 2, (t + b) / 2, (rr - l) / 2, (b - t) / 2});
    };
    switch (wobj.GetNTProps().GetWOKind()) {
        case nDSG_WOKIND__WOBOX:
            return "BOX " + JoinNumbers({r.left, r.top, r.right, r.bottom});
        case nDSG_WOKIND__WOLINE:
            return "LINE " + JoinNumbers({r.left, r.top, r.right, r.bottom});
        case nDSG_WOKIND__WOFBOX:
            return "BOXFILL " + JoinNumbers({r.left, r.top, r.right, r.bottom}) + ",0";
        case nDSG_WOKIND__WOELLIPSE:
            return "ELLIPSE " + ellipse();
        case nDSG_WOKIND__WOFELLIPSE:
            return "ELFILL " + ellipse();
        case nDSG_WOKIND__WOTEXT:
            return TextCommand(wobj, r);
        case nDSG_WOKIND__WOMENU:
            return MenuCommand(wobj, r);
        case nDSG_WOKIND__WODNCHAR:
            return DNCharCommand(wobj, r, defined, emitted);
        default:
            return {};
    }
}

// A flag other than 1 succeeds with empty text; 0 is returned when the character's packed bytes
// are not exactly GJP_FRUIT_SIZE long or cannot be read.
int GetGJPixelDEFCHR(const CDtrGJPixel& character, int flag, std::string& out) {
    out.clear();
    if (flag != 1) return 1;
    CRevolver fruit;
    character.ToGJPFruit(fruit);
    BYTE bytes[CDtrGJPixel::GJP_FRUIT_SIZE];
    if (fruit.GetLength() != CDtrGJPixel::GJP_FRUIT_SIZE ||
        !fruit.ReadAt(bytes, CDtrGJPixel::GJP_FRUIT_SIZE, 0))
        return 0;

    std::string text = "\tDEFCHR &H" + NCCodeHex(character.nccode) + ",_\r\n\t  ";
    for (int i = 0; i < CDtrGJPixel::GJP_FRUIT_SIZE; ++i) {
        if (i > 0) text += ',';
        // Before bytes 8, 16 and so on a "_" continuation and a new indented line are added after
        // the comma, so each line holds eight bytes.
        if (i > 0 && i % 8 == 0) text += "_\r\n\t  ";
        text += "&H" + Hex(bytes[i], 2);
    }
    out = std::move(text);
    return 1;
}

// A code without a character in the set is skipped; one character that fails makes the whole call
// return 0 with empty text.
int GetDEFCHRCommands(const CDsgNCCodeSet& codes, int flag, const CDtrGGJPixel& charset,
                      std::string& out) {
    out.clear();
    std::string block;
    for (auto it = codes.begin(); it != codes.end(); ++it) {  // ascending
        const CDtrGJPixel* character = charset.GetGJPixelByNCCode(*it);
        if (character == nullptr) continue;
        std::string statement;
        if (!GetGJPixelDEFCHR(*character, flag, statement)) return 0;
        // Each statement but the one of the last code ends its line, even
        // when no character follows: a last code without a character leaves
        // an empty line behind.
        block += statement;
        if (std::next(it) != codes.end()) block += kLineBreak;
    }
    out = std::move(block);
    return 1;
}

// A missing object ends the SUB with FALSE and out untouched, but codes already added to
// projectUsed stay there.
BOOL GetSPGCommands(const CDsgWObjs& wobjs, const std::string& spName, BOOL isolate,
                    const CDtrGGJPixel& charset, const CDsgNCCodeSet& defined,
                    CDsgNCCodeSet* projectUsed, std::string& out) {
    CDsgRGCKTexts signatures;
    CDsgRGCKTexts emitted;
    CDsgNCCodeSet used;
    CFxKeySet changed;

    std::string body;
    const auto addLine = [&body](const std::string& line) {
        if (!body.empty()) body += kLineBreak;
        body += '\t';
        body += line;
    };
    // Drawing order, bottom first.
    for (int id : wobjs.GetZOrder()) {
        const CDsgWObj* wobj = wobjs.GetWObjById(id);
        if (wobj == nullptr) return FALSE;

        if (wobj->GetNTProps().GetWOKind() == nDSG_WOKIND__WODNCHAR) {
            const int code = wobj->GetUTProps().GetInt(szUTP_DIRNCACHAR, 0);
            // Every non-zero code counts as used, defined or not; an undefined one draws nothing
            // but is still looked up for DEFCHR.
            if (code != 0) {
                used.insert(code);
                if (projectUsed) projectUsed->insert(code);
            }
        }

        GetChangedRGCKKeys(*wobj, changed, signatures);
        // g_RGCKOrder fixes the statement order; emitted keeps each register's full last statement
        // for DNCharCommand's font check.
        for (const char* key : g_RGCKOrder) {
            if (changed.count(key) == 0) continue;
            std::string command = GetRGCKCommand(*wobj, key);
            addLine(command);
            emitted[key] = std::move(command);
        }

        // emitted already holds this object's own register statements when its drawing is built.
        const std::string statement = GetGCKBasicAGCommand(*wobj, defined, emitted);
        if (!statement.empty()) addLine(statement);
    }

    // Registers left away from their defaults are set back.
    for (const char* key : g_RGCKOrder) {
        const auto it = emitted.find(key);
        if (it == emitted.end() || it->second == GetRGCKDefault(key)) continue;
        body += kIndentedBreak;
        body += GetRGCKDefault(key);
    }

    // Without isolation each SUB defines its own used characters ahead of the drawing; a failing
    // definition is written as "--", and no characters found adds nothing.
    if (!isolate && !used.empty()) {
        std::string block;
        if (!GetDEFCHRCommands(used, 1, charset, block)) block = "--";
        if (!block.empty()) body = block + kLineBreak + body;
    }

    out = "SUB " + MbUpper(spName) + "()\r\n" + body + kLineBreak + "END SUB";
    return TRUE;
}

CDsgPJCodeGen::CDsgPJCodeGen(const CDtrGGJPixel& charset, BOOL isolate, std::string isolateName)
    : m_charset(charset), m_bIsolate(isolate), m_strIsolateName(std::move(isolateName)) {
    m_charset.GetNCCodeMap(m_defined);
}

// out is cleared first, so a failure still leaves in out.used the codes found before it.
BOOL CDsgPJCodeGen::MakeSPGText(const CDsgWObjs& wobjs, const std::string& spName,
                                CDsgSPGText& out) const {
    out = CDsgSPGText();
    std::string sub;
    if (!GetSPGCommands(wobjs, spName, m_bIsolate, m_charset, m_defined, &out.used, sub))
        return FALSE;
    out.sub = std::make_shared<const std::string>(std::move(sub));
    return TRUE;
}

BOOL CDsgPJCodeGen::MakeSPGTextFromRecord(const CRevolver& record, const std::string& path,
                                          const std::string& spName, CDsgSPGText& out) const {
    out = CDsgSPGText();
    CDsgEActions actions;
    // The load must end with level nDSG_EAVERSION__OK; any other level, as well as a failed
    // replay, gives no SUB.
    int level = nDSG_EAVERSION__NONE;
    if (!actions.EActionsFromRevolver(record, level)) {
        MessageBox("Cannot load form.", "Load error", MB_OK, QApplication::activeWindow());
        return FALSE;
    }
    // A form that reads with a warning, or that does not rebuild from its
    // actions, gives no SUB; the user is told rather than finding the form
    // missing from the code.
    CDsgWObjs wobjs;
    if (level != nDSG_EAVERSION__OK || !wobjs.WObjsFromEActions(actions, FALSE)) {
        std::string text = "Form file is corrupt to get source code.";
        // The path is shown only when the developer marker is present.
        if (IsDeveloperMarkerPresent()) text += "\r\n" + path;
        MessageBox(text, "Load error", MB_OK, QApplication::activeWindow());
        return FALSE;
    }
    return MakeSPGText(wobjs, spName, out);
}

// A null sub is stored as an empty string so GetPJGCommands can read every entry.
BOOL CDsgPJCodeGen::AddSPGText(const CDsgSPGText& text, BOOL made) {
    // The codes a form placed before it failed count for the project too.
    m_used.insert(text.used.begin(), text.used.end());
    if (made) m_subs.push_back(text.sub ? text.sub : std::make_shared<const std::string>());
    return made;
}

BOOL CDsgPJCodeGen::AddSPGCommands(const CDsgWObjs& wobjs, const std::string& spName) {
    CDsgSPGText text;
    const BOOL made = MakeSPGText(wobjs, spName, text);
    return AddSPGText(text, made);
}

// A list that does not replay returns FALSE without adding codes or a SUB.
BOOL CDsgPJCodeGen::AddSPGCommands(const CDsgEActions& actions, const std::string& spName) {
    CDsgWObjs wobjs;
    if (!wobjs.WObjsFromEActions(actions, FALSE)) return FALSE;
    return AddSPGCommands(wobjs, spName);
}

BOOL CDsgPJCodeGen::AddSPGCommandsFromFile(const std::string& path, const std::string& spName) {
    CRevolver record;
    if (!record.FromFile(path)) {
        MessageBox("Cannot load form.", "Load error", MB_OK, QApplication::activeWindow());
        return FALSE;
    }
    CDsgSPGText text;
    const BOOL made = MakeSPGTextFromRecord(record, path, spName, text);
    return AddSPGText(text, made);
}

// With isolation the DEFCHR SUB for every code used in the project comes first; then each SUB
// follows, separated by a blank line, the 4 in the reserve counting that separator.
std::string CDsgPJCodeGen::GetPJGCommands() const {
    std::string text;
    if (m_bIsolate && !m_used.empty()) {
        std::string block;
        if (!GetDEFCHRCommands(m_used, 1, m_charset, block)) block = "--";
        if (!block.empty())
            text = "SUB " + MbUpper(m_strIsolateName) + "()\r\n" + block + kLineBreak + "END SUB";
    }
    size_t size = text.size();
    for (const auto& sub : m_subs) size += sub->size() + 4;
    text.reserve(size);
    for (const auto& sub : m_subs) {
        if (!text.empty()) text += "\r\n\r\n";
        text += *sub;
    }
    return text;
}

// The resource compiler's reader: source lines to the module model, then the
// checks across files (shared menu items, duplicate ids, pictures).
// Layer: platform/pm build-time tool; standard library only.
//
// Sections: lexer, statements by block, Finish (expansion, checks, files).
#include "platform/pm/rc/rccompile.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <stdexcept>

#include "platform/pm/resource.h"

namespace pm::rc {

// Turns resource source text into a Module and collects what is wrong with it. A Parser cuts each
// line into tokens, reads them through a Statement and gathers a block until its end line stores
// it in the module. A faulty line throws LineError, which Run records before going on with the
// next line. Finish must follow the last file, because shared items and ids can cross files; it
// expands, checks and sorts, then loads pictures and data. The diagnostics list ties the steps
// together: its growth marks a block or source as failed, and Finish succeeds only when it is
// empty.
std::string Diagnostic::Text() const {
    return where.file + ":" + std::to_string(where.line) + ": " + message;
}

// Binary mode keeps the bytes as they are on disk, which pictures need. Reaching the end is no
// failure, so only bad() is tested, and an empty file gives true with no bytes.
bool ReadDiskFile(const std::string& path, std::string* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

Compiler::Compiler(FileReader reader) : reader_(std::move(reader)) {}

void Compiler::Error(const Location& where, std::string message) {
    diagnostics_.push_back({where, std::move(message)});
}

namespace {

// ---------------------------------------------------------------- lexer

constexpr long kMaxId = 65535;

// The number 007 keeps its spelling in text for messages, while value holds 7 for the range
// checks.
struct Token {
    enum Kind { Word, Number, Str, Plus };
    Kind kind;
    std::string text;   // word, string contents, or the number as written
    long value = 0;     // numbers
};

// A failed statement: the message for the current line.
struct LineError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

bool IsWordStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
// A hyphen or dot can continue a word but not start one. A plus sign is in neither set, so
// Ctrl+Shift splits into three tokens without needing spaces.
bool IsWordChar(char c) { return IsWordStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the UTF-8 sequence at s (of n bytes), 0 when it is not valid.
size_t Utf8Length(const unsigned char* s, size_t n) {
    // The first byte is read without a check, so n must be at least 1; callers test for empty text
    // first.
    unsigned char c = s[0];
    size_t len;
    uint32_t cp;
    if (c < 0x80) return 1;
    // 0xC0 and 0xC1 are left out because they could only begin an overlong form of an ASCII
    // character; lead bytes above 0xF4 would pass the last code point, 0x10FFFF.
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (n < len) return 0;
    for (size_t i = 1; i < len; ++i) {
        if ((s[i] & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits. For E2 82 AC, cp goes from 0x02 to 0x82 and then
        // to 0x20AC.
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    // Some sequences have the right shape but a forbidden value: overlong forms such as E0 80 80,
    // which decodes to 0, the surrogates D800 to DFFF, and values beyond 0x10FFFF.
    if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
        (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
        return 0;
    return len;
}

bool ValidUtf8(const std::string& s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    for (size_t i = 0; i < s.size();) {
        size_t len = Utf8Length(p + i, s.size() - i);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

// Splits one line into tokens. The line must not contain its newline; a carriage return counts as
// a blank, so files with CR LF line ends read the same. An empty line or one with just a comment
// gives no tokens, which StatementLine ignores.
std::vector<Token> Tokenize(const std::string& line) {
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            // The rest of the line is a comment. A # inside quotes does not get here, since the
            // string branch consumes it.
            break;
        } else if (c == '+') {
            tokens.push_back({Token::Plus, "+"});
            ++i;
        } else if (c == '"') {
            std::string text;
            ++i;
            // Scans to the closing quote on the same line; a string cannot run over several lines.
            // Both reads, of a character and of the one after a backslash, first check for the end
            // of the line, so a line ending in a backslash is reported as an unclosed string.
            for (;;) {
                if (i >= line.size()) throw LineError("string not closed by '\"'");
                char d = line[i++];
                if (d == '"') break;
                if (d != '\\') {
                    text += d;
                    continue;
                }
                if (i >= line.size()) throw LineError("string not closed by '\"'");
                char e = line[i++];
                switch (e) {
                case '"': text += '"'; break;
                case '\\': text += '\\'; break;
                case 't': text += '\t'; break;
                case 'n': text += '\n'; break;
                default: throw LineError(std::string("unknown escape '\\") + e + "' in string (use \\\" \\\\ \\t or \\n)");
                }
            }
            // The token may be empty: "" is a valid string, and statements that need content check
            // for it themselves.
            tokens.push_back({Token::Str, text});
        } else if (IsDigit(c) || (c == '-' && i + 1 < line.size() && IsDigit(line[i + 1]))) {
            size_t start = i++;
            while (i < line.size() && IsDigit(line[i])) ++i;
            // Rejects a number that runs into a word character, so that 12ab is not read as 12
            // followed by ab. The message quotes up to the first wrong character, here '12a'.
            // Decimals such as 1.5 fail the same way.
            if (i < line.size() && IsWordChar(line[i]))
                throw LineError("'" + line.substr(start, i + 1 - start) + "' is not a number");
            std::string text = line.substr(start, i - start);
            // The limit is on characters, with the sign and leading zeros counted. The largest
            // number left, 999999999, fits a 32-bit long, so stol below cannot throw an exception
            // that Run does not catch.
            if (text.size() > 9) throw LineError("number " + text + " is out of range");
            tokens.push_back({Token::Number, text, std::stol(text)});
        } else if (IsWordStart(c)) {
            size_t start = i;
            while (i < line.size() && IsWordChar(line[i])) ++i;
            tokens.push_back({Token::Word, line.substr(start, i - start)});
        } else {
            throw LineError(std::string("unexpected character '") + c + "'");
        }
    }
    return tokens;
}

std::string Describe(const Token& t) {
    switch (t.kind) {
    case Token::Str: return "string \"" + t.text + "\"";
    case Token::Plus: return "'+'";
    default: return "'" + t.text + "'";
    }
}

// The tokens of one statement with a read position.
class Statement {
public:
    explicit Statement(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

    bool AtEnd() const { return pos_ >= tokens_.size(); }
    // Valid only while AtEnd is false, as is Next: neither checks the position. The reading
    // methods below test AtEnd first.
    const Token& Peek() const { return tokens_[pos_]; }
    bool PeekWord(const char* word) const {
        return !AtEnd() && Peek().kind == Token::Word && Peek().text == word;
    }
    const Token& Next() { return tokens_[pos_++]; }

    // Word, Text and Number each take one token of their kind or throw. A mismatch leaves the
    // position alone, so Expected can name the token found. The argument is the phrase that
    // follows "expected" in the message.
    std::string Word(const char* what) {
        if (AtEnd() || Peek().kind != Token::Word) throw LineError(Expected(what));
        return Next().text;
    }
    std::string Text(const char* what) {
        if (AtEnd() || Peek().kind != Token::Str) throw LineError(Expected(what));
        return Next().text;
    }
    // Both limits are inclusive. The token is consumed before the range check, which is harmless
    // because the throw ends the whole statement.
    long Number(const char* what, long min, long max) {
        if (AtEnd() || Peek().kind != Token::Number) throw LineError(Expected(what));
        const Token& t = Next();
        if (t.value < min || t.value > max)
            throw LineError(std::string(what) + " " + t.text + " is out of range (" +
                            std::to_string(min) + " to " + std::to_string(max) + ")");
        return t.value;
    }
    uint32_t Id(const char* what) { return static_cast<uint32_t>(Number(what, 0, kMaxId)); }
    // Each statement calls this after its last part. Without it, surplus tokens would be dropped
    // silently.
    void Done() {
        if (!AtEnd()) throw LineError("unexpected " + Describe(Peek()) + " at the end of the line");
    }

private:
    std::string Expected(const char* what) const {
        return std::string("expected ") + what + (AtEnd() ? " at the end of the line" : ", found " + Describe(Peek()));
    }

    std::vector<Token> tokens_;
    size_t pos_ = 0;
};

// Parses "Ctrl+Shift+Tab" or Ctrl+"=" into an accelerator.
void ParseKey(Statement& st, Accel* accel) {
    // Each turn takes either the key, which ends the loop, or a modifier with its plus sign.
    // Ctrl+Shift+Tab takes two turns for the modifiers and a third for Tab. The modifiers are
    // bits, so their order does not matter.
    for (;;) {
        if (st.AtEnd()) throw LineError("expected a key such as Delete, F6 or \"=\" at the end of the line");
        const Token& t = st.Next();
        if (t.kind == Token::Str) {
            const auto* p = reinterpret_cast<const unsigned char*>(t.text.data());
            // One character means one code point, not one byte: é is two bytes, and its sequence
            // length 2 equals the size of the text. The empty test must come first because
            // Utf8Length reads a byte at once.
            if (t.text.empty() || Utf8Length(p, t.text.size()) != t.text.size())
                throw LineError("key \"" + t.text + "\" must be one character");
            accel->character = true;
            accel->key = t.text;
            return;
        }
        if (t.kind != Token::Word) throw LineError("expected a key, found " + Describe(t));
        uint8_t modifier = t.text == "Shift" ? ACCEL_SHIFT
                           : t.text == "Ctrl" ? ACCEL_CTRL
                           : t.text == "Alt"  ? ACCEL_ALT
                                              : 0;
        // A word that is no modifier must be the key itself. It is compared exactly, so the case
        // of the letters counts.
        if (modifier == 0) {
            bool known = std::any_of(std::begin(kAccelKeyNames), std::end(kAccelKeyNames),
                                     [&](const char* n) { return t.text == n; });
            if (!known)
                throw LineError("unknown key '" + t.text +
                                "' (key names are Delete, Insert, Home, End, PageUp, PageDown, Up, Down, "
                                "Left, Right, Tab, Esc, Newline, Enter, Backspace, Space, F1 to F24; "
                                "a character key is written in quotes)");
            accel->key = t.text;
            return;
        }
        if (accel->modifiers & modifier) throw LineError("modifier " + t.text + " given twice");
        accel->modifiers |= modifier;
        // A modifier alone is no key. Demanding the plus sign here also stops a following command
        // id from being taken for the key.
        if (st.AtEnd() || st.Peek().kind != Token::Plus)
            throw LineError("expected '+' and a key after " + t.text);
        st.Next();
    }
}

} // namespace

// ---------------------------------------------------------------- statements

// Reads one source file into the compiler's module.
class Parser {
public:
    Parser(Compiler& compiler, const std::string& path) : c_(compiler), path_(path) {
        // The folder keeps its slash so that Resolve can simply join: res/app.rc gives res/, and a
        // path without a slash gives an empty folder.
        size_t slash = path.rfind('/');
        folder_ = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    }

    void Run(const std::string& text) {
        // The whole text is checked before any line is read, so the tokenizer and the key check
        // can rely on valid sequences. A file that fails gets this one error and none of its
        // statements are read.
        if (!ValidUtf8(text)) {
            // Find the line for the message.
            int line = 1;
            size_t start = 0;
            // The loop runs one step past the last character so that a final line without a
            // newline is tested too. A newline byte is never part of a longer sequence, so cutting
            // at newlines cannot break a valid character, and some line must fail.
            for (size_t i = 0; i <= text.size(); ++i) {
                if (i == text.size() || text[i] == '\n') {
                    if (!ValidUtf8(text.substr(start, i - start))) break;
                    ++line;
                    start = i + 1;
                }
            }
            c_.Error({path_, line}, "text is not valid UTF-8");
            return;
        }
        int lineNo = 0;
        size_t pos = 0;
        while (pos < text.size()) {
            size_t nl = text.find('\n', pos);
            if (nl == std::string::npos) nl = text.size();
            std::string line = text.substr(pos, nl - pos);
            pos = nl + 1;
            ++lineNo;
            // Set before the line is read, since both the error below and the nodes the line
            // creates take their location from it.
            where_ = {path_, lineNo};
            try {
                // The open block decides how a line is read. Help text skips the tokenizer, so
                // quotes and # are ordinary characters there.
                if (block_ == Block::Help)
                    HelpLine(line);
                else
                    StatementLine(Statement(Tokenize(line)));
            } catch (const LineError& e) {
                c_.Error(where_, e.what());
            }
        }
        // An unclosed block is reported at its header line, where the reader can find it, and what
        // it gathered is not stored. Strings are the exception: they went into the module line by
        // line.
        if (block_ != Block::None) c_.Error(blockStart_, blockName_ + " is not closed by 'end'");
    }

private:
    enum class Block { None, Strings, Menu, Shared, Accelerators, Dialog, Help };

    // Opens a block before its header line is read, so that a faulty header
    // still pairs with its 'end'; Opened marks the header as sound.
    void Open(Block block, const char* kind) {
        block_ = block;
        blockName_ = kind;
        blockStart_ = where_;
        // Taken before the header is parsed, so that End can tell from a larger count that an
        // error occurred since.
        blockErrors_ = c_.diagnostics_.size();
        broken_ = true;
        // Pull-downs left open by an earlier block would otherwise catch the entries and end lines
        // of this one.
        pulldowns_.clear();
    }
    void Opened(std::string name) {
        blockName_ = std::move(name);
        broken_ = false;
    }

    void StatementLine(Statement st) {
        if (st.AtEnd()) return;
        // Handled before the switch, so one end statement serves every block except help, whose
        // lines do not come through here.
        if (st.PeekWord("end")) {
            st.Next();
            st.Done();
            End();
            return;
        }
        switch (block_) {
        case Block::None: TopLevel(st); break;
        case Block::Strings: StringLine(st); break;
        case Block::Menu:
        case Block::Shared: MenuLine(st); break;
        case Block::Accelerators: AccelLine(st); break;
        case Block::Dialog: DialogLine(st); break;
        case Block::Help: break;
        }
    }

    void End() {
        if (block_ == Block::None) throw LineError("'end' without a block to close");
        Module& m = c_.module_;
        // A block with an error inside (or in its header) is dropped without
        // further checks, which would only repeat the error.
        bool faulty = broken_ || c_.diagnostics_.size() > blockErrors_;
        // With pull-downs open, end closes the innermost one. It is taken off the stack before
        // Entries is called, so Entries then yields the list that encloses it: the next pull-down
        // out, or the menu itself.
        if ((block_ == Block::Menu || block_ == Block::Shared) && !pulldowns_.empty()) {
            MenuNode done = std::move(pulldowns_.back());
            pulldowns_.pop_back();
            // The pull-down has already left the stack, so later end lines still pair up although
            // its content is dropped.
            if (faulty) return;
            if (done.items.empty()) throw LineError("pull-down \"" + done.text + "\" has no items");
            Entries().push_back(std::move(done));
            return;   // the menu itself stays open
        }
        Block closing = block_;
        // The block is closed before the checks below can throw. Otherwise an empty menu would
        // stay open and the statements after it would be read as menu lines.
        block_ = Block::None;
        if (faulty) return;
        switch (closing) {
        case Block::None:
        case Block::Strings:
        case Block::Help: break;
        case Block::Menu:
            if (menu_.items.empty()) throw LineError("menu " + std::to_string(menu_.id) + " has no items");
            m.menus.push_back(std::move(menu_));
            break;
        case Block::Shared:
            if (shared_.items.empty()) throw LineError("menu items '" + shared_.name + "' are empty");
            m.sharedItems.push_back(std::move(shared_));
            break;
        case Block::Accelerators:
            if (accel_.entries.empty())
                throw LineError("accelerator table " + std::to_string(accel_.id) + " has no keys");
            m.accelTables.push_back(std::move(accel_));
            break;
        case Block::Dialog:
            // Only the size is required of a dialog; its position stays 0, 0 without an at line,
            // and it may have no controls.
            if (!dialog_.sized) throw LineError("dialog " + std::to_string(dialog_.id) + " has no 'size'");
            m.dialogs.push_back(std::move(dialog_));
            break;
        }
    }

    void TopLevel(Statement& st) {
        std::string kw = st.Word("a statement (strings, menu, menuitems, accelerators, dialog, help, "
                                 "bitmap, pointer or data)");
        Module& m = c_.module_;
        // Every block statement follows the same order: Open, read the header, Done, Opened. If
        // the header throws, the block is open but broken, so its lines are still read as its own
        // and its end line finds a block to close.
        if (kw == "strings") {
            Open(Block::Strings, "strings");
            st.Done();
            Opened("strings");
        } else if (kw == "menu") {
            Open(Block::Menu, "a menu");
            menu_ = Menu{st.Id("a menu id"), {}, where_};
            st.Done();
            Opened("menu " + std::to_string(menu_.id));
        } else if (kw == "menuitems") {
            Open(Block::Shared, "menu items");
            shared_ = SharedMenuItems{st.Word("a name for the menu items"), {}, where_};
            st.Done();
            Opened("menu items '" + shared_.name + "'");
        } else if (kw == "accelerators") {
            Open(Block::Accelerators, "an accelerator table");
            accel_ = AccelTable{st.Id("an accelerator table id"), {}, where_};
            st.Done();
            Opened("accelerator table " + std::to_string(accel_.id));
        } else if (kw == "dialog") {
            Open(Block::Dialog, "a dialog");
            dialog_ = Dialog{};
            dialog_.id = st.Id("a dialog id");
            dialog_.where = where_;
            st.Done();
            Opened("dialog " + std::to_string(dialog_.id));
        } else if (kw == "help") {
            Open(Block::Help, "a help panel");
            // Text left from an earlier panel without an end line must not leak into this one.
            paragraph_.clear();
            help_ = Help{st.Id("a help panel id"), st.Text("the panel's title in quotes"), {}, where_};
            st.Done();
            Opened("help panel " + std::to_string(help_.id));
        } else if (kw == "bitmap" || kw == "pointer" || kw == "data") {
            FileResource r;
            r.id = st.Id(kw == "bitmap" ? "a bitmap id" : kw == "pointer" ? "a pointer id" : "a data id");
            r.path = Resolve(st.Text("a file name in quotes"));
            r.where = where_;
            // Only pointers accept this clause. After a bitmap or data statement the word reaches
            // Done and is reported as unexpected.
            if (kw == "pointer" && st.PeekWord("hotspot")) {
                st.Next();
                r.hotspotX = static_cast<int>(st.Number("the hot spot's x", 0, kMaxId));
                r.hotspotY = static_cast<int>(st.Number("the hot spot's y", 0, kMaxId));
            }
            st.Done();
            (kw == "bitmap" ? m.bitmaps : kw == "pointer" ? m.pointers : m.data).push_back(std::move(r));
        } else {
            throw LineError("unknown statement '" + kw + "' (expected strings, menu, menuitems, accelerators, "
                            "dialog, help, bitmap, pointer or data)");
        }
    }

    void StringLine(Statement& st) {
        String s;
        s.id = st.Id("a string id");
        s.text = st.Text("the string's text in quotes");
        s.where = where_;
        st.Done();
        // Stored at once rather than at the end line, so a faulty line loses just its own string
        // and a strings block may be empty.
        c_.module_.strings.push_back(std::move(s));
    }

    // The list that the current line adds to. The reference holds only until pulldowns_ changes,
    // so callers use it immediately.
    std::vector<MenuNode>& Entries() {
        if (!pulldowns_.empty()) return pulldowns_.back().items;
        return block_ == Block::Menu ? menu_.items : shared_.items;
    }

    void MenuLine(Statement& st) {
        std::string kw = st.Word("item, separator, pulldown, use or end");
        MenuNode node;
        node.where = where_;
        if (kw == "separator") {
            node.kind = MenuNode::Separator;
            st.Done();
            Entries().push_back(std::move(node));
            return;
        }
        if (kw == "use") {
            node.kind = MenuNode::Use;
            node.useName = st.Word("the name of shared menu items");
            st.Done();
            // The name is not looked up yet: the shared items may be defined further down or in
            // another file. Finish resolves it.
            Entries().push_back(std::move(node));
            return;
        }
        if (kw != "item" && kw != "pulldown")
            throw LineError("unknown menu entry '" + kw + "' (expected item, separator, pulldown, use or end)");
        node.kind = kw == "item" ? MenuNode::Item : MenuNode::Pulldown;
        node.text = st.Text("the entry's text in quotes");
        node.id = st.Id("the entry's id");
        // Both attributes may follow in either order. The reference picks the flag to set, so one
        // test catches a repeat of either.
        while (!st.AtEnd()) {
            std::string flag = st.Word("disabled or checked");
            if (flag != "disabled" && flag != "checked")
                throw LineError("unknown attribute '" + flag + "' (expected disabled or checked)");
            bool& attr = flag == "disabled" ? node.disabled : node.checked;
            if (attr) throw LineError("attribute " + flag + " given twice");
            attr = true;
        }
        // A pull-down waits on the stack to gather its entries and joins its parent list at its
        // end line; an item is complete at once.
        if (node.kind == MenuNode::Pulldown)
            pulldowns_.push_back(std::move(node));
        else
            Entries().push_back(std::move(node));
    }

    void AccelLine(Statement& st) {
        std::string kw = st.Word("key or end");
        if (kw != "key") throw LineError("unknown statement '" + kw + "' in an accelerator table (expected key or end)");
        Accel a;
        a.where = where_;
        ParseKey(st, &a);
        a.command = st.Id("the command id");
        st.Done();
        accel_.entries.push_back(std::move(a));
    }

    // Style names up to the end of the line or the next clause keyword.
    static std::vector<std::string> Styles(Statement& st, std::initializer_list<const char*> stops) {
        std::vector<std::string> styles;
        while (!st.AtEnd()) {
            // Stops before the keyword without consuming it, so the caller's loop reads it as the
            // next clause. In "style A B at 1 2" the styles are A and B. An empty stop list takes
            // the whole line. The names are kept as written, unchecked.
            if (std::any_of(stops.begin(), stops.end(), [&](const char* w) { return st.PeekWord(w); })) break;
            styles.push_back(st.Word("a style name"));
        }
        if (styles.empty()) throw LineError("expected a style name after 'style'");
        return styles;
    }

    void DialogLine(Statement& st) {
        std::string kw = st.Word("title, at, size, style, font, control or end");
        if (kw == "title") {
            dialog_.title = st.Text("the title in quotes");
        } else if (kw == "at") {
            dialog_.x = Coordinate(st, "x");
            dialog_.y = Coordinate(st, "y");
        } else if (kw == "size") {
            dialog_.cx = Extent(st, "width");
            dialog_.cy = Extent(st, "height");
            dialog_.sized = true;
        } else if (kw == "style") {
            dialog_.styles = Styles(st, {});
        } else if (kw == "font") {
            dialog_.font = st.Text("the font in quotes, such as \"8.Helv\"");
        } else if (kw == "control") {
            ControlLine(st);
            // ControlLine reads to the end of the line itself, so the Done below is not needed.
            return;
        } else {
            throw LineError("unknown statement '" + kw + "' in a dialog (expected title, at, size, style, font, "
                            "control or end)");
        }
        st.Done();
    }

    void ControlLine(Statement& st) {
        Control c;
        c.where = where_;
        // The class may be written as a plain word or in quotes; quotes allow names that do not
        // form a word.
        if (!st.AtEnd() && st.Peek().kind == Token::Str)
            c.className = st.Next().text;
        else
            c.className = st.Word("the control's class");
        if (st.PeekWord("none")) {
            st.Next();
            c.id = CONTROL_NO_ID;
        } else {
            // The upper limit excludes CONTROL_NO_ID, so a written number cannot be mistaken for
            // none.
            c.id = static_cast<uint32_t>(st.Number("the control's id (or none)", 0, CONTROL_NO_ID - 1));
        }
        c.text = st.Text("the control's text in quotes");
        bool placed = false, sized = false;
        // The clauses come in any order, and a repeated one replaces the earlier values. The two
        // flags record presence, because 0 is a valid coordinate and extent and so cannot show
        // that a clause is absent.
        while (!st.AtEnd()) {
            std::string kw = st.Word("at, size or style");
            if (kw == "at") {
                c.x = Coordinate(st, "x");
                c.y = Coordinate(st, "y");
                placed = true;
            } else if (kw == "size") {
                c.cx = Extent(st, "width");
                c.cy = Extent(st, "height");
                sized = true;
            } else if (kw == "style") {
                c.styles = Styles(st, {"at", "size"});
            } else {
                throw LineError("unknown clause '" + kw + "' of a control (expected at, size or style)");
            }
        }
        if (!placed || !sized) throw LineError("a control needs 'at X Y' and 'size WIDTH HEIGHT'");
        dialog_.controls.push_back(std::move(c));
    }

    static int Coordinate(Statement& st, const char* what) {
        return static_cast<int>(st.Number(what, -32768, 32767));
    }
    static int Extent(Statement& st, const char* what) {
        return static_cast<int>(st.Number(what, 0, 32767));
    }

    void HelpLine(const std::string& raw) {
        size_t b = raw.find_first_not_of(" \t\r");
        // Trims both ends, so indentation and a carriage return do not reach the text. A line of
        // blanks becomes empty and ends the paragraph.
        std::string line = b == std::string::npos ? "" : raw.substr(b, raw.find_last_not_of(" \t\r") + 1 - b);
        if (line == "end") {
            // The last paragraph usually has no blank line after it, so it must be stored before
            // the check for an empty panel.
            EndParagraph();
            block_ = Block::None;
            // A broken header has already been reported, and help_ was not filled from it.
            if (broken_) return;
            if (help_.paragraphs.empty())
                throw LineError("help panel " + std::to_string(help_.id) + " has no text");
            c_.module_.helpPanels.push_back(std::move(help_));
            return;
        }
        if (line.empty()) {
            EndParagraph();
            return;
        }
        // Source lines of one paragraph are joined by a single space, so line breaks in the source
        // do not show.
        if (!paragraph_.empty()) paragraph_ += ' ';
        paragraph_ += line;
    }

    void EndParagraph() {
        // Several blank lines in a row add nothing, because the paragraph is empty after the
        // first.
        if (!paragraph_.empty()) help_.paragraphs.push_back(std::move(paragraph_));
        // A moved-from string has no guaranteed content, so it is cleared before the next line is
        // appended.
        paragraph_.clear();
    }

    std::string Resolve(const std::string& name) const {
        if (name.empty()) throw LineError("the file name is empty");
        // From res/app.rc, icons/a.png becomes res/icons/a.png; a name starting with a slash is
        // used as it stands.
        return name[0] == '/' ? name : folder_ + name;
    }

    Compiler& c_;
    std::string path_;
    std::string folder_;
    Location where_;
    Block block_ = Block::None;
    bool broken_ = false;     // the open block's header had an error
    size_t blockErrors_ = 0;  // diagnostics before the open block
    std::string blockName_;
    Location blockStart_;
    Menu menu_;
    SharedMenuItems shared_;
    std::vector<MenuNode> pulldowns_;   // open pull-downs, innermost last
    AccelTable accel_;
    Dialog dialog_;
    Help help_;
    std::string paragraph_;
};

bool Compiler::AddFile(const std::string& path) {
    std::string text;
    // Recorded before reading, so inputs also lists a file that could not be read.
    inputs_.push_back(path);
    if (!reader_(path, &text)) {
        Error({path, 0}, "cannot read the file");
        return false;
    }
    return AddSource(path, text);
}

bool Compiler::AddSource(const std::string& path, const std::string& text) {
    // Comparing counts makes the result concern this source alone; errors from earlier sources do
    // not turn it false.
    size_t before = diagnostics_.size();
    Parser(*this, path).Run(text);
    return diagnostics_.size() == before;
}

// ---------------------------------------------------------------- Finish

namespace {

std::string Where(const Location& l) { return l.file + ":" + std::to_string(l.line); }

// Replaces every Use by the shared items it names, recursively.
class Expander {
public:
    Expander(const std::vector<SharedMenuItems>& shared, std::function<void(const Location&, std::string)> error)
        : error_(std::move(error)) {
        // Keeps pointers into the caller's vector, which must not change while the expander is in
        // use. For a name defined twice, emplace keeps the first definition.
        for (const SharedMenuItems& s : shared) byName_.emplace(s.name, &s);
    }

    std::vector<MenuNode> Expand(const std::vector<MenuNode>& items) {
        std::vector<MenuNode> out;
        for (const MenuNode& n : items) {
            if (n.kind != MenuNode::Use) {
                MenuNode copy = n;
                // The copied entries are replaced by their expansion, so a use inside a pull-down
                // is resolved at any depth. For plain items this is an empty list.
                copy.items = Expand(n.items);
                out.push_back(std::move(copy));
                continue;
            }
            auto it = byName_.find(n.useName);
            if (it == byName_.end()) {
                error_(n.where, "menu items '" + n.useName + "' are not defined");
                continue;
            }
            // active_ holds the names being expanded at this moment. If A uses B and B uses A, the
            // inner A is found here and reported, where the recursion would otherwise never end.
            if (active_.count(n.useName)) {
                error_(n.where, "menu items '" + n.useName + "' use themselves");
                continue;
            }
            active_.insert(n.useName);
            std::vector<MenuNode> inner = Expand(it->second->items);
            // Removed again afterwards, so using the same items twice side by side is not taken
            // for a cycle.
            active_.erase(n.useName);
            // The inserted entries keep their own locations, so later errors about them point to
            // the shared definition.
            for (MenuNode& m : inner) out.push_back(std::move(m));
        }
        return out;
    }

private:
    std::map<std::string, const SharedMenuItems*> byName_;
    std::set<std::string> active_;
    std::function<void(const Location&, std::string)> error_;
};

// Reports an id given twice within one menu (commands find their item by id).
void CheckMenuIds(const std::vector<MenuNode>& items, std::map<uint32_t, Location>& seen, uint32_t menuId,
                  const std::function<void(const Location&, std::string)>& error) {
    for (const MenuNode& n : items) {
        // Separators carry no id from the source; their default 0 would clash with one another and
        // with a real id 0.
        if (n.kind == MenuNode::Separator) continue;
        auto [it, fresh] = seen.emplace(n.id, n.where);
        if (!fresh)
            error(n.where, "id " + std::to_string(n.id) + " appears twice in menu " + std::to_string(menuId) +
                               " (first at " + Where(it->second) + ")");
        // The same map goes down the levels, so an id in a pull-down also clashes with one outside
        // it.
        CheckMenuIds(n.items, seen, menuId, error);
    }
}

template <typename T>
void SortAndCheck(std::vector<T>& table, const char* what,
                  const std::function<void(const Location&, std::string)>& error) {
    // Equal ids end up next to each other, so comparing neighbours finds every repeat. The stable
    // sort keeps their reading order, so the later definition is reported against the one before
    // it.
    std::stable_sort(table.begin(), table.end(), [](const T& a, const T& b) { return a.id < b.id; });
    for (size_t i = 1; i < table.size(); ++i)
        if (table[i].id == table[i - 1].id)
            error(table[i].where, std::string(what) + " " + std::to_string(table[i].id) + " is already defined at " +
                                      Where(table[i - 1].where));
}

uint32_t BigEndian32(const std::string& b, size_t at) {
    // The step through unsigned char matters where char is signed: 0x89 would otherwise widen to
    // 0xFFFFFF89 and spoil the upper bytes. The bytes 00 00 01 00 give 256. The caller ensures
    // that four bytes exist.
    auto u = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(b[at + i])); };
    return (u(0) << 24) | (u(1) << 16) | (u(2) << 8) | u(3);
}

// Reads the size of a PNG file from its header chunk; false when the bytes
// are not a PNG file.
bool PngSize(const std::string& bytes, uint32_t* width, uint32_t* height) {
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    // 33 bytes are the 8-byte signature plus a complete IHDR chunk: length 4, type 4, data 13 and
    // checksum 4. This makes the fixed offsets below valid; the checksum itself is not compared.
    if (bytes.size() < 33 || bytes.compare(0, 8, kSignature, 8) != 0) return false;
    if (BigEndian32(bytes, 8) != 13 || bytes.compare(12, 4, "IHDR") != 0) return false;
    *width = BigEndian32(bytes, 16);
    *height = BigEndian32(bytes, 20);
    // Each side must lie between 1 and 4096 pixels.
    return *width > 0 && *height > 0 && *width <= 4096 && *height <= 4096;
}

} // namespace

bool Compiler::Finish() {
    auto error = [this](const Location& l, std::string m) { Error(l, std::move(m)); };
    Module& m = module_;

    // Must precede the Expander, which points into this vector. Sorting brings equal names
    // together for the check below.
    std::stable_sort(m.sharedItems.begin(), m.sharedItems.end(),
                     [](const SharedMenuItems& a, const SharedMenuItems& b) { return a.name < b.name; });
    for (size_t i = 1; i < m.sharedItems.size(); ++i)
        if (m.sharedItems[i].name == m.sharedItems[i - 1].name)
            error(m.sharedItems[i].where, "menu items '" + m.sharedItems[i].name + "' are already defined at " +
                                              Where(m.sharedItems[i - 1].where));
    Expander expander(m.sharedItems, error);
    for (Menu& menu : m.menus) {
        menu.items = expander.Expand(menu.items);
        std::map<uint32_t, Location> seen;
        // Runs on the expanded list, so an id that comes in through shared items is checked
        // against the menu's own ids.
        CheckMenuIds(menu.items, seen, menu.id, error);
    }

    for (AccelTable& t : m.accelTables) {
        std::map<std::pair<uint8_t, std::string>, Location> seen;
        for (const Accel& a : t.entries) {
            // Modifiers and key together identify an entry: Ctrl+F6 and Shift+F6 may stand side by
            // side, while Ctrl+Shift+F6 and Shift+Ctrl+F6 have equal bits and clash.
            auto [it, fresh] = seen.emplace(std::make_pair(a.modifiers, a.key), a.where);
            if (!fresh)
                error(a.where, "the key is given twice in accelerator table " + std::to_string(t.id) +
                                   " (first at " + Where(it->second) + ")");
        }
    }

    for (Dialog& d : m.dialogs) {
        std::map<uint32_t, Location> seen;
        for (const Control& c : d.controls) {
            auto [it, fresh] = seen.emplace(c.id, c.where);
            // Any number of controls may go without an id, so repeats of CONTROL_NO_ID are
            // allowed.
            if (!fresh && c.id != CONTROL_NO_ID)
                error(c.where, "control id " + std::to_string(c.id) + " appears twice in dialog " +
                                   std::to_string(d.id) + " (first at " + Where(it->second) + ")");
        }
    }

    SortAndCheck(m.menus, "menu", error);
    SortAndCheck(m.accelTables, "accelerator table", error);
    SortAndCheck(m.dialogs, "dialog", error);
    SortAndCheck(m.strings, "string", error);
    SortAndCheck(m.helpPanels, "help panel", error);
    SortAndCheck(m.bitmaps, "bitmap", error);
    SortAndCheck(m.pointers, "pointer", error);
    SortAndCheck(m.data, "data", error);

    auto readFile = [&](FileResource& r) {
        // Pictures and data files join the inputs here, so the dependency list is complete only
        // after Finish.
        inputs_.push_back(r.path);
        if (!reader_(r.path, &r.bytes)) {
            error(r.where, "cannot read '" + r.path + "'");
            return false;
        }
        return true;
    };
    for (std::vector<FileResource>* pictures : {&m.bitmaps, &m.pointers}) {
        for (FileResource& r : *pictures) {
            // A failed file has already been reported; the loop goes on so that one run names all
            // the faulty files.
            if (!readFile(r)) continue;
            if (!PngSize(r.bytes, &r.width, &r.height)) {
                error(r.where, "'" + r.path + "' is not a PNG file");
                continue;
            }
            // Positions count from 0, so a picture 16 wide allows x from 0 to 15. Bitmaps keep
            // their default hot spot 0, 0, which fits every picture that PngSize accepts.
            if (static_cast<uint32_t>(r.hotspotX) >= r.width || static_cast<uint32_t>(r.hotspotY) >= r.height)
                error(r.where, "the hot spot " + std::to_string(r.hotspotX) + " " + std::to_string(r.hotspotY) +
                                   " lies outside the " + std::to_string(r.width) + " x " +
                                   std::to_string(r.height) + " picture");
        }
    }
    // The result can be ignored because readFile has recorded any failure, and the return below
    // sees it.
    for (FileResource& r : m.data) readFile(r);
    return diagnostics_.empty();
}

} // namespace pm::rc

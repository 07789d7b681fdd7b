// The resource compiler (platform/pm/rc, the tool that builds this folder)
// reads every kind of resource into its model, refuses malformed sources with
// "file:line: message", checks ids across files and writes C++ that keeps
// every text intact.
#include "platform/pm/rc/rccompile.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/pm/resource.h"

namespace {

using namespace pm::rc;

// The first 33 bytes of a PNG file of the given size: what the compiler reads.
std::string PngHeader(uint32_t w, uint32_t h) {
    // The explicit length keeps the zero bytes, which would otherwise end the string at the first
    // of them: 8 signature bytes, 4 for the chunk length (13, high byte first) and 4 for the chunk
    // name make 16.
    std::string b("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // PNG stores numbers high byte first, so a width of 16 becomes 00 00 00 10 at offset 16 and
    // the height follows at offset 20.
    for (uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) b += static_cast<char>((v >> shift) & 0xFF);
    // Bit depth 8, colour type 6 (RGB with alpha), then zero for compression, filter and
    // interlace. These 5 bytes complete the 13 announced above.
    b += std::string("\x08\x06\0\0\0", 5);
    // Four arbitrary bytes stand where the checksum belongs and bring the total to 16 + 8 + 5 + 4
    // = 33. The tests below expect such a header to be accepted, so a checksum test in the
    // compiler would need real values here.
    b += "CRC!";
    return b;
}

// A compiler over in-memory files.
class RcTest : public ::testing::Test {
protected:
    // The reader captures the fixture, not a copy of the map, so a test can fill files after
    // construction as long as it does so before calling Compile.
    RcTest()
        : compiler([this](const std::string& path, std::string* bytes) {
              auto it = files.find(path);
              // A path that is not in the map counts as an unreadable file, which is how a test
              // provokes "cannot read".
              if (it == files.end()) return false;
              *bytes = it->second;
              return true;
          }) {}

    // Compiles the sources (file name → text) and returns the diagnostics,
    // one a line.
    std::string Compile(const std::map<std::string, std::string>& sources) {
        // The map hands the sources over sorted by name, so a.tbr comes before b.tbr and holds the
        // first definition when both define an id. The result of AddSource is not needed here,
        // because a refused source shows up in the diagnostics.
        for (auto& [name, text] : sources) compiler.AddSource(name, text);
        // Finish must follow the last source: a shared menu may be defined in a later file than
        // its use, and duplicate ids can only be found once every file is in.
        compiler.Finish();
        std::string out;
        for (const Diagnostic& d : compiler.diagnostics()) out += d.Text() + "\n";
        return out;
    }

    // Declared before the compiler, whose reader looks into it, so the map is built first and
    // destroyed last.
    std::map<std::string, std::string> files;
    Compiler compiler;
};

// One source holds all the kinds, with the less usual spellings mixed in, and the model is then
// compared field by field.
TEST_F(RcTest, ReadsEveryKindOfResource) {
    // The keys carry "res/" because the source is res/main.tbr and names its pictures relative to
    // itself. Width and height differ so that swapping them would be noticed.
    files["res/pics/tool.png"] = PngHeader(16, 15);
    files["res/pics/arrow.png"] = PngHeader(32, 32);
    files["res/blob.bin"] = std::string("\0\1\2", 3);
    // A raw string, so the backslashes reach the resource compiler as written: \t here is two
    // characters which the compiler itself has to turn into a tab.
    std::string diagnostics = Compile({{"res/main.tbr", R"(# all kinds
strings
    7 "Tab\there, \"quoted\", back\\slash, café"
end
menuitems Shared
    item "~Tile" 149
    separator
end
menu 5   # a comment after a statement
    pulldown "~File" 110
        item "E~xit\tAlt-F4" 124 checked disabled
        pulldown "~Align" 215 disabled
            item "~Left" 207
        end
        use Shared
    end
    item "~Bare" 9
end
accelerators 3
    key Ctrl+Shift+Tab 287
    key Ctrl+"=" 217
    key Alt+F4 124
end
dialog 102
    title "Name"
    at 10 -20
    size 228 52
    style border moveable
    font "8.Helv"
    control static none "~Name" at 8 40 size 210 8
    control "my class" 102 "" at 8 30 size 210 8 style margin autoscroll
    control button 1 "~OK" style default at 60 8 size 48 14
end
help 15 "Database window"
    The database window lists
      the objects.


    Second paragraph.
end
bitmap 111 "pics/tool.png"
pointer 98 "pics/arrow.png" hotspot 31 0
data 4 "blob.bin"
)"}});
    // Stops the test at the first diagnostic, since the indexing below relies on a complete model.
    ASSERT_EQ("", diagnostics);
    const Module& m = compiler.module();

    ASSERT_EQ(1u, m.strings.size());
    EXPECT_EQ("Tab\there, \"quoted\", back\\slash, caf\xc3\xa9", m.strings[0].text) << "escapes and UTF-8";

    ASSERT_EQ(1u, m.menus.size());
    const Menu& menu = m.menus[0];
    ASSERT_EQ(2u, menu.items.size()) << "menu bar entries";
    const MenuNode& file = menu.items[0];
    EXPECT_EQ(MenuNode::Pulldown, file.kind);
    // "use Shared" leaves no node of its own. Its item and separator take its place, after the two
    // entries written out in the pull-down.
    ASSERT_EQ(4u, file.items.size()) << "exit, align, and the two shared entries expanded";
    EXPECT_EQ("E~xit\tAlt-F4", file.items[0].text);
    EXPECT_TRUE(file.items[0].checked && file.items[0].disabled) << "both attributes";
    EXPECT_TRUE(file.items[1].disabled) << "disabled pull-down";
    ASSERT_EQ(1u, file.items[1].items.size()) << "nested pull-down";
    EXPECT_EQ(207u, file.items[1].items[0].id);
    EXPECT_EQ(149u, file.items[2].id) << "shared item";
    EXPECT_EQ(MenuNode::Separator, file.items[3].kind) << "shared separator";
    EXPECT_EQ(MenuNode::Item, menu.items[1].kind) << "an item on the menu bar itself";

    ASSERT_EQ(1u, m.accelTables.size());
    const auto& keys = m.accelTables[0].entries;
    ASSERT_EQ(3u, keys.size());
    // The modifiers are combined as bits, so Ctrl+Shift gives both flags in one value.
    EXPECT_EQ(pm::ACCEL_CTRL | pm::ACCEL_SHIFT, keys[0].modifiers);
    EXPECT_EQ("Tab", keys[0].key);
    EXPECT_FALSE(keys[0].character);
    // The quotes decide this flag: "=" stands for the character typed, while Tab and F4 are names
    // of keys. The quotes themselves are not kept in the key.
    EXPECT_TRUE(keys[1].character) << "quoted key";
    EXPECT_EQ("=", keys[1].key);
    EXPECT_EQ(pm::ACCEL_ALT, keys[2].modifiers);

    ASSERT_EQ(1u, m.dialogs.size());
    const Dialog& d = m.dialogs[0];
    EXPECT_EQ("Name", d.title);
    EXPECT_EQ(-20, d.y) << "negative coordinate";
    EXPECT_EQ(228, d.cx);
    EXPECT_EQ((std::vector<std::string>{"border", "moveable"}), d.styles);
    EXPECT_EQ("8.Helv", d.font);
    ASSERT_EQ(3u, d.controls.size());
    EXPECT_EQ(pm::CONTROL_NO_ID, d.controls[0].id) << "id none";
    EXPECT_EQ("my class", d.controls[1].className) << "quoted class";
    EXPECT_EQ((std::vector<std::string>{"margin", "autoscroll"}), d.controls[1].styles);
    // The parts after a control's text may come in either order. Here the list of style names has
    // to end at the word "at", whereas the control before it has its styles last.
    EXPECT_EQ((std::vector<std::string>{"default"}), d.controls[2].styles) << "style before at";
    EXPECT_EQ(60, d.controls[2].x);
    EXPECT_EQ(14, d.controls[2].cy);

    ASSERT_EQ(1u, m.helpPanels.size());
    // Lines of one paragraph are joined by a single space with their indentation dropped, and the
    // two blank lines in a row make one break, not an empty paragraph.
    EXPECT_EQ((std::vector<std::string>{"The database window lists the objects.", "Second paragraph."}),
              m.helpPanels[0].paragraphs);

    ASSERT_EQ(1u, m.bitmaps.size());
    EXPECT_EQ("res/pics/tool.png", m.bitmaps[0].path) << "relative to the source";
    EXPECT_EQ(16u, m.bitmaps[0].width);
    EXPECT_EQ(15u, m.bitmaps[0].height);
    ASSERT_EQ(1u, m.pointers.size());
    // Column 31 is the last one of a picture 32 wide, so this is the largest hot spot still
    // accepted.
    EXPECT_EQ(31, m.pointers[0].hotspotX);
    ASSERT_EQ(1u, m.data.size());
    EXPECT_EQ(3u, m.data[0].bytes.size());
    // Listed in the order of the statements that name them. The source itself is not among them.
    EXPECT_EQ((std::vector<std::string>{"res/pics/tool.png", "res/pics/arrow.png", "res/blob.bin"}),
              compiler.inputs())
        << "the files read, for the build's dependencies";
}

// Each case runs in a compiler of its own, so no diagnostic or id carries over. Only the first
// diagnostic is compared, with its exact text and line; a block that lacks something is reported
// at its 'end', one never closed at its header.
TEST_F(RcTest, MalformedStatementsNameFileAndLine) {
    struct {
        const char* source;
        const char* diagnostic;
    } cases[] = {
        {"strings\n  1 \"open\nend\n", "f.tbr:2: string not closed by '\"'"},
        {"strings\n  1 \"a\\q\"\nend\n", "f.tbr:2: unknown escape '\\q' in string (use \\\" \\\\ \\t or \\n)"},
        {"strings\n  1 two\nend\n", "f.tbr:2: expected the string's text in quotes, found 'two'"},
        {"strings\n  70000 \"x\"\nend\n", "f.tbr:2: a string id 70000 is out of range (0 to 65535)"},
        {"strings\n  1 \"x\" \"y\"\nend\n", "f.tbr:2: unexpected string \"y\" at the end of the line"},
        {"\nstrngs\n", "f.tbr:2: unknown statement 'strngs' (expected strings, menu, menuitems, accelerators, "
                       "dialog, help, bitmap, pointer or data)"},
        {"end\n", "f.tbr:1: 'end' without a block to close"},
        {"menu\nend\n", "f.tbr:1: expected a menu id at the end of the line"},
        {"menu 1\n  item \"a\" 1\n", "f.tbr:1: menu 1 is not closed by 'end'"},
        {"menu 1\n  pulldown \"~File\" 2\n  end\nend\n", "f.tbr:3: pull-down \"~File\" has no items"},
        {"menu 1\nend\n", "f.tbr:2: menu 1 has no items"},
        {"menu 1\n  item \"a\" 1 grey\nend\n", "f.tbr:2: unknown attribute 'grey' (expected disabled or checked)"},
        {"menu 1\n  item \"a\" 1 checked checked\nend\n", "f.tbr:2: attribute checked given twice"},
        {"menu 1\n  entry \"a\" 1\nend\n",
         "f.tbr:2: unknown menu entry 'entry' (expected item, separator, pulldown, use or end)"},
        {"menu 1\n  item \"a\" 1x\nend\n", "f.tbr:2: '1x' is not a number"},
        {"accelerators 1\n  key Ctrl+Del 2\nend\n",
         "f.tbr:2: unknown key 'Del' (key names are Delete, Insert, Home, End, PageUp, PageDown, Up, Down, Left, "
         "Right, Tab, Esc, Newline, Enter, Backspace, Space, F1 to F24; a character key is written in quotes)"},
        {"accelerators 1\n  key Ctrl+\"ab\" 2\nend\n", "f.tbr:2: key \"ab\" must be one character"},
        {"accelerators 1\n  key Ctrl+Ctrl+A 2\nend\n", "f.tbr:2: modifier Ctrl given twice"},
        {"accelerators 1\n  key Ctrl 2\nend\n", "f.tbr:2: expected '+' and a key after Ctrl"},
        {"accelerators 1\n  key F6\nend\n", "f.tbr:2: expected the command id at the end of the line"},
        {"accelerators 1\nend\n", "f.tbr:2: accelerator table 1 has no keys"},
        {"dialog 1\n  title \"x\"\nend\n", "f.tbr:3: dialog 1 has no 'size'"},
        {"dialog 1\n  size 10 10\n  control button 1 \"OK\" at 1 1\nend\n",
         "f.tbr:3: a control needs 'at X Y' and 'size WIDTH HEIGHT'"},
        {"dialog 1\n  size 10 -1\nend\n", "f.tbr:2: height -1 is out of range (0 to 32767)"},
        {"dialog 1\n  size 10 10\n  control button 1 \"OK\" at 1 1 size 2 2 style\nend\n",
         "f.tbr:3: expected a style name after 'style'"},
        {"help 1 \"T\"\n\nend\n", "f.tbr:3: help panel 1 has no text"},
        {"help 1\n", "f.tbr:1: expected the panel's title in quotes at the end of the line"},
        {"bitmap 1 \"\"\n", "f.tbr:1: the file name is empty"},
        {"strings\n  1 \"caf\xe9\"\nend\n", "f.tbr:2: text is not valid UTF-8"},
        {"strings\n  1 \"a\" ; 2\nend\n", "f.tbr:2: unexpected character ';'"},
    };
    for (auto& c : cases) {
        // No case gets as far as needing a file, so the reader can refuse everything. The empty
        // file name is reported as such and not as unreadable.
        Compiler one([](const std::string&, std::string*) { return false; });
        EXPECT_FALSE(one.AddSource("f.tbr", c.source)) << c.source;
        ASSERT_FALSE(one.diagnostics().empty()) << c.source;
        EXPECT_EQ(c.diagnostic, one.diagnostics()[0].Text()) << c.source;
        EXPECT_FALSE(one.Finish()) << "a failed file fails the module: " << c.source;
    }
}

TEST_F(RcTest, OneFaultGivesOneError) {
    // A faulty block header still pairs with its end, and a block with a
    // faulty line is not checked further (it would have no items); the next
    // block is read normally.
    EXPECT_EQ("f.tbr:1: expected a menu id, found 'x'\n"
              "f.tbr:7: unknown attribute 'grey' (expected disabled or checked)\n"
              "f.tbr:12: expected the string's text in quotes at the end of the line\n",
              Compile({{"f.tbr", "menu x\n  pulldown \"a\" 1\n    item \"b\" 2\n  end\nend\n"
                                 "menu 2\n  item \"a\" 1 grey\n  pulldown \"p\" 3\n  end\nend\n"
                                 "strings\n  5\nend\n"}}));
}

// The whole output is compared, so the order counts too: shared menus are resolved first, then
// repeats inside a menu or key table, ids defined twice, and pictures last. Id 7 clashes in menu 2
// only after Dup is expanded, while the 7 in the other menu does not matter. Loop is reached twice
// but reported once, and bitmap 1 and pointer 1 do not collide because ids are counted per kind.
TEST_F(RcTest, ChecksAcrossFilesAndPictures) {
    // Valid columns are 0 to 7, so the hot spot at 8 is the first one outside.
    files["a.png"] = PngHeader(8, 8);
    // Longer than the 33 bytes of a header, so it is refused for its content and not for its
    // length.
    files["text.png"] = "not a picture at all, but long enough to be read";
    EXPECT_EQ("a.tbr:5: menu items 'Nowhere' are not defined\n"
              "b.tbr:12: menu items 'Loop' use themselves\n"
              "b.tbr:15: id 7 appears twice in menu 2 (first at b.tbr:8)\n"
              "a.tbr:9: the key is given twice in accelerator table 1 (first at a.tbr:8)\n"
              "b.tbr:4: menu 1 is already defined at a.tbr:4\n"
              "b.tbr:2: string 1 is already defined at a.tbr:2\n"
              "a.tbr:12: cannot read 'missing.png'\n"
              "a.tbr:13: 'text.png' is not a PNG file\n"
              "a.tbr:14: the hot spot 8 0 lies outside the 8 x 8 picture\n",
              Compile({{"a.tbr", "strings\n 1 \"a\"\nend\n"
                                 "menu 1\n use Nowhere\nend\n"
                                 "accelerators 1\n key Shift+Delete 2\n key Shift+Delete 3\nend\n"
                                 "bitmap 1 \"a.png\"\n"
                                 "bitmap 2 \"missing.png\"\n"
                                 "bitmap 3 \"text.png\"\n"
                                 "pointer 1 \"a.png\" hotspot 8 0\n"},
                       {"b.tbr", "strings\n 1 \"b\"\nend\n"
                                 "menu 1\n item \"x\" 7\n"
                                 "end\nmenu 2\n item \"x\" 7\n use Dup\nend\n"
                                 "menuitems Loop\n use Loop\nend\n"
                                 "menuitems Dup\n item \"y\" 7\n use Loop\nend\n"}}));
}

TEST_F(RcTest, GeneratedCppKeepsTextsIntact) {
    Compile({{"f.tbr", "strings\n"
                       "  1 \"say \\\"hi\\\"\\tnow \\\\ \?\?= caf\xc3\xa9\"\n"
                       "  2 \"\\n\"\n"
                       "end\n"}});
    std::string cpp = EmitCpp(compiler.module(), "test", "RegisterTest", "x/y.h", {"f.tbr"});
    EXPECT_NE(std::string::npos, cpp.find("{1, \"say \\\"hi\\\"\\tnow \\\\ \\?\\?= caf\xc3\xa9\"},")) << cpp;
    EXPECT_NE(std::string::npos, cpp.find("{2, \"\\n\"},")) << cpp;
    EXPECT_NE(std::string::npos, cpp.find("#include \"x/y.h\"")) << cpp;
    EXPECT_NE(std::string::npos, cpp.find("HMODULE RegisterTest() {")) << cpp;
    // Make syntax: a space in a name becomes a backslash and a space, a dollar sign is doubled,
    // and every line but the last ends in a continuation.
    EXPECT_EQ("out\\ dir/x.cpp: \\\n  a\\ b.tbr \\\n  c$$.png\n", EmitDepfile("out dir/x.cpp", {"a b.tbr", "c$.png"}));
}

} // namespace

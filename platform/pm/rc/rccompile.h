// The resource compiler: reads the source files of one resource module and
// writes them out as C++ tables of the loader's structures
// (platform/pm/resource.h).  Layer: platform/pm, a build-time tool; it reads
// files and uses the standard library only.  The source format is described
// in resources/README.md.
//
// Use: AddFile for every source file of the module, then Finish (which
// expands shared menu items, checks ids across files and reads the pictures),
// then EmitCpp.  Every failure is a Diagnostic "file:line: message".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pm::rc {

struct Location {
    std::string file;
    int line = 0;
};

struct MenuNode {
    enum Kind { Item, Separator, Pulldown, Use };
    Kind kind = Item;
    std::string text;
    uint32_t id = 0;
    bool disabled = false;
    bool checked = false;
    std::vector<MenuNode> items;   // a pull-down's entries
    std::string useName;           // Use: the shared items inserted here
    Location where;
};

struct Menu {
    uint32_t id = 0;
    std::vector<MenuNode> items;
    Location where;
};

// Named entries that menus insert with "use NAME".
struct SharedMenuItems {
    std::string name;
    std::vector<MenuNode> items;
    Location where;
};

struct Accel {
    uint8_t modifiers = 0;   // pm::ACCEL_SHIFT | ACCEL_CTRL | ACCEL_ALT
    bool character = false;
    std::string key;
    uint32_t command = 0;
    Location where;
};

struct AccelTable {
    uint32_t id = 0;
    std::vector<Accel> entries;
    Location where;
};

struct Control {
    std::string className;
    uint32_t id = 0;
    std::string text;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::vector<std::string> styles;
    Location where;
};

struct Dialog {
    uint32_t id = 0;
    std::string title;
    int x = 0, y = 0, cx = 0, cy = 0;
    bool sized = false;
    std::vector<std::string> styles;
    std::string font;
    std::vector<Control> controls;
    Location where;
};

struct String {
    uint32_t id = 0;
    std::string text;
    Location where;
};

struct Help {
    uint32_t id = 0;
    std::string title;
    std::vector<std::string> paragraphs;
    Location where;
};

// A bitmap, pointer or binary data file.
struct FileResource {
    uint32_t id = 0;
    std::string path;    // as resolved against the source file's folder
    std::string bytes;   // read by Finish
    uint32_t width = 0, height = 0;   // pictures
    int hotspotX = 0, hotspotY = 0;   // pointers, from the top-left pixel
    Location where;
};

// A parsed module; after Finish every table is sorted by id and every menu
// has its shared items expanded.
struct Module {
    std::vector<Menu> menus;
    std::vector<SharedMenuItems> sharedItems;
    std::vector<AccelTable> accelTables;
    std::vector<Dialog> dialogs;
    std::vector<String> strings;
    std::vector<Help> helpPanels;
    std::vector<FileResource> bitmaps;
    std::vector<FileResource> pointers;
    std::vector<FileResource> data;
};

struct Diagnostic {
    Location where;
    std::string message;
    // "file:line: message"
    std::string Text() const;
};

// Reads a whole file into bytes; false when it cannot be read.
using FileReader = std::function<bool(const std::string& path, std::string* bytes)>;

// Reads a file from disk.
bool ReadDiskFile(const std::string& path, std::string* bytes);

class Compiler {
public:
    explicit Compiler(FileReader reader = ReadDiskFile);

    // Reads and parses one source file; false when it has errors.
    bool AddFile(const std::string& path);
    // Parses source text as if read from path (the folder of path resolves
    // the picture files it names).
    bool AddSource(const std::string& path, const std::string& text);
    // Expands shared menu items, checks ids across the files, reads and
    // checks the picture and data files.  False when anything failed, here
    // or in an earlier AddFile.
    bool Finish();

    const Module& module() const { return module_; }
    const std::vector<Diagnostic>& diagnostics() const { return diagnostics_; }
    // Every file read so far (sources, pictures, data), for the build's
    // dependency list.
    const std::vector<std::string>& inputs() const { return inputs_; }

private:
    friend class Parser;
    void Error(const Location& where, std::string message);

    FileReader reader_;
    Module module_;
    std::vector<Diagnostic> diagnostics_;
    std::vector<std::string> inputs_;
};

// The C++ source of a finished module: its tables and the registration
// function `HMODULE function()` declared in the header includeHeader.
// sources are named in the generated file's opening comment.
std::string EmitCpp(const Module& module, const std::string& moduleName,
                    const std::string& function, const std::string& includeHeader,
                    const std::vector<std::string>& sources);

// A make-style dependency file: "target: input input ...".
std::string EmitDepfile(const std::string& target, const std::vector<std::string>& inputs);

} // namespace pm::rc

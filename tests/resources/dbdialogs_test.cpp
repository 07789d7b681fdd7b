// The access layer's dialogs 109, 112, 113 and 114 as loaded from the
// compiled module: titles, and the controls the connection manager reads,
// in their order, with their labels, ids and styles.
#include <gtest/gtest.h>

#include <string>

#include "platform/pm/resource.h"
#include "resources/resources.h"

namespace {

using namespace pm;

// A dialog as "title: control; control; ...", each control as class id
// "text" [styles], labels with the id "-".
std::string Render(const DialogTemplate& d) {
    std::string out = std::string(d.title) + ":";
    for (const DialogControl& c : d.controls) {
        out += std::string(" ") + c.className + " " +
               (c.id == CONTROL_NO_ID ? std::string("-") : std::to_string(c.id)) + " \"" + c.text + "\"";
        for (const char* s : c.styles) out += std::string(" ") + s;
        out += ";";
    }
    return out;
}

TEST(DbDialogsTest, EachDialogHasItsFieldsInOrder) {
    const std::string buttons = " button 1 \"~OK\" default; button 2 \"~Cancel\";";
    const std::string help = " button 3 \"~Help\";";
    const std::string field = " margin autoscroll";
    struct {
        ULONG id;
        std::string dialog;
    } cases[] = {
        {109, "Select Data Source: static 102 \"~Data Source\"; listbox 101 \"\";" + buttons},
        {112, "Oracle Connection Information: static - \"~Server name:\"; entry 101 \"\"" + field +
                  "; static - \"~User name:\"; entry 102 \"\"" + field + "; static - \"~Password:\"; entry 103 \"\"" +
                  field + " unreadable;" + buttons + help},
        {113, "DB2/2 Connection Information: static - \"~Database:\"; entry 101 \"\"" + field +
                  "; static - \"~User name:\"; entry 102 \"\"" + field + "; static - \"~Password:\"; entry 103 \"\"" +
                  field + " unreadable;" + buttons + help},
        {114, "dBase IV Connection Information: static - \"~Directory:\"; entry 101 \"\"" + field + ";" + buttons +
                  help},
    };
    HMODULE module = RegisterTabulystResources();
    for (const auto& c : cases) {
        const DialogTemplate* d = FindDialogTemplate(module, c.id);
        ASSERT_NE(nullptr, d) << "dialog " << c.id;
        EXPECT_EQ(c.dialog, Render(*d)) << "dialog " << c.id;
    }
}

} // namespace

// A module compiled by the build's resource compiler (sample.tbr) loads back
// with every field of every kind of resource intact: the generated C++ and
// the loader's structures agree.
#include <gtest/gtest.h>

#include <string>

#include "platform/pm/resource.h"
#include "tests/support/testsupport.h"

// Defined in the C++ generated from sample.tbr. The declaration has to stay outside the unnamed
// namespace, where it would declare a different function and fail to link.
HMODULE RegisterSampleResources();

namespace {

using namespace pm;

// Expected values repeat what sample.tbr says, so a change there has to be made here too. Sizes
// are asserted before elements are indexed, and the loader's texts are C strings, which is why
// they are compared with STREQ.
TEST(SampleTest, EveryKindLoadsBackIntact) {
    HMODULE h = RegisterSampleResources();
    // Every lookup below needs the handle, so the test ends here if registration fails.
    ASSERT_NE(NULLHANDLE, h) << "the generated module is refused";

    EXPECT_STREQ("Tab\tquote\" backslash\\ ?\?= caf\xc3\xa9", FindString(h, 1)) << "escapes and UTF-8";
    // STREQ tells "" from a null pointer, so this also proves that an empty string is found and
    // not taken for a missing one.
    EXPECT_STREQ("", FindString(h, 2)) << "empty string";

    const MenuTemplate* menu = FindMenuTemplate(h, 1);
    ASSERT_NE(nullptr, menu);
    ASSERT_EQ(1u, menu->items.size());
    const MenuItem& file = menu->items[0];
    EXPECT_STREQ("~File", file.text);
    EXPECT_EQ(10, file.id);
    ASSERT_EQ(4u, file.items.size());
    EXPECT_STREQ("E~xit\tAlt-F4", file.items[0].text);
    EXPECT_TRUE(file.items[0].checked && !file.items[0].disabled) << "checked only";
    EXPECT_TRUE(file.items[1].separator);
    // The entry is both a pull-down and disabled; its one child carries its own disabled flag,
    // checked separately below.
    EXPECT_TRUE(file.items[2].IsPulldown() && file.items[2].disabled) << "disabled pull-down";
    ASSERT_EQ(1u, file.items[2].items.size());
    EXPECT_EQ(13, file.items[2].items[0].id);
    EXPECT_TRUE(file.items[2].items[0].disabled);
    // The shared entry arrives already expanded, as an ordinary fourth item after the three
    // written in place.
    EXPECT_STREQ("~Shared", file.items[3].text) << "shared item";

    const AccelTable* accel = FindAccelTable(h, 1);
    ASSERT_NE(nullptr, accel);
    ASSERT_EQ(2u, accel->entries.size());
    EXPECT_EQ(ACCEL_CTRL | ACCEL_SHIFT, accel->entries[0].modifiers);
    // The flag has to survive along with the key text, since it is what separates a typed
    // character from a named key such as F4 below.
    EXPECT_TRUE(accel->entries[0].character);
    EXPECT_STREQ("=", accel->entries[0].key);
    EXPECT_EQ(11, accel->entries[0].command);
    EXPECT_EQ(ACCEL_ALT, accel->entries[1].modifiers);
    EXPECT_FALSE(accel->entries[1].character);
    EXPECT_STREQ("F4", accel->entries[1].key);

    const DialogTemplate* d = FindDialogTemplate(h, 1);
    ASSERT_NE(nullptr, d);
    EXPECT_STREQ("Sample", d->title);
    EXPECT_EQ(5, d->x);
    EXPECT_EQ(-6, d->y);
    EXPECT_EQ(228, d->cx);
    EXPECT_EQ(52, d->cy);
    ASSERT_EQ(2u, d->styles.size());
    EXPECT_STREQ("moveable", d->styles[1]);
    EXPECT_STREQ("8.Helv", d->font);
    ASSERT_EQ(3u, d->controls.size());
    const DialogControl& label = d->controls[0];
    EXPECT_STREQ("static", label.className);
    // A control without an id comes back as the same constant the resource compiler's model uses.
    EXPECT_EQ(CONTROL_NO_ID, label.id);
    EXPECT_STREQ("~Name:", label.text);
    EXPECT_TRUE(label.styles.empty());
    const DialogControl& entry = d->controls[1];
    EXPECT_EQ(102, entry.id);
    EXPECT_EQ(50, entry.x);
    EXPECT_EQ(40, entry.y);
    EXPECT_EQ(160, entry.cx);
    EXPECT_EQ(8, entry.cy);
    ASSERT_EQ(2u, entry.styles.size());
    EXPECT_STREQ("autoscroll", entry.styles[1]);
    EXPECT_STREQ("my class", d->controls[2].className);

    const HelpPanel* help = FindHelpPanel(h, 1);
    ASSERT_NE(nullptr, help);
    EXPECT_STREQ("Sample panel", help->title);
    ASSERT_EQ(2u, help->paragraphs.size());
    EXPECT_STREQ("First paragraph, joined.", help->paragraphs[0]);

    std::string dir = tbytest::SourceDir();
    const ImageResource* bitmap = FindBitmap(h, 1);
    ASSERT_NE(nullptr, bitmap);
    // Built from the iterators so that zero bytes count as content; a conversion from a C string
    // would stop at the first. The comparison covers the whole file, not just the header that
    // gives the picture its size.
    EXPECT_EQ(tbytest::ReadFileBytes(dir + "/resources/bitmaps/ctl-drop-down.png"),
              std::string(bitmap->png.begin(), bitmap->png.end()))
        << "the bitmap's bytes are the file's";
    // Bitmaps and pointers share one structure, and a bitmap leaves the hot spot at zero.
    EXPECT_EQ(0, bitmap->hotspotX);
    const ImageResource* pointer = FindPointer(h, 1);
    ASSERT_NE(nullptr, pointer);
    EXPECT_EQ(32u, pointer->width);
    EXPECT_EQ(1, pointer->hotspotY);
    const DataResource* data = FindData(h, 1);
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(tbytest::ReadFileBytes(dir + "/tests/resources/sample.bin"),
              std::string(data->bytes.begin(), data->bytes.end()))
        << "binary data including NUL and 0xFF";
}

} // namespace

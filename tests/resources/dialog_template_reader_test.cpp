// The dialog template reader that the other resource tests rely on: it rejects every cut and
// malformed template without reading past the end, and reads the plain form too.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "dialog_template_reader.h"
#include "resource_test_support.h"

namespace cluma::test {
namespace {

// Every proper prefix of a real template is rejected, and nothing reads past its end.
TEST(DialogTemplateReader, RejectsEveryTruncation) {
    auto bytes = ResourceBytes(kDialog, IDD_SET_IP);
    ASSERT_TRUE(bytes.has_value());
    std::string error;
    ASSERT_TRUE(ParseDialogTemplate(bytes->data, bytes->size, &error).has_value()) << error;
    // The template ends with the last item's creation-data count; resources may pad after it.
    std::size_t end = bytes->size;
    while (end > 0 && ParseDialogTemplate(bytes->data, end - 1, nullptr).has_value()) {
        --end;
    }
    EXPECT_GE(end + 3, bytes->size) << "at most alignment padding after the template";
    for (std::size_t n = 0; n < end; ++n) {
        std::vector<std::uint8_t> copy(bytes->data, bytes->data + n); // exact-size buffer
        EXPECT_FALSE(ParseDialogTemplate(copy.data(), copy.size(), &error).has_value())
            << n << " bytes";
    }
}

std::vector<std::uint8_t> Words(std::initializer_list<std::uint16_t> words) {
    std::vector<std::uint8_t> out;
    for (auto w : words) {
        out.push_back(static_cast<std::uint8_t>(w & 0xFF));
        out.push_back(static_cast<std::uint8_t>(w >> 8));
    }
    return out;
}

std::vector<std::uint8_t> Concat(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Version 1, extended signature, help id 0, extended style 0, style WS_POPUP, one item at
// 0, 0, 10 x 10, no menu, class or caption: 32 bytes, so the item needs no padding.
const std::vector<std::uint8_t> kOneItemHeader =
    Words({1, 0xFFFF, 0, 0, 0, 0, 0x0000, 0x8000, 1, 0, 0, 10, 10, 0, 0, 0});
// Help id, extended style, style WS_CHILD | WS_VISIBLE, 1, 2, 3 x 4, id 7, class Static by
// ordinal, text "x", no creation data.
const std::vector<std::uint8_t> kStaticItem =
    Words({0, 0, 0, 0, 0, 0x5000, 1, 2, 3, 4, 7, 0, 0xFFFF, 0x82, 'x', 0, 0});

TEST(DialogTemplateReader, HandlesMalformedAndPlainTemplates) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool parses;
    };
    const Case cases[] = {
        {"empty", {}, false},
        // DLGTEMPLATEEX, 1 item announced, header complete, no item.
        {"missing item", kOneItemHeader, false},
        {"unterminated caption",
         Words({1, 0xFFFF, 0, 0, 0, 0, 0, 0x8000, 0, 0, 0, 10, 10, 0, 0, 'a', 'b'}), false},
        {"menu ordinal cut", Words({1, 0xFFFF, 0, 0, 0, 0, 0, 0x8000, 0, 0, 0, 10, 10, 0xFFFF}),
         false},
        {"font announced, missing",
         Words({1, 0xFFFF, 0, 0, 0, 0, 0x40, 0x8000, 0, 0, 0, 10, 10, 0, 0, 0}), false},
        // DLGTEMPLATE: style WS_POPUP, no items, no menu, class or caption.
        {"plain, no items", Words({0x0000, 0x8000, 0, 0, 0, 0, 0, 20, 30, 0, 0, 0}), true},
        // DLGTEMPLATEEX with one static item: id 7, text "x", no creation data.
        {"extended, one item", Concat(kOneItemHeader, kStaticItem), true},
        {"extended, item text cut",
         Concat(kOneItemHeader,
                Words({0, 0, 0, 0, 0, 0x5000, 1, 2, 3, 4, 7, 0, 0xFFFF, 0x82, 'x'})),
         false},
        {"extended, creation data cut",
         Concat(kOneItemHeader,
                Words({0, 0, 0, 0, 0, 0x5000, 1, 2, 3, 4, 7, 0, 0xFFFF, 0x82, 0, 8, 0xAAAA})),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        auto parsed = ParseDialogTemplate(c.bytes.data(), c.bytes.size(), &error);
        EXPECT_EQ(parsed.has_value(), c.parses) << error;
        if (parsed && !parsed->items.empty()) {
            EXPECT_EQ(parsed->items[0].id, 7u);
            EXPECT_EQ(ItemClassName(parsed->items[0].window_class), u"Static");
            EXPECT_EQ(Narrow(parsed->items[0].text.name), "x");
            EXPECT_EQ(parsed->items[0].style, 0x50000000u);
            EXPECT_EQ(parsed->items[0].cy, 4);
        }
    }
}

} // namespace
} // namespace cluma::test

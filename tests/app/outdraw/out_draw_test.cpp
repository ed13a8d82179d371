// The script object "OutDraw" through the engine console, and the records it keeps.
#include "app/outdraw/out_draw.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/script/script_object_registry.h"
#include "tests/support/headless_ui.h"
#include "tests/support/temp_device_root.h"

namespace {

using platform::uiengine::NamedSharedMemory;
using platform::uiengine::UIEngine;

// Every test gets a fresh device root and headless UI, then works on the script object through
// console lines and inspects g_OutDrawElements directly.
class OutDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_ui.Ok());
        ScriptObjectRegistry::Instance().RegisterAll();
        ASSERT_TRUE(ScriptObjectRegistry::Instance().IsRegistered(u"OutDraw"));
    }
    void TearDown() override {
        // begin() is fetched afresh on each pass because destroying an element erases its record,
        // which would invalidate an iterator kept across the call.
        while (!g_OutDrawElements.records.empty())
            DestroyOutDrawElement(g_OutDrawElements.records.begin()->first);
        ScriptObjectRegistry::Instance().UnregisterAll();
    }
    static std::string Call(const std::string& line) {
        // A missing answer becomes its own text, so it matches neither the "ok" nor the "fail"
        // expectations.
        return UIEngine::Instance().ExecuteLine("call " + line).value_or("(no answer)");
    }
    test_support::TempDeviceRoot m_root{"outdraw-root"};
    // The UI is built from m_root's path, so m_root has to stay declared first: members are
    // constructed in declaration order and destroyed in reverse.
    test_support::HeadlessUi m_ui{m_root.RootPath(), u"Out-draw test"};
};

TEST_F(OutDrawTest, CreatedElementSharesItsPixelsWithEveryOpenerOfTheName) {
    const std::string answer = Call("CreateOutDrawElement \"WallpaperFront\" 800 480");
    ASSERT_EQ(answer.rfind("ok @image", 0), 0u) << answer;
    ASSERT_EQ(g_OutDrawElements.records.size(), 1u);
    const OUTDRAW_RECORD& record = g_OutDrawElements.records.begin()->second;
    EXPECT_EQ(record.element, g_OutDrawElements.records.begin()->first);
    EXPECT_NE(record.surface, nullptr);

    NamedSharedMemory other;
    // Four bytes per pixel make 800 * 480 * 4 = 1536000 bytes. Opened, not Created, shows that the
    // element had already made a block of this name.
    ASSERT_EQ(other.Open(u"WallpaperFront", 800 * 480 * 4), NamedSharedMemory::Result::Opened);
    other.Data()[800 * 480 * 4 - 1] = 0x77;
    EXPECT_EQ(record.pixels[800 * 480 * 4 - 1], 0x77);

    // Alpha of the last pixel, through the element.
    EXPECT_EQ(Call("ReverseAlpha " + answer.substr(3)), "ok 1");
    // Inverting the byte gives 0xFF - 0x77 = 0x88, seen here through the second mapping.
    EXPECT_EQ(other.Data()[800 * 480 * 4 - 1], 0x88);

    // substr(3) cuts off "ok " and leaves the "@image" handle as the argument.
    EXPECT_EQ(Call("DestroyOutDrawElement " + answer.substr(3)), "ok 1");
    EXPECT_TRUE(g_OutDrawElements.records.empty());
    EXPECT_EQ(Call("DestroyOutDrawElement " + answer.substr(3)), "ok 1");  // twice: nothing found
    EXPECT_EQ(Call("ReverseAlpha @nothing"), "ok 1");
}

TEST_F(OutDrawTest, RefusedSizesAndNamesCreateNothing) {
    NamedSharedMemory smaller;
    // This holds a block of 1024 bytes under the name for the whole test. A 32 x 32 picture needs
    // 4096 bytes and is refused, while 8 x 8 needs 256 and fits.
    ASSERT_EQ(smaller.Open(u"Small", 16 * 16 * 4), NamedSharedMemory::Result::Created);
    // 65536 * 65536 is 2^32, which wraps to 0 in 32 bits, so checking only the product could miss
    // it. 4097 lies just past the largest accepted side, 4096.
    const char* refused[] = {
        "\"Pic\" -1 10",       "\"Pic\" 0 10",  "\"Pic\" 10 0", "\"Pic\" 4097 10", "\"Pic\" 10 4097",
        "\"Pic\" 65536 65536", "\"a/b\" 10 10", "\"\" 10 10",   "\"Small\" 32 32", "12 10 10",
        "\"Pic\" 10",
    };
    for (const char* args : refused) {
        EXPECT_EQ(Call(std::string("CreateOutDrawElement ") + args), "fail") << args;
    }
    EXPECT_TRUE(g_OutDrawElements.records.empty());
    EXPECT_EQ(Call("CreateOutDrawElement \"Small\" 8 8").rfind("ok @image", 0), 0u);  // fits the block
    EXPECT_EQ(Call("CreateOutDrawElement \"Big\" 4096 1").rfind("ok @image", 0), 0u);
    EXPECT_EQ(g_OutDrawElements.records.size(), 2u);
}

TEST_F(OutDrawTest, ExitClosesTheMappingsOfRemainingRecords) {
    {
        OutDrawElementMap map;
        // Nothing here deletes the mapping: the map takes it over, and the map's end at the
        // closing brace must release the name.
        auto* mapping = new NamedSharedMemory();
        ASSERT_EQ(mapping->Open(u"Leftover", 64), NamedSharedMemory::Result::Created);
        map.records[nullptr] = OUTDRAW_RECORD{mapping, mapping->Data(), nullptr, nullptr};
    }
    NamedSharedMemory again;  // the block went with its last holder
    EXPECT_EQ(again.Open(u"Leftover", 64), NamedSharedMemory::Result::Created);
}

}  // namespace

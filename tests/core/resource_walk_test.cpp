// SPDX-License-Identifier: MIT
// The one walk over the Photoshop resources, one behind the other, and its
// one rule for where it ends.
#include <gtest/gtest.h>
#include <vector>

#include "jpeg_builder.h"
#include "photoshop_data.h"

using namespace fixture;

namespace {

// Each case pairs handmade resource bytes with what one walk over them must give: the ids in
// order, how the walk ended and the offset where it stopped. The test runs Next until it returns
// false, and only then asks How, Where and Cut, which describe that end. In the cases that stop
// early, the offset is the end of the last whole resource, not a point inside the bytes refused.
struct WalkCase {
    const char* name;
    Bytes data;
    std::vector<std::uint16_t> ids; // the resources met, in order
    ResourceWalk::Ended how;
    std::size_t where; // where the walk ended, in the data
};

} // namespace

TEST(ResourceWalk, MeetsEachResourceAndTellsHowItEnded)
{
    // Sixteen bytes of data need no pad, so a.size() is where the next resource must begin.
    const Bytes a = Resource(0x03ED, Bytes(16, '\1'));
    const Bytes odd = Resource(0x0409, "abc", "n"); // odd data, its pad behind it
    const Bytes oddUnpadded = Resource(0x0409, "abc", "", false);
    const WalkCase cases[] = {
        {"empty", "", {}, ResourceWalk::Ended::End, 0},
        {"two, to the end", a + odd, {0x03ED, 0x0409}, ResourceWalk::Ended::End, a.size() + odd.size()},
        {"a last odd resource without its pad",
         a + oddUnpadded,
         {0x03ED, 0x0409},
         ResourceWalk::Ended::End,
         a.size() + oddUnpadded.size()},
        {"three zero bytes of padding end it",
         a + Bytes(3, '\0'),
         {0x03ED},
         ResourceWalk::Ended::End,
         a.size()},
        {"four zero bytes are stray", a + Bytes(4, '\0'), {0x03ED}, ResourceWalk::Ended::Stray, a.size()},
        {"bytes that are no resource", a + "junk" + odd, {0x03ED}, ResourceWalk::Ended::Stray, a.size()},
        {"a size past the end",
         a + SizedResource(0x0404, 40, "ab"),
         {0x03ED},
         ResourceWalk::Ended::Overrun,
         a.size()},
        {"a header cut off",
         a + Bytes("8BIM\x04\x04\x00", 7),
         {0x03ED},
         ResourceWalk::Ended::Overrun,
         a.size()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The view is built over c.data's own bytes, so the case must outlive the walk.
        const ImageView view{reinterpret_cast<const BYTE*>(c.data.data()), c.data.size(), true};
        ResourceWalk walk{ByteCursor(view)};
        std::vector<std::uint16_t> ids;
        for (PhotoshopResource r; walk.Next(r);)
            ids.push_back(r.id);
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(walk.How(), c.how);
        EXPECT_EQ(walk.Where(), c.where);
        PhotoshopResource cut;
        // An overrun alone is not enough for Cut: the seven-byte header fails the test for more
        // than 12 bytes left, so false is expected there.
        EXPECT_EQ(walk.Cut(cut), c.how == ResourceWalk::Ended::Overrun && c.data.size() - c.where > 12);
    }
}

/*
 * Tests lookup of embedded resources by exact name. The bytes come back unchanged, an empty
 * resource has size 0, and an unknown name raises ResourceError with a fixed message.
 */
#include "platform/resources.h"

#include <gtest/gtest.h>

#include <string>

TEST(Resources, FindsTheExactBytesByName) {
  auto text = platform::FindResource("BLOB_TEXT");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.data()), text.size()), "bleat\n");
  EXPECT_EQ(platform::FindResource("BLOB_EMPTY").size(), 0u);
}

TEST(Resources, MissingNameRaisesTheLoaderMessage) {
  try {
    platform::FindResource("ANIMS_NOPE");
    FAIL() << "no error raised";
  } catch (const platform::ResourceError& error) {
    // The message text is compared whole, not by substring.
    EXPECT_STREQ(error.what(), "Resource ANIMS_NOPE not found");
  }
  // Names match exactly, not by prefix.
  EXPECT_THROW(platform::FindResource("BLOB_TEX"), platform::ResourceError);
}

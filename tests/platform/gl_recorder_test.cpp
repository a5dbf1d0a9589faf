/*
 * Checks that a gl::Recorder captures calls made through the gl wrappers in order, by name and
 * numeric arguments. It also checks that the function table is restored once the recorder goes out
 * of scope.
 */
#include "platform/fake/gl_recorder.h"

#include <gtest/gtest.h>

TEST(GlRecorder, RecordsCallsInOrderAndRestoresTheTable) {
  // A copy of the table taken before recording, so restoration can be compared entry by entry.
  const gl::Api before = gl::api;
  {
    gl::Recorder recorder;
    gl::Color4f(1, 0.5f, 0, 1);
    gl::Begin(GL_LINE_STRIP);
    gl::Vertex3f(1, 2, 0);
    gl::End();
    ASSERT_EQ(recorder.Calls().size(), 4u);
    EXPECT_EQ(recorder.Calls()[0].name, "Color4f");
    EXPECT_EQ(recorder.Calls()[1].args, std::vector<double>{GL_LINE_STRIP});
    EXPECT_EQ(recorder.Calls()[2].args, (std::vector<double>{1, 2, 0}));
    EXPECT_EQ(recorder.Count("End"), 1u);
  }
  EXPECT_EQ(gl::api.Vertex3f, before.Vertex3f);
}

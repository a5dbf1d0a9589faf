// A build without one of the drawings: DemoInit lets the resource error out, for
// the program entry to report.
#include <gtest/gtest.h>

#include "demo/demo.h"
#include "platform/fake/fake_window_system.h"
#include "platform/fake/gl_recorder.h"
#include "platform/resources.h"
#include "tests/demo/fake_audio.h"

TEST(DemoInitWithoutAResource, RaisesTheResourceError) {
  platform::FakeWindowSystem windows;
  FakeAudio audio;
  platform::SetAudioSystem(&audio);
  gl::Recorder gl;
  GLWindow window{};
  KeyStates keys{};
  try {
    DemoInit(window, keys);
    ADD_FAILURE() << "DemoInit returned";
  } catch (const platform::ResourceError& error) {
    EXPECT_STREQ(error.what(), "Resource ANIMS_GREETS not found");
  }
  EXPECT_TRUE(audio.Streams.empty());  // the steps after the failing one did not run
  platform::SetAudioSystem(nullptr);
}

/*
 * Wires the show to an offscreen window and recorded audio, and reports the music channel's length
 * in milliseconds.
 */
#include "tools/capture/show_capture.h"

#include "demo/demo_state.h"

ShowCapture::ShowCapture(int width, int height, int msaa)
    : window_(width, height, msaa), show_(window_.Window(), audio_) {}

double ShowCapture::MusicLengthMs() {
  return audio_.BytesToSeconds(Demo.MusicChannel, audio_.Length(Demo.MusicChannel)) * 1000.0;
}

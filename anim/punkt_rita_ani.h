#pragma once
// One loaded line animation: the raw bytes of the format, an index of where
// each frame starts, each frame decoded once into points and strokes, and the
// per-frame jitter state of the renderer. Draw reads only the decoded frames.

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include "anim/ani_stream.h"
#include "anim/vektor3d.h"

// "Cannot open file "NAME". REASON" for the file form of the constructor.
class FileOpenError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class PunktRitaAni {
 public:
  struct JitterOffset {
    double DX = 0.0, DY = 0.0;
  };
  // A frame as Draw's passes read it from the bytes: points in stored order with
  // their canvas x and flipped y (Height - y) already formed, and the runs of
  // points between markers, each closed by one marker (the last by the frame end).
  struct DecodedFrame {
    struct Point {
      double X, FlippedY;
    };
    std::vector<Point> Points;
    std::vector<std::int32_t> RunLengths;
    std::int64_t Coordinates = 0;  // values that are not markers, as the reveal counts them
  };
  struct Randomizer {
    std::vector<std::vector<JitterOffset>> Offsets;  // per frame: values in frame + 1
    std::vector<bool> Stale;                         // per frame: roll anew before next draw
    double Countdown = 0.0;                          // ms until every frame goes stale
  };

  // Every offset in the format, from the header's first frame to the index of
  // frame starts, is a signed 32-bit value: no larger file can be read whole.
  static constexpr std::int64_t MaxFileBytes = 0x7FFFFFFF;

  // Name is a "DATA" resource of this executable (FromResource true) or a file
  // path: a regular file of at most MaxFileBytes, else FileOpenError. Throws
  // platform::ResourceError, FileOpenError or StreamReadError.
  PunktRitaAni(const char* Name, bool FromResource);
  // The same animation from bytes in memory (copied once), for tools and tests.
  static PunktRitaAni FromBytes(std::span<const std::uint8_t> bytes);

  // Draws frame FrameIndex (0..LastFrame) with the current model-view matrix:
  // jittered line strips, revealed up to Progress, optionally with point trails
  // streaming away from TrailSource. Issues only Color4f/Begin/Vertex3f/End.
  void Draw(std::int32_t FrameIndex, double Scale, std::array<double, 4> Color,
            double JitterAmplitude, double JitterInterval, double DeltaMs, bool ShowTrails,
            const Vektor3D* TrailSource, double Progress);

  AniStream Data;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::vector<std::int32_t> FrameStarts;  // LastFrame + 2 entries; the last is the closing -1
  std::vector<DecodedFrame> Frames;       // LastFrame + 1 entries
  Randomizer Jitter;
  // Draw's scratch: the points of the frame being drawn, mapped for the GL.
  struct MappedVertex {
    float X, Y;
  };
  std::vector<MappedVertex> Mapped;
  std::int32_t LastFrame = 0;

 private:
  explicit PunktRitaAni(std::vector<std::uint8_t> Bytes);
  void BuildIndex();
  void DecodeFrames();
};

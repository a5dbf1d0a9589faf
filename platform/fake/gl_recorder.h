#pragma once
// Records every call made through the GL seam instead of drawing, so a test can
// compare "these calls, in this order" with the design. One recorder at a time.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gl_api.h"

namespace gl {

struct RecordedCall {
  std::string name;          // "Color4f", "Begin", "Vertex3f", ...
  std::vector<double> args;  // as passed, widened to double
};

class Recorder {
 public:
  Recorder();  // installs itself into gl::api
  ~Recorder();  // puts back the table that was there before
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  const std::vector<RecordedCall>& Calls() const { return calls_; }
  std::vector<RecordedCall> Named(std::string_view name) const;
  std::size_t Count(std::string_view name) const;
  void Clear() { calls_.clear(); }

  // For the recording functions.
  static void Add(std::string_view name, std::initializer_list<double> args);

 private:
  std::vector<RecordedCall> calls_;
  Api saved_;
};

}  // namespace gl

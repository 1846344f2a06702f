// The local window manager's work: a frame with a title bar and a close box around each top-level window, which the
// user moves by the title, resizes by the lower right corner, raises by a click, and closes by the box.
#pragma once

#include <map>
#include <string>

#include "xserver/companions/lumwm/wire/x_connection.h"

namespace lumwm {

enum class RunResult { Ended, AnotherManagerRuns, ConnectionLost };

class FrameManager {
 public:
  // `x` is set up already.
  explicit FrameManager(XConnection& x) : x_(x) {}

  // Until "(end)" is written to the root's LUMWM_EXECUTE, or the connection ends.
  RunResult Run();

 private:
  struct Frame {
    XId client;
    uint16_t width;  // of the client
    uint16_t height;
    int16_t x;
    int16_t y;
    std::string title;
  };

  enum class Drag { None, Move, Resize };

  bool Start();
  void Manage(XId client);
  void Forget(XId client, bool reparentToRoot);
  void Configure(const Event& request);
  void Press(const Event& event);
  void Motion(const Event& event);
  void Close(XId client);
  void Draw(XId frame);
  void Place(XId frame);
  bool EndRequested(const Event& event);

  XConnection& x_;
  XId gc_ = 0;
  uint32_t running_ = 0, execute_ = 0, protocols_ = 0, deleteWindow_ = 0;
  std::map<XId, XId> frameOf_;  // client to frame
  std::map<XId, Frame> frames_;
  Drag drag_ = Drag::None;
  XId dragged_ = 0;
  int16_t grabX_ = 0, grabY_ = 0;
};

}  // namespace lumwm

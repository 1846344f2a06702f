// The sheet on which toolbars are customised. It works on a copy, which OK and Apply put into the session.
#pragma once

namespace terminal {

void RunToolbarSetup();

}  // namespace terminal

#pragma once
// Setting up the text machinery ahead of the first measurement.

namespace NSStringDrawing {

// Sets up the faces and the layout machinery on a worker thread, so that an
// application that measures text only after its other launch work finds
// them ready; a measurement made meanwhile waits for the set-up. Only the
// first call does anything.
void prepareInBackground();

}  // namespace NSStringDrawing

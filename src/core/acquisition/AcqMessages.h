#pragma once
// What the recording threads (device readers, storage thread) tell the recording window. They post
// these to the window's thread, which acts on them in the order they were posted. The values are
// the window messages of the program's private message table (ACQ_DATA_READY ...), and one more for
// a failed write.
#include <functional>

enum class EAcqMessage : int {
    kDataReady = 0x8000 + 0x3D6,     // ACQ_DATA_READY: a block was pushed into the rings
    kOpenFailed = 0x8000 + 0x3D7,    // ACQ_OPEN_FAILED: the device could not be opened or started
    kOverrun = 0x8000 + 0x3D8,       // ACQ_OVERRUN: the storage ring refused a block: stop the recording
    kDone = 0x8000 + 0x3D9,          // ACQ_DONE: everything wanted is stored
    kStopped = 0x8000 + 0x3DA,       // ACQ_STOPPED: the device stopped
    kWriteFailed = 0x8000 + 0x3DB,   // writing the recording to disk failed: stop the recording
};

// Posts a message to the recording window (any thread may call it; it must not block).
using AcqPostFn = std::function<void(EAcqMessage)>;

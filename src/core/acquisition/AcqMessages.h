#pragma once
// What the recording threads (device readers, storage thread) tell the recording window. They post
// these to the window's thread, which acts on them in the order they were posted.
#include <functional>

enum EAcqMessage : int {
    ACQ_DATA_READY = 0x8000 + 0x3D6,     // a block was pushed into the rings
    ACQ_OPEN_FAILED = 0x8000 + 0x3D7,    // the device could not be opened or started
    ACQ_OVERRUN = 0x8000 + 0x3D8,        // the storage ring refused a block: stop the recording
    ACQ_DONE = 0x8000 + 0x3D9,           // everything wanted is stored
    ACQ_STOPPED = 0x8000 + 0x3DA,        // the device stopped
    ACQ_WRITE_FAILED = 0x8000 + 0x3DB,   // writing the recording to disk failed: stop the recording
};

// Posts a message to the recording window (any thread may call it; it must not block).
using AcqPostFn = std::function<void(EAcqMessage)>;

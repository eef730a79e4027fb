#pragma once
// IAcqDevice: what a recording asks of the thing that acquires (a board, the Arduino reader, the
// sound input, the test source): blocks of a fixed size, each pushed first into the storage ring and
// then into the display ring from the device's own thread, with kOverrun posted once when the
// storage ring refuses one.
#include <cstdint>

#include "acquisition/AcqMessages.h"

class SampleRingBuffer;

class IAcqDevice {
public:
    virtual ~IAcqDevice() = default;
    virtual std::uint32_t GetBlockBytes() const = 0;
    // Starts producing (display may be null); returns at once.
    virtual void Start(SampleRingBuffer* storage, SampleRingBuffer* display, AcqPostFn post) = 0;
    // Stops producing; when it returns, nothing more is pushed.
    virtual void Stop() = 0;
    // Whether the display ring refused a block since the last call (the display then skips ahead
    // to what is stored); clears the flag.
    virtual bool TakeDisplayResync() = 0;
};

#pragma once
// IAcqDevice: what a recording asks of the thing that acquires (a board, the Arduino reader, the
// sound input, the test source): blocks of a fixed size, each pushed first into the storage ring and
// then into the display ring from the device's own thread, with kOverrun posted once when the
// storage ring refuses one.
#include <cstdint>
#include <string>

#include "acquisition/AcqMessages.h"

class SampleRingBuffer;

// The reason of an overrun of a full storage ring: writing to disk fell behind the device (named as
// "the board", "the sound input" ...) by all heldSeconds of recording the ring can hold.
std::string StorageFellBehind(const char* device, double heldSeconds);

class IAcqDevice {
public:
    virtual ~IAcqDevice() = default;
    virtual std::uint32_t GetBlockBytes() const = 0;
    // Slots of the storage and display rings of a run: room for the largest burst of blocks the
    // device may hand over at once (the recording's 64 and 32 unless it says more).
    virtual std::uint32_t GetStorageSlots() const { return 64; }
    virtual std::uint32_t GetDisplaySlots() const { return 32; }
    // After kOverrun: what could not keep up, in a sentence for the user (empty: nothing to add).
    virtual std::string GetOverrunReason() const { return {}; }
    // Starts producing (display may be null); returns at once.
    virtual void Start(SampleRingBuffer* storage, SampleRingBuffer* display, AcqPostFn post) = 0;
    // Stops producing; when it returns, nothing more is pushed.
    virtual void Stop() = 0;
    // Whether the display ring refused a block since the last call (the display then skips ahead
    // to what is stored); clears the flag.
    virtual bool TakeDisplayResync() = 0;
};

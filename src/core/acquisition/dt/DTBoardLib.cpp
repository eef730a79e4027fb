// The buffers the board libraries share, and the libraries the chooser offers.
#include "acquisition/dt/DTBoardLib.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "acquisition/dt/ComediBoardLib.h"
#include "acquisition/dt/SimBoardLib.h"

// Gives the board libraries a common sample buffer and hands out the libraries themselves. A
// buffer is a heap object whose address serves as its handle, so the calls can refuse 0 but cannot
// recognise a handle already freed. AllocBuffer zeroes the samples and leaves the valid count at
// 0; a library sets that count as it fills the buffer. DTBoardLibs returns pointers to objects it
// does not pass on, so callers must not delete them.
int IDTBoardLib::AllocBuffer(unsigned samples, unsigned bytesPerSample, DTHandle& buffer)
{
    buffer = 0;
    if (samples == 0 || (bytesPerSample != 2 && bytesPerSample != 4)) return kDTBadValue;
    auto* b = new (std::nothrow) cDTBuffer;
    if (!b) return kDTNoMemory;
    try {
        b->m_Data.assign(std::size_t(samples) * bytesPerSample, 0);
    } catch (const std::bad_alloc&) {
        delete b;
        return kDTNoMemory;
    }
    b->m_nSamples = samples;
    b->m_nBytes = bytesPerSample;
    buffer = reinterpret_cast<DTHandle>(b);
    return kDTOk;
}

int IDTBoardLib::FreeBuffer(DTHandle buffer)
{
    if (!buffer) return kDTBadHandle;
    delete cDTBuffer::From(buffer);
    return kDTOk;
}

int IDTBoardLib::GetBufferData(DTHandle buffer, void*& data)
{
    data = nullptr;
    if (!buffer) return kDTBadHandle;
    // The pointer is into the buffer's own storage and dies with FreeBuffer.
    data = cDTBuffer::From(buffer)->m_Data.data();
    return kDTOk;
}

int IDTBoardLib::GetValidSamples(DTHandle buffer, unsigned& valid)
{
    if (!buffer) return kDTBadHandle;
    valid = cDTBuffer::From(buffer)->m_nValid;
    return kDTOk;
}

int IDTBoardLib::SetValidSamples(DTHandle buffer, unsigned valid)
{
    if (!buffer) return kDTBadHandle;
    cDTBuffer* b = cDTBuffer::From(buffer);
    // The valid count may not exceed the allocated samples, so readers can trust it as a loop
    // bound.
    if (valid > b->m_nSamples) return kDTBadValue;
    b->m_nValid = valid;
    return kDTOk;
}

int IDTBoardLib::CopyBuffer(DTHandle buffer, void* dest, unsigned samples)
{
    if (!buffer) return kDTBadHandle;
    const cDTBuffer* b = cDTBuffer::From(buffer);
    // The limit is the buffer's capacity, not its valid count: asking 1500 of a 1000-sample,
    // 2-byte buffer copies 2000 bytes.
    std::memcpy(dest, b->m_Data.data(), std::size_t(std::min(samples, b->m_nSamples)) * b->m_nBytes);
    return kDTOk;
}

std::string IDTBoardLib::CommonErrorText(int status)
{
    switch (status) {
    case kDTOk: return "No error";
    case kDTBadHandle: return "Invalid board, subsystem or buffer";
    case kDTNoSuchBoard: return "No such board";
    case kDTBoardBusy: return "The board is in use by another program";
    case kDTNotSupported: return "Not supported by this board";
    case kDTBadValue: return "Value out of range for this board";
    case kDTRunning: return "The subsystem is running";
    case kDTNoMemory: return "Not enough memory for the buffer";
    case kDTNotConfigured: return "The subsystem is not configured";
    case kDTDeviceError: return "The device reported an error";
    default: return {};
    }
}

namespace {
CSimBoardLib* g_pTestSimBoard = nullptr;
}   // namespace

void SetDTSimBoard(CSimBoardLib* lib)
{
    // Only the pointer is kept, so the caller's board must outlive its use here.
    g_pTestSimBoard = lib;
}

CSimBoardLib& DTSimBoard()
{
    // The demonstration: it runs by itself while a window holds it, its outputs wired to its inputs,
    // a nerve on output 1 and a trigger every two seconds.
    static CSimBoardLib demo{CSimBoardLib::DemoBoard(), cSimDemonstration{}};
    return g_pTestSimBoard ? *g_pTestSimBoard : demo;
}

std::vector<IDTBoardLib*> DTBoardLibs()
{
    static CComediBoardLib comedi;
    // The simulated board is looked up at each call, so a replacement shows up only in lists made
    // after it.
    return {&comedi, &DTSimBoard()};
}

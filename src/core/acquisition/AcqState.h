#pragma once
// The program's recording state: whether recording is idle, monitoring, recording, paused, armed,
// triggered, in a timed episode or waiting for the next one. Read and written on the window's
// thread. Paused and idle are browse mode (the view behaves like the main trace view); every value
// but idle is a running recording.
enum EAcqState : int {
    eAcqRecording = 0,   // every block is written to the temporary raw file
    eAcqEpisode = 1,     // a timer-driven episode is being acquired
    eAcqTriggered = 2,   // an armed board recording has received its first block
    eAcqArmed = 3,       // the board runs and waits for its external trigger
    eAcqWaitNext = 4,    // between two episodes: blocks are not displayed
    eAcqPaused = 5,      // stored as ever, but the live display is paused for browsing
    eAcqMonitor = 6,     // display only: nothing is written
    eAcqIdle = 7,        // nothing is acquired
};

extern int g_eAcqState;

inline bool IsAcqBrowseMode(int state)
{
    return state == eAcqIdle || state == eAcqPaused;
}
inline bool IsAcqRunning(int state)
{
    return state != eAcqIdle;
}

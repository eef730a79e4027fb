#pragma once
// The program's private window messages: one table for the whole program, WM_APP + 0x3B4 to
// WM_APP + 0x3E2. A posted message is queued as a CPrivateMessageEvent and handled after the
// sender's code has returned, in the order posted; a sent one is handled before the send returns.
// A window handles them by overriding event():
//     if (auto* m = CPrivateMessageEvent::From(e)) { m->m_Result = OnPrivateMessage(*m); return true; }
// A message that reaches a window without a handler is ignored.
#include <QEvent>
#include <cstdint>

class QObject;

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

inline constexpr unsigned WM_APP = 0x8000;

enum EPrivateMessage : unsigned {
    EDIT_LOST_FOCUS = WM_APP + 0x3B4,      // P, S  control id, 0
    TAB_IN_EDIT = WM_APP + 0x3B5,          // P     backwards (Shift held), control id
    GL_ITEM_PICKED = WM_APP + 0x3B7,       // S     picked item, 0
    DONE_SELECTING = WM_APP + 0x3B9,       // S     0, 0
    REWRITE_FILE = WM_APP + 0x3BB,         // P     the saved document, 0
    FEED_HISTOGRAM = WM_APP + 0x3BC,       // P     histogram window, 0
    VERT_AXIS_CLICKED = WM_APP + 0x3BD,    // P     axis window, Ctrl held
    TraceSelected = WM_APP + 0x3BE,        // P     trace index, 0
    EVENT_CHAN_CHANGED = WM_APP + 0x3BF,   // P     control id, channel
    TRACE_CHANGED = WM_APP + 0x3C0,        // P     control id, trace
    VERT_AXIS_SCALED = WM_APP + 0x3C1,     // P     axis or histogram window, scaling data or 0
    INT_EDIT_ID_CHANGED = WM_APP + 0x3C2,  // S, P  control id, pointer to the value
    HIST_LINE_DRAGGED = WM_APP + 0x3C3,    // P     cursor, 0
    VCURSOR_CHANGED = WM_APP + 0x3C4,      // S     window, first cursor position
    VCURSOR2_CHANGED = WM_APP + 0x3C5,     // S     window, second cursor position
    SCOPECURSOR_CHANGED = WM_APP + 0x3C6,  // S     cursor value, cursor kind or 0
    NUMERIC_EDIT_CHANGED = WM_APP + 0x3C7, // S     control id, 0
    GRAPH_VCURSOR_MOVED = WM_APP + 0x3C8,  // S     cursor, position
    GRAPH_VCURSOR2_MOVED = WM_APP + 0x3C9, // S     cursor, position
    ESC_PRESSED = WM_APP + 0x3CA,          // S, P  0, 0
    CLUSTER_SEL_CHANGED = WM_APP + 0x3CB,  // P     0, 0
    NEED_DATA = WM_APP + 0x3CC,            // S     the asking window, 0
    GRAPH_LBUTTON_DOWN = WM_APP + 0x3CD,   // S     window, pointer to the point
    GRAPH_LBUTTON_UP = WM_APP + 0x3CE,     // S     window, pointer to the point
    GRAPH_MOUSE_POS = WM_APP + 0x3CF,      // S     window, pointer to the position
    REPORT_FOCUS_RECT = WM_APP + 0x3D0,    // S     window, rectangle
    GRAPH_MOUSE_LEAVE = WM_APP + 0x3D1,    // S     window, 0
    GRAPH_RBUTTON_DOWN = WM_APP + 0x3D2,   // S     window, pointer to the point
    GRAPH_LBUTTON_NOTIFY = WM_APP + 0x3D3, // S     window, position
    EVENT_CHAN_LIST_CHANGED = WM_APP + 0x3D5, // P  control id, 0
    ACQ_DATA_READY = WM_APP + 0x3D6,       // P     0, 0
    ACQ_OPEN_FAILED = WM_APP + 0x3D7,      // P     0, 0
    ACQ_OVERRUN = WM_APP + 0x3D8,          // P     0, 0
    ACQ_DONE = WM_APP + 0x3D9,             // P     0, 0
    ACQ_STOPPED = WM_APP + 0x3DA,          // P     0, 0
    ANAL_WND_CHANGED = WM_APP + 0x3DB,     // S     0, 0
    VERT_AXIS_COMMAND = WM_APP + 0x3DC,    // P     axis window, action (0 autoscale .. 4 move down)
    EVENT_ID_CHANGED = WM_APP + 0x3DD,     // S, P  control id, pointer to the new event index
    XYGRAPH_X_RESCALED = WM_APP + 0x3DE,   // S     graph, new limits
    XYGRAPH_Y_RESCALED = WM_APP + 0x3DF,   // S     graph, new limits
    ADD_VERT_CUR = WM_APP + 0x3E0,         // P     0, 0
    DEL_VERT_CUR = WM_APP + 0x3E1,         // P     0, 0
    GRAPH_MOUSE_OUTSIDE = WM_APP + 0x3E2,  // S     window, position
};

class CPrivateMessageEvent : public QEvent {
public:
    CPrivateMessageEvent(unsigned message, WPARAM wParam, LPARAM lParam)
        : QEvent(EventType()), m_Message(message), m_wParam(wParam), m_lParam(lParam) {}

    // The one event type that carries every private message.
    static QEvent::Type EventType();
    // The event as a private message, or null.
    static CPrivateMessageEvent* From(QEvent* e)
    {
        return e && e->type() == EventType() ? static_cast<CPrivateMessageEvent*>(e) : nullptr;
    }

    unsigned m_Message;
    WPARAM m_wParam;
    LPARAM m_lParam;
    LRESULT m_Result = 0;   // set by the handler of a sent message
};

// Queues the message for target; handled after the caller returns to the event loop, in posting order.
// A target destroyed before then never sees it.
void PostPrivateMessage(QObject* target, unsigned message, WPARAM wParam = 0, LPARAM lParam = 0);
// Handles the message now and returns the handler's result (0 when nothing handled it).
LRESULT SendPrivateMessage(QObject* target, unsigned message, WPARAM wParam = 0, LPARAM lParam = 0);

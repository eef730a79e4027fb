#pragma once
// Helpers of the native data file tests: program-wide values kept around a test, hand-built native
// files of any version (each field written from the file-format table, independently of the reader),
// and writing a document out as a native file.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/GdiTypes.h"
#include "support/TempDir.h"
#include "DocTestUtil.h"
#include "app/Globals.h"
#include "doc/DataDoc.h"
#include "platform/Archive.h"
#include "platform/AtomicFile.h"

// Saves the program-wide options the native reader changes and puts them back afterwards.
struct CGlobalsGuard {
    int quiet = QuietOpen, gaps = GapsNoticeSuppressed, chans = EventChannelNumber, focus = ExpandContractFocus,
        templ = TemplateOpenMode;
    std::set<std::string> notices = SuppressedNotices;
    CGlobalsGuard()
    {
        QuietOpen = 1;
        GapsNoticeSuppressed = 0;
        EventChannelNumber = 26;
        ExpandContractFocus = 1;
        TemplateOpenMode = 0;
        SuppressedNotices.clear();
    }
    ~CGlobalsGuard()
    {
        QuietOpen = quiet;
        GapsNoticeSuppressed = gaps;
        EventChannelNumber = chans;
        ExpandContractFocus = focus;
        TemplateOpenMode = templ;
        SuppressedNotices = notices;
    }
};

// Writes doc as a complete native file (header, samples, whole tail) the way a transform does.
inline void WriteNativeFile(CDataDoc& doc, const std::string& path)
{
    CAtomicFile file(path);
    CArchive ar(file, CArchive::store);
    doc.WriteFloatHeader(ar);
    doc.WriteAllTraceSamples(ar);
    doc.WriteFloatTailAll(ar);
    ar.Close();
    file.Commit();
}

// A hand-built native file of one version, no gaps. Sample i of trace t is FixtureValue(t, i).
// Content (where the version has the field): comment "fixture", history "hist", a 2 x 1 trace
// matrix, window 10 to 200 ms, entry t: shown, limits 50 + t and -50 - t, axis t, label "L<t>",
// information "I<t>", name "N<t>", colour RGB(1, 2, t), dots, clipped, width 3; dot size 2, gaps
// hidden, every view switch 0, scroll 30 %, data area 0.5, seconds, metric 1, reserved 9, 4 figures,
// no clip gap, focus 0, channel display measure 13; one marker "m1" at 5 ms (locked); one annotation
// "a1" on trace 1 at 6 ms, value 2.5, face "Arial"; channel a holds one event from sample 4 to 6, tag
// 1, value 1.5; channel b names parent trace 5; scale bars: a horizontal bar of width 2 and one
// vertical bar on trace 1 with units "mV" in the main set, none in the scope set.
struct CNativeFixture {
    int version = 48;
    int traces = 2;
    int samples = 40;
    double interval = 0.5;
    int zoomExponent = 3;    // stored before version 18
    int episodic = 0;
    int eventStart = 4;      // of the event in channel a; -1: channel a holds no event
    bool eventIn30 = false;  // channel 30 holds an event too

    static float FixtureValue(int t, int i) { return float(100 * t + i) + 0.25f; }

    std::vector<std::uint8_t> Build() const
    {
        const int v = version;
        CBytes b;
        if (v >= 22) {
            b.u16(std::uint16_t(v)).f64(interval).i32(traces);
            for (int t = 0; t < traces; ++t)
                b.u16(1).i32(samples);
            for (int t = 0; t < traces; ++t)
                for (int i = 0; i < samples; ++i)
                    b.f32(FixtureValue(t, i));
            b.str("start FltTail").str("fixture");
            if (v >= 38)
                b.str("hist");
            if (v >= 39)
                b.i32(2).i32(1).i32(1).i32(0).i32(0).i32(1).i32(0);
        } else {
            b.u16(std::uint16_t(v)).str("fixture").f64(interval).i32(traces).i32(samples);
            if (v < 18)
                b.i32(zoomExponent);
        }
        b.f64(10.0);
        if (v >= 18)
            b.f64(200.0);
        if (v >= 17)
            b.i32(episodic);
        const int entries = v >= 30 ? 128 : 16;
        for (int t = 0; t < entries; ++t) {
            b.i32(1).f64(50.0 + t).f64(-50.0 - t);
            if (v >= 2)
                b.i32(t);
            if (v >= 4)
                b.str("L" + std::to_string(t));
            if (v >= 39)
                b.str("I" + std::to_string(t));
            if (v >= 11)
                b.str("N" + std::to_string(t));
            if (v >= 13)
                b.u32(RGB(1, 2, t));
            if (v >= 25)
                b.i32(0);
            if (v >= 48)
                b.i32(1).i32(3);
        }
        if (v >= 25)
            b.i32(2).i32(0);
        if (v >= 29) {
            b.i32(0);                  // expand-contract focus
            if (v <= 31)
                b.i32(13);             // channel display measure
            b.i32(0).i32(0);           // events, channel labels
            if (v >= 46)
                b.i32(0);              // event labels
            b.i32(0).i32(0).i32(0).i32(0);   // markers, scale bars, annotations, trace labels
            if (v >= 43)
                b.i32(0);              // trace IDs
            b.i32(30).i32(0).i32(0).i32(0);  // scroll, grid, axes, slider
            b.f32(0.5f);
            if (v >= 36)
                b.i32(1);
            if (v >= 43)
                b.i32(1);
            if (v >= 44)
                b.i32(9);
            if (v >= 48)
                b.i32(4).i32(0);
        }
        // Markers.
        if (v >= 7) {
            b.i32(1).f64(5.0).str("m1");
            if (v >= 23)
                b.u8(1);
        }
        // Annotations.
        if (v >= 27) {
            for (int t = 0; t < (v >= 30 ? 128 : 16); ++t) {
                if (t != 1) {
                    b.i32(0);
                    continue;
                }
                b.i32(1).f64(6.0).str("a1").f32(2.5f).u32(0x10);
                Font(b, v >= 35);
            }
            b.u8(0);
        } else if (v >= 7) {
            b.i32(1).f64(6.0).str("a1").i32(1).f32(2.5f).u32(0x10);
            Font(b, false);
            if (v >= 23)
                b.u8(0);
        }
        // Event channels.
        const int chans = v >= 28 ? 999 : 26;
        for (int c = 0; c < chans; ++c)
            Channel(b, v, c);
        // Scale bars.
        if (v >= 24) {
            b.i32(2).f32(10.0f).f32(0.1f).f32(0.2f);
            if (v >= 40)
                b.i32(0);
            if (v >= 42) {
                b.u32(0x20);
                Font(b, true);
            }
            b.i32(1).f32(5.0f).i32(1).f32(0.3f).f32(0.4f).i32(3);
            if (v >= 40)
                b.i32(0);
            if (v >= 42) {
                b.u32(0x30);
                Font(b, true);
            }
            if (v >= 45)
                b.str("mV");
            if (v >= 26)
                b.i32(0).i32(0);
        }
        if (v >= 8)
            b.str("guard string");
        if (v < 22)
            for (int i = 0; i < samples; ++i)
                for (int t = 0; t < traces; ++t)
                    b.f32(FixtureValue(t, i));
        return b.b;
    }

    static void Font(CBytes& b, bool wide)
    {
        b.i32(-11).i32(0).i32(0).i32(0).i32(400);
        for (int k = 0; k < 8; ++k)
            b.u8(0);
        const std::string face = "Arial";
        for (int k = 0; k < 32; ++k) {
            const std::uint8_t ch = k < int(face.size()) ? std::uint8_t(face[std::size_t(k)]) : 0;
            if (wide)
                b.u16(ch);
            else
                b.u8(ch);
        }
    }

    // A channel record of type 0 in the layout of version v.
    void Channel(CBytes& b, int v, int c) const
    {
        if (v >= 34)
            b.u8(0);
        if (v >= 32)
            b.i32(2);
        b.i32(c == 1 ? 5 : -1);
        b.str("");
        if (v >= 20)
            b.str("");
        if (v >= 21)
            b.i32(1);
        b.u32(0xFF).u32(0xFF0000).i32(0).i32(0);
        if (v >= 14)
            b.f64(0.25);
        if (v >= 41)
            b.i32(1);
        if ((c == 0 && eventStart >= 0) || (c == 30 && eventIn30)) {
            b.i32(1).i32(1);
            if (v >= 9)
                b.i32(eventStart + 2).i32(eventStart);
            else
                b.f32(float((eventStart + 2) * interval)).f32(float(eventStart * interval));
            b.f32(0).f32(0).f32(1.5f).str("");
            if (v >= 16)
                b.u32(0);
        } else {
            b.i32(0);
        }
        if (v >= 15)
            b.i32(0);
        b.i32(0);
    }
};

// Writes bytes to path.
inline void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    TempDir::WriteAll(path, std::string(bytes.begin(), bytes.end()));
}

// Writes the fixture's file as name in dir and returns its path.
inline std::string WriteFixture(const TempDir& dir, const CNativeFixture& fx, const std::string& name)
{
    const std::string path = dir.File(name);
    WriteBytes(path, fx.Build());
    return path;
}

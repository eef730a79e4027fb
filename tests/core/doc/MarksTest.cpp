// Markers, annotations and scale bars: order, records and the archive sections of every version.
#include <gtest/gtest.h>

#include "DocTestUtil.h"
#include "doc/AnnotationOld.h"
#include "doc/DocMarks.h"
#include "platform/Archive.h"
#include "platform/GdiTypes.h"

namespace {

// Runs fn on a storing archive over a memory file and returns the bytes it wrote. The archive is
// closed and out of scope before Detach takes the bytes, so nothing is still to be written by
// then.
template <typename Fn> std::vector<std::uint8_t> Store(Fn fn)
{
    CMemFile file;
    {
        CArchive ar(file, CArchive::store);
        fn(ar);
        ar.Close();
    }
    return file.Detach();
}

// Runs fn on a loading archive over bytes. The version is set before fn because the section
// layouts depend on it, and the bytes must be used up exactly: a field the reader skips for that
// version shows up here even if the values checked later look right.
template <typename Fn> void Load(const std::vector<std::uint8_t>& bytes, int version, Fn fn)
{
    CMemFile file(bytes);
    CArchive ar(file, CArchive::load);
    ar.SetLoadVersion(version);
    fn(ar);
    EXPECT_EQ(ar.BytesLeft(), 0u) << "section not read to its end";
}

// Weight 700, italic 1 and pitch 34 are fixed here and written again as plain numbers in
// FontNumbers; change them in both places, or the comparisons of loaded fonts fail. The face name
// is UTF-8.
LOGFONTW Font(const char* face, int height)
{
    LOGFONTW f;
    f.lfHeight = height;
    f.lfWeight = 700;
    f.lfItalic = 1;
    f.lfPitchAndFamily = 34;
    f.SetFaceName(face);
    return f;
}

// The five i32 and eight u8 font fields of Font(face, height), without the face name.
void FontNumbers(CBytes& b, int height)
{
    // 5 x 4 + 8 x 1 = 28 bytes. With 32 UTF-16 units of face name that makes the 92-byte font,
    // with 32 single bytes the 60-byte one.
    b.i32(height).i32(0).i32(0).i32(0).i32(700).u8(1).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u8(34);
}

// A font of the 92-byte form with FontNumbers' fields and a UTF-16 face name.
void WideFont(CBytes& b, int height, const std::string& face)
{
    FontNumbers(b, height);
    // Pads with zeros to 32 units. The name must be ASCII and at most 32 characters long: each
    // char is widened by itself, and a longer name would make 32 - size wrap round.
    for (char ch : face + std::string(32 - face.size(), '\0'))
        b.u16(std::uint16_t(ch));
}

// Writes 32 bytes whatever the length of the name: zeros after its end, and a longer name is cut.
// Bytes go out unconverted, so an accented letter has to be given in its single-byte form.
void NarrowFace(CBytes& b, const std::string& face)
{
    for (int i = 0; i < 32; ++i)
        b.u8(i < int(face.size()) ? std::uint8_t(face[std::size_t(i)]) : 0);
}

}  // namespace

TEST(Markers, EqualTimesKeepTheirOrderOfAddition)
{
    CDocMarks marks;
    marks.AddMarker(std::make_unique<CMarker>(5.0, "first"));
    marks.AddMarker(std::make_unique<CMarker>(5.0, "second"));
    marks.AddMarker(std::make_unique<CMarker>(1.0, "early"));
    marks.AddMarker(std::make_unique<CMarker>(9.0, "late"));
    const char* want[] = {"early", "first", "second", "late"};
    ASSERT_EQ(marks.GetNumMarkers(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(marks.GetMarker(i)->m_Label, want[i]);
    // The removed marker is handed to the caller. Three are left, so index 7 is out of range and
    // gives null instead of failing.
    auto m = marks.RemoveMarker(1);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->m_Label, "first");
    EXPECT_EQ(marks.RemoveMarker(7), nullptr);
}

// Adding many at once places them as adding them one by one would: after markers of equal time
// already there, equal times among the new ones in their given order; a list out of time order
// (a marker moved by hand) gets the one-by-one places too.
TEST(Markers, AddedInBulkLandWhereOneByOneWould)
{
    // In the first case n1b (1 ms) goes after x, and n1 and n2 (3 ms) after y. In the last the
    // list stands as q 5, p 1: r (3) goes before q, the first marker later than it, although p is
    // earlier, and s (6) finds none later and goes to the end.
    const struct {
        const char* what;
        std::vector<std::pair<double, const char*>> before, added;
        std::vector<const char*> want;
    } cases[] = {
        {"sorted list", {{1, "x"}, {3, "y"}}, {{3, "n1"}, {0, "n0"}, {3, "n2"}, {9, "n9"}, {1, "n1b"}},
         {"n0", "x", "n1b", "y", "n1", "n2", "n9"}},
        {"empty list", {}, {{2, "b"}, {1, "a"}, {2, "c"}}, {"a", "b", "c"}},
        {"list out of order", {{1, "q"}, {5, "p"}}, {{3, "r"}, {6, "s"}}, {"r", "q", "p", "s"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CDocMarks marks;
        for (const auto& [t, l] : c.before) marks.AddMarker(std::make_unique<CMarker>(t, l));
        // AddMarker puts markers in time order, so a list out of order can only be made by
        // changing the times afterwards, once q is at index 0 and p at 1.
        if (std::string(c.what) == "list out of order") {
            marks.GetMarker(0)->m_Time = 5.0;   // "q" moved by hand to 5 ms, "p" to 1 ms
            marks.GetMarker(1)->m_Time = 1.0;
        }
        std::vector<std::unique_ptr<CMarker>> added;
        for (const auto& [t, l] : c.added) added.push_back(std::make_unique<CMarker>(t, l));
        added.push_back(nullptr);   // ignored
        marks.AddMarkers(std::move(added));
        // The count also shows that the null entry took no place in the list.
        ASSERT_EQ(marks.GetNumMarkers(), int(c.want.size()));
        for (int i = 0; i < marks.GetNumMarkers(); ++i) EXPECT_EQ(marks.GetMarker(i)->m_Label, c.want[std::size_t(i)]) << i;
    }
}

TEST(Markers, ListRoundTripAndTheLockFromVersion23)
{
    CDocMarks marks;
    // The label ends in an arrow, three bytes of UTF-8, to show that text outside ASCII survives
    // the archive.
    marks.AddMarker(std::make_unique<CMarker>(12.5, "stim \xE2\x86\x92"));
    marks.AddMarker(std::make_unique<CMarker>(3.0, ""));
    marks.SetMarkersLocked(true);
    const auto bytes = Store([&](CArchive& ar) { marks.SerializeMarkers(ar); });
    CDocMarks back;
    Load(bytes, 48, [&](CArchive& ar) { back.SerializeMarkers(ar); });
    ASSERT_EQ(back.GetNumMarkers(), 2);
    EXPECT_EQ(back.GetMarker(0)->m_Time, 3.0);
    EXPECT_EQ(back.GetMarker(1)->m_Label, "stim \xE2\x86\x92");
    EXPECT_TRUE(back.AreMarkersLocked());

    CBytes v22;
    v22.i32(1).f64(7.0).str("m");   // no locked byte before 23
    CDocMarks old;
    old.AddMarker(std::make_unique<CMarker>(100.0, "present"));
    Load(v22.b, 22, [&](CArchive& ar) { old.SerializeMarkers(ar); });
    ASSERT_EQ(old.GetNumMarkers(), 2);   // loading appends to the markers present
    // The loaded marker at 7 ms is placed by time, before the one at 100 ms that was there first.
    EXPECT_EQ(old.GetMarker(0)->m_Label, "m");
    EXPECT_FALSE(old.AreMarkersLocked());
}

TEST(Annotations, RecordKeepsItsFontAndOlderFilesHoldSingleByteFaces)
{
    CDocMarks marks;
    auto a = std::make_unique<CAnnotation>();
    a->m_Time = 250.0;
    a->m_Label = "peak";
    a->m_Value = -1.5f;
    a->m_Colour = RGB(1, 2, 3);
    a->m_Font = Font("Arial \xC3\x9C", -13);
    marks.AddTraceAnnotation(5, std::move(a));
    marks.SetAnnotationsLocked(true);
    const auto bytes = Store([&](CArchive& ar) { marks.SerializeAnnotations(ar); });
    // 128 list counts of 4 bytes; then the one record: time 8, label 4 of prefix and 4 x 2 of
    // UTF-16, value 4, colour 4, font 92; last the lock byte. 633 in all.
    EXPECT_EQ(bytes.size(), 128u * 4 + (8 + 4 + 8) + 4 + 4 + 92 + 1);
    CDocMarks back;
    Load(bytes, 48, [&](CArchive& ar) { back.SerializeAnnotations(ar); });
    ASSERT_EQ(back.GetNumTraceAnnotations(5), 1);
    const CAnnotation& r = *back.GetTraceAnnotation(5, 0);
    EXPECT_EQ(r.m_Font, Font("Arial \xC3\x9C", -13));
    EXPECT_EQ(r.m_Font.FaceName(), "Arial \xC3\x9C");
    EXPECT_EQ(r.m_Label, "peak");
    EXPECT_EQ(r.m_Value, -1.5f);
    EXPECT_EQ(r.m_Colour, RGB(1, 2, 3));
    EXPECT_TRUE(back.IsAnnotationsLocked());

    // Version 34: the face name in single-byte characters (60-byte font), one list per trace.
    CBytes v34;
    // A count is written for all 128 traces, also the empty ones; only trace 2 has a record after
    // its count.
    for (int t = 0; t < 128; ++t) {
        v34.i32(t == 2 ? 1 : 0);
        if (t == 2) {
            v34.f64(4.0).str("txt").f32(2.0f).u32(7);
            FontNumbers(v34, -13);
            NarrowFace(v34, "Arial \xDC");   // Latin-1 U with diaeresis
        }
    }
    v34.u8(0);
    CDocMarks old;
    Load(v34.b, 34, [&](CArchive& ar) { old.SerializeAnnotations(ar); });
    ASSERT_EQ(old.GetNumTraceAnnotations(2), 1);
    // The single byte DC must come back as the UTF-8 pair C3 9C. Comparing whole fonts checks the
    // numeric fields as well.
    EXPECT_EQ(old.GetTraceAnnotation(2, 0)->m_Font, Font("Arial \xC3\x9C", -13));
}

TEST(Annotations, Version29FillsSixteenListsAndVersion26OneOldList)
{
    CBytes v29;
    // Only 16 counts are written. A reader expecting 128 would take the lock byte for part of a
    // count and run out of data.
    for (int t = 0; t < 16; ++t) {
        v29.i32(t == 15 ? 1 : 0);
        if (t == 15) {
            v29.f64(1.0).str("last").f32(0.0f).u32(0);
            FontNumbers(v29, -11);
            NarrowFace(v29, "Courier");
        }
    }
    v29.u8(1);
    CDocMarks a;
    Load(v29.b, 29, [&](CArchive& ar) { a.SerializeAnnotations(ar); });
    EXPECT_EQ(a.GetNumTraceAnnotations(15), 1);
    EXPECT_TRUE(a.IsAnnotationsLocked());

    // The old layout has one count for all traces, and each record names its trace between label
    // and value. Loading has to sort the records into the lists per trace.
    CBytes v26;
    v26.i32(2);
    for (int trace : {3, 0}) {
        v26.f64(trace * 10.0).str("old").i32(trace).f32(1.25f).u32(0xABCDEF);
        FontNumbers(v26, -9);
        NarrowFace(v26, "Symbol");
    }
    v26.u8(0);
    CDocMarks b;
    Load(v26.b, 26, [&](CArchive& ar) { b.SerializeAnnotations(ar); });
    ASSERT_EQ(b.GetNumTraceAnnotations(3), 1);
    ASSERT_EQ(b.GetNumTraceAnnotations(0), 1);
    // Times were written as trace x 10, so 30 shows that this record reached the list of the trace
    // it named.
    EXPECT_EQ(b.GetTraceAnnotation(3, 0)->m_Time, 30.0);
    EXPECT_EQ(b.GetTraceAnnotation(3, 0)->m_Value, 1.25f);
    EXPECT_EQ(b.GetTraceAnnotation(3, 0)->m_Colour, 0xABCDEFu);
    EXPECT_EQ(b.GetTraceAnnotation(0, 0)->m_Font.FaceName(), "Symbol");

    // An old record naming a trace outside 0-127 is a damaged file.
    CBytes bad;
    bad.i32(1).f64(0.0).str("x").i32(128).f32(0).u32(0);
    FontNumbers(bad, 0);
    NarrowFace(bad, "");
    CDocMarks c;
    CMemFile file(bad.b);
    CArchive ar(file, CArchive::load);
    ar.SetLoadVersion(26);
    EXPECT_THROW(c.SerializeAnnotations(ar), CArchiveException);
    // The refused record must not stay behind in the document after the throw.
    EXPECT_FALSE(c.HasAnnotations());
}

TEST(Annotations, DefaultFontForADevice)
{
    const CAnnotation a(96);
    EXPECT_EQ(a.m_Font.lfHeight, -11);   // 8 x 96 / 72 = 10.67
    EXPECT_EQ(a.m_Font.lfWeight, 400);
    EXPECT_EQ(a.m_Font.lfOutPrecision, 1);
    EXPECT_EQ(a.m_Font.lfClipPrecision, 2);
    EXPECT_EQ(a.m_Font.lfQuality, 1);
    EXPECT_EQ(a.m_Font.lfPitchAndFamily, 32);
    EXPECT_EQ(a.m_Font.FaceName(), "Ms Sans Serif");
    // 8 x 72 / 72 is exactly 8, so no rounding here; at 96 the 10.67 rounds to 11.
    EXPECT_EQ(CAnnotation(72).m_Font.lfHeight, -8);
    // Objects are created from their class name, and each must report the same name back. An
    // unknown name gives null.
    for (const char* name : {"CAddIn", "CMarker", "CAnnotation", "CAnnotationOld"}) {
        auto obj = CAddIn::CreateObject(name);
        ASSERT_TRUE(obj) << name;
        EXPECT_STREQ(obj->GetClassName(), name);
    }
    EXPECT_EQ(CAddIn::CreateObject("CView"), nullptr);
}

TEST(ScaleBars, CurrentLayoutRoundTrip)
{
    CDocMarks marks;
    const LOGFONTW font = Font("Tahoma", -12);
    marks.SetHorzScaleBar(std::make_unique<cHorzScaleBar>(0, 100.0f, 0.1f, 0.8f, 2, font, RGB(9, 8, 7)));
    marks.AddVertScaleBar(std::make_unique<cVertScaleBar>(1, 5.0f, 3, 0.9f, 0.2f, 3, font, 0x0000FF, "mV"));
    // The last argument is the index of the scale-bar set; without it set 0 is used. Set 1 gets a
    // vertical bar but no horizontal one, so a missing bar is round-tripped too.
    marks.AddVertScaleBar(std::make_unique<cVertScaleBar>(0, 1.0f, 0, 0.5f, 0.5f, 1, font, 0, ""), 1);
    const auto bytes = Store([&](CArchive& ar) { marks.SerializeScaleBars(ar, LOGFONTW()); });
    CDocMarks back;
    Load(bytes, 48, [&](CArchive& ar) { back.SerializeScaleBars(ar, LOGFONTW()); });
    ASSERT_TRUE(back.GetHorzScaleBar());
    EXPECT_EQ(back.GetHorzScaleBar()->m_ShowValue, 0);
    EXPECT_EQ(back.GetHorzScaleBar()->m_Duration, 100.0f);
    EXPECT_EQ(back.GetHorzScaleBar()->m_Colour, RGB(9, 8, 7));
    // The stored font must win over the LOGFONTW() given to the load, which only serves layouts
    // without a font.
    EXPECT_EQ(back.GetHorzScaleBar()->m_Font, font);
    ASSERT_EQ(back.GetNumVertScaleBars(), 1);
    EXPECT_EQ(back.GetVertScaleBar(0)->m_Units, "mV");
    EXPECT_EQ(back.GetVertScaleBar(0)->m_Trace, 3);
    EXPECT_EQ(back.GetHorzScaleBar(1), nullptr);
    ASSERT_EQ(back.GetNumVertScaleBars(1), 1);
    EXPECT_EQ(back.GetVertScaleBar(0, 1)->m_ShowValue, 0);
}

TEST(ScaleBars, OlderLayouts)
{
    const LOGFONTW programFont = Font("Ms Sans Serif", -8);
    // Each flag says whether that version's layout has the field: the second set is there from 26,
    // the show value from 40, colour and font from 42, units in 45. The rows on either side of a
    // change pin down where it happens.
    struct Case {
        int version;
        bool secondSet, show, colourFont, units;
    } cases[] = {
        {24, false, false, false, false}, {26, true, false, false, false}, {40, true, true, false, false},
        {41, true, true, false, false},   {42, true, true, true, false},   {44, true, true, true, false},
        {45, true, true, true, true},
    };
    for (const Case& c : cases) {
        CBytes b;
        for (int set = 0; set < (c.secondSet ? 2 : 1); ++set) {
            if (set == 0) {
                b.i32(0);   // no horizontal bar: the vertical count follows at once
            } else {
                // The leading number is the thickness and also tells that a bar follows: 0 means
                // none, 4 reads back as m_Thickness 4.
                b.i32(4).f32(50.f).f32(0.2f).f32(0.7f);
                if (c.show)
                    b.i32(0);
                if (c.colourFont)
                    WideFont(b.u32(0x00FF00), -10, "Tahoma");
            }
            // The first 1 is the number of vertical bars, the second the trace, and the final 2
            // the thickness.
            b.i32(1).f32(2.f).i32(1).f32(0.3f).f32(0.4f).i32(2);
            if (c.show)
                b.i32(0);
            if (c.colourFont)
                WideFont(b.u32(0x00FF00), -10, "Tahoma");
            if (c.units)
                b.str("pA");
        }
        CDocMarks m;
        Load(b.b, c.version, [&](CArchive& ar) { m.SerializeScaleBars(ar, programFont); });
        EXPECT_EQ(m.GetHorzScaleBar(0), nullptr) << c.version;
        ASSERT_EQ(m.GetNumVertScaleBars(0), 1) << c.version;
        const cVertScaleBar& v = *m.GetVertScaleBar(0);
        EXPECT_EQ(v.m_Trace, 1);
        EXPECT_EQ(v.m_Thickness, 2);
        // Fields the layout lacks take defaults: value shown, colour 0, the font passed in by the
        // caller, no units. The file stores 0 for the show value, so that a default of 1 can be
        // told from a value read.
        EXPECT_EQ(v.m_ShowValue, c.show ? 0 : 1) << c.version;
        EXPECT_EQ(v.m_Colour, c.colourFont ? 0x00FF00u : 0u) << c.version;
        EXPECT_EQ(v.m_Font.FaceName(), c.colourFont ? "Tahoma" : "Ms Sans Serif") << c.version;
        EXPECT_EQ(v.m_Units, c.units ? "pA" : "") << c.version;
        if (c.secondSet) {
            ASSERT_TRUE(m.GetHorzScaleBar(1)) << c.version;
            EXPECT_EQ(m.GetHorzScaleBar(1)->m_Thickness, 4);
            EXPECT_EQ(m.GetHorzScaleBar(1)->m_Duration, 50.f);
        }
    }
    // Before version 24 there is no scale-bar block at all.
    CDocMarks none;
    // With no bytes at all, any attempt to read would go past the end.
    Load({}, 23, [&](CArchive& ar) { none.SerializeScaleBars(ar, programFont); });
    EXPECT_EQ(none.GetNumVertScaleBars(), 0);
}

// A horizontal bar of thickness 0 would be written as the number that means no bar, and the fields
// after it would be misread. It is therefore stored as 1, and comes back with that thickness.
TEST(ScaleBars, LegacyLayoutIsVersion36AndABarNeverReadsBackAsMissing)
{
    CDocMarks marks;
    marks.SetHorzScaleBar(std::make_unique<cHorzScaleBar>(1, 20.0f, 0.1f, 0.2f, 0, LOGFONTW(), 0));
    marks.AddVertScaleBar(std::make_unique<cVertScaleBar>(1, 5.0f, 0, 0.9f, 0.2f, 3, LOGFONTW(), 0, "mV"), 1);
    const auto bytes = Store([&](CArchive& ar) { marks.WriteLegacyScaleBars(ar); });
    // Set 0: horizontal bar 16 (thickness and three floats), vertical count 4. Set 1: 4 for no
    // horizontal bar, count 4, one vertical bar of five 4-byte fields, 20. 48 in all.
    EXPECT_EQ(bytes.size(), 16u + 4 + 4 + 4 + 20);
    CDocMarks back;
    Load(bytes, 36, [&](CArchive& ar) { back.SerializeScaleBars(ar, LOGFONTW()); });
    ASSERT_TRUE(back.GetHorzScaleBar());
    EXPECT_EQ(back.GetHorzScaleBar()->m_Duration, 20.0f);
    EXPECT_EQ(back.GetHorzScaleBar()->m_Thickness, 1);
    ASSERT_EQ(back.GetNumVertScaleBars(1), 1);
    // This layout has no units field, so the "mV" given above is lost.
    EXPECT_EQ(back.GetVertScaleBar(0, 1)->m_Units, "");
}

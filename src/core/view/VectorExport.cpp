// The SVG and EPS documents of the trace view: the band layout, the sample walk thinned to at most
// two points per target column, scale bars, markers and event-channel paths.
#include "view/VectorExport.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

#include "app/Globals.h"
#include "app/StdioFile.h"
#include "doc/DataDoc.h"
#include "numerics/Rounding.h"
#include "platform/EpsWriter.h"
#include "platform/Host.h"
#include "view/ExportProgress.h"

// GetDpi reads only the first eight entries and returns the ninth as its own literal, so a change
// to the last value has to be made in both places.
const int CGraphicsFileFormatSettings::kResolutions[kNumResolutions] = {72, 96, 150, 300, 600, 1000, 1200, 2000, 2400};

int CGraphicsFileFormatSettings::GetDpi() const
{
    // An index outside 0 to 7, negative ones included, never reaches the table.
    return m_ResolutionIndex >= 0 && m_ResolutionIndex < 8 ? kResolutions[m_ResolutionIndex] : 2400;
}

// The picture's size follows from the paper width, and its height from the source's shape. 4
// inches at 1200 dpi with an 800 x 600 source give 4800 x 3600 target pixels, 3 inches of height
// and a scale of 6. A span of 100 ms then gives 48 pixels per ms, and samples 0.5 ms apart land 24
// pixels apart.
CVectorTarget ComputeVectorTarget(const CGraphicsFileFormatSettings& settings, int srcWidth, int srcHeight,
                                  double spanMs, double dtMs)
{
    CVectorTarget t;
    t.dpi = settings.GetDpi();
    t.widthInches = settings.m_WidthInches;
    // Returning here avoids a division by zero; the zero width it leaves makes PlanJobs plan no
    // traces.
    if (srcWidth <= 0 || srcHeight <= 0) return t;
    t.width = numerics::RoundFloatToInt(float(t.dpi) * settings.m_WidthInches);
    t.aspect = float(srcHeight) / float(srcWidth);
    t.height = numerics::RoundFloatToInt(float(t.width) * t.aspect);
    t.heightInches = t.aspect * settings.m_WidthInches;
    t.scale = float(t.height) / float(srcHeight);
    t.pixPerMs = spanMs > 0.0 ? float(t.width) / float(spanMs) : 0.0f;
    t.pixPerSample = float(dtMs) * t.pixPerMs;
    return t;
}

FileDialogSpec VectorFileDialogSpec(int format)
{
    FileDialogSpec spec;
    // Format 0 is EPS and every other number SVG, the same split ExportViewVectorFile makes.
    spec.filter = format == 0 ? "EPS Files (*.eps)|*.eps||" : "SVG Files (*.svg)|*.svg||";
    spec.defaultExt = format == 0 ? "eps" : "svg";
    return spec;
}

int VectorDotRadius(int dotSize)
{
    static const int kRadius[4] = {3, 6, 10, 25};
    // Clamping keeps the index inside the table: -1 gives radius 3, and 7 gives 25.
    return kRadius[std::clamp(dotSize, 0, 3)];
}

std::string SvgColour(unsigned colour)
{
    // Red sits in the lowest byte, so the bytes come out in reverse order: 0x00FF8000 becomes
    // #0080ff.
    return StrFormat("#%.2x%.2x%.2x", colour & 0xFFu, colour >> 8 & 0xFFu, colour >> 16 & 0xFFu);
}

std::string EpsColour(unsigned colour)
{
    // The same byte order scaled to 0..1: 0x00FF8000 becomes 0.000000 0.501961 1.000000.
    return StrFormat("%f %f %f", (colour & 0xFFu) / 255.0, (colour >> 8 & 0xFFu) / 255.0, (colour >> 16 & 0xFFu) / 255.0);
}

std::string SvgHeader(const CVectorTarget& t)
{
    // The size is given in inches and the viewBox in target pixels, so the writers can put their
    // integer pixel coordinates into the elements without converting them.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n"
           "<svg version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"\n"
           "x=\"0px\" y=\"0px\"\n" +
           StrFormat("width=\"%fin\" height=\"%fin\" viewBox=\"0 0 %d %d\"\n", double(t.widthInches),
                     double(t.heightInches), t.width - 1, t.height - 1) +
           "xml:space=\"preserve\"\n>\n";
}

std::string EpsHeader(const CVectorTarget& t, float lineWidth)
{
    // The bounding box in whole points (readers take no fractions there), the exact one beside it.
    const double w = 72.0 * double(t.widthInches), h = 72.0 * double(t.heightInches);
    // The origin moves up to the top edge before the axes are scaled, and the negative y factor
    // turns y downwards. At 1200 dpi a pixel is 0.06 points, so in a picture 216 points high y =
    // 3600 lands on 216 - 216 = 0, the bottom edge. The line width is set after the scale and so
    // counts target pixels.
    return "%!PS-Adobe-3.0 EPSF-3.0\n" + EpsBoundingBoxLines(w, h) +
           StrFormat("/m {moveto} bind def \n/l {lineto} bind def\n0 %f translate\n%f %f scale\n%f setlinewidth\n\n", h,
                     72.0 / t.dpi, -72.0 / t.dpi, double(lineWidth));
}

// The line end in front is needed because WriteEventChannel finishes with a bare stroke; without
// it the trailer would continue that line.
std::string EpsTrailer() { return std::string("\n") + kEpsTrailer; }

// The move comes before the scale because x and y are target pixels. The first scale cancels the
// header's, giving upright text in points, and the second puts the pixel system back for whatever
// is drawn next. The text goes between the parentheses unescaped, so it must hold no backslash or
// unbalanced parenthesis.
std::string EpsUprightLabel(int dpi, int x, int y, const std::string& text)
{
    return StrFormat("%d %d m\n%f %f scale\n(%s) show\n%f %f scale\n", x, y, dpi / 72.0, -dpi / 72.0, text.c_str(), 72.0 / dpi,
                     -72.0 / dpi);
}

// The text is placed in the element unescaped, so it must hold no markup characters; the callers
// here pass formatted numbers. The size is in viewBox units, which are target pixels, so its size
// on paper depends on the resolution.
std::string SvgLabel(int x, int y, int size, const std::string& text)
{
    return StrFormat("<text x=\"%d\" y=\"%d\" style=\"font-family: Arial; font-size: %dpx;\">%s</text>\n", x, y, size, text.c_str());
}

namespace {

// The font block of the EPS scale-bar labels, written as it stands.
const char* const kVecEpsFontBlock = "/Arial findfont\t\t% Get the basic font\n8 scalefont        % Scale the font to 8points\n"
                                     "setfont             % Make it the current font\n\nnewpath             % Start a new path\n";

enum class EVecFormat { Eps, Svg };

// One trace of the export: its band mapping and how it is drawn.
struct SVecTraceJob {
    int trace = 0;
    double top = 0.0;
    double g = 0.0;      // target pixels per unit
    double max = 0.0;    // the value at top
    bool lines = true;
    COLORREF colour = 0;
    std::string body;    // the path, when walked ahead of writing
    // Larger values get smaller y. With top 60, max 50 and 16.8 pixels per unit, the value 0 lands
    // at 60 + 50 * 16.8 = 900. Values beyond the axis limits are not clipped and land outside the
    // band.
    int y(float v) const { return numerics::RoundToInt(top + (max - double(v)) * g); }
};

// The sample walk of one trace: which samples, where each lands across the target.
struct SVecWalk {
    int firstSample = 0;   // the first sample at or after the window start
    int count = 0;         // samples that land at x <= W before the end of the recording
    int x0 = 0;
    float dt = 0.0f;
    float pixPerMs = 0.0f;
    // Here i counts from firstSample. The position is multiplied out afresh for each sample, so
    // rounding errors do not add up along the trace.
    int X(int i) const { return numerics::RoundFloatToInt(float(i) * dt * pixPerMs) + x0; }
};

// Finds the first sample inside the window, its offset from the left edge and how many samples
// fit. Every trace uses the same plan, which keeps their x positions aligned.
SVecWalk PlanVecWalk(const CDataDoc& doc, const CViewExportState& view, const CVectorTarget& target)
{
    SVecWalk w;
    const double dt = doc.GetSampleInterval();
    const double span = view.endTime - view.startTime;
    const double r = std::fmod(view.startTime, dt);
    // A start between two samples moves on to the next one, and x0 holds the gap before it. With a
    // start of 1.25 ms and samples 0.5 ms apart, r is 0.25 and the walk begins at sample 3; with
    // 4800 pixels over 100 ms, x0 is 12.
    w.firstSample = doc.TimeToSampleTrunc(view.startTime) + (r > 0.0 ? 1 : 0);
    w.x0 = r > 0.0 && span > 0.0 ? numerics::RoundToInt((dt - r) * target.width / span) : 0;
    w.dt = float(dt);
    w.pixPerMs = target.pixPerMs;
    const int end = doc.GetNumSamples(0);
    // The count stays 0 for an empty window or a negative first sample, and the walks then read
    // nothing.
    if (span <= 0.0 || w.firstSample < 0) return w;
    // x grows with i: the count is where x first passes W or the recording ends.
    int lo = 0, hi = std::max(0, end - w.firstSample);
    // Looks for the first i whose x passes the width; x equal to the width still counts. With 24
    // pixels per sample, x0 = 12 and a width of 4800, sample 199 lands at 4788 and sample 200 at
    // 4812, so the count is 200 if the recording is long enough.
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (w.X(mid) > target.width) hi = mid;
        else lo = mid + 1;
    }
    w.count = lo;
    return w;
}

// Writes the points of one trace drawn as lines, at most two per target column (the column's
// largest and smallest y since the last written point), a line end after each written point whose
// sample number is a multiple of 20.
class CVecLineThinner {
public:
    CVecLineThinner(EVecFormat format, std::string& out) : m_Format(format), m_Out(out) {}
    // Samples are gathered until x moves past the last written column, and the range gathered is
    // then written at the new x. If 5 and 20 follow a point written at x = 0 in that same column,
    // and 12 comes at x = 1, the SVG gets 1,20 1,5.
    void Add(int i, int x, int y)
    {
        if (!m_Have) {
            m_Hi = m_Lo = y;
            m_Have = true;
        } else {
            m_Hi = std::max(m_Hi, y);
            m_Lo = std::min(m_Lo, y);
        }
        // x must not decrease between calls, since a sample at or before the last written column
        // is only gathered.
        if (x <= m_LastX) return;
        char buf[64];
        if (m_Hi == m_Lo)
            std::snprintf(buf, sizeof buf, m_Format == EVecFormat::Svg ? "%d,%d " : "%d %d l ", x, m_Hi);
        else
            std::snprintf(buf, sizeof buf, m_Format == EVecFormat::Svg ? "%d,%d %d,%d " : "%d %d l %d %d l ", x, m_Hi, x,
                          m_Lo);
        m_Out += buf;
        if (i % 20 == 0) m_Out += '\n';
        m_LastX = x;
        // The next sample starts a new range instead of widening the one just written.
        m_Have = false;
    }

private:
    EVecFormat m_Format;
    std::string& m_Out;
    int m_LastX = -1;
    int m_Hi = 0, m_Lo = 0;
    bool m_Have = false;
};

// Holds references to the file, the document and the view, which must outlive it. One object
// writes one document, because PlanJobs appends to m_Jobs without clearing it.
class CVecDocumentWriter {
public:
    CVecDocumentWriter(EVecFormat format, CStdioFile& file, CDataDoc& doc, const CViewExportState& view,
                       const CGraphicsFileFormatSettings& settings, IProgress* progress)
        : m_Format(format), m_File(file), m_Doc(doc), m_View(view), m_Progress(progress)
    {
        const CRect& r = view.drawArea;
        // The drawing area supplies the shape and the screen-to-target scale; the size in inches
        // comes from the settings.
        m_Target = ComputeVectorTarget(settings, r.Width(), r.Height(), view.endTime - view.startTime,
                                       doc.GetSampleInterval());
        m_Span = view.endTime - view.startTime;
    }

    bool Write();

private:
    bool Svg() const { return m_Format == EVecFormat::Svg; }
    void Out(const std::string& s) { m_File.WriteString(s); }
    void PlanJobs();
    bool WalkLinesTogether();
    bool WriteTrace(SVecTraceJob& job);
    bool WalkOne(const SVecTraceJob& job);
    void WriteVertScaleBars(const SVecTraceJob& job);
    void WriteHorzScaleBar();
    void WriteMarkers();
    void WriteEventChannels();
    void WriteEventChannel(int c);

    EVecFormat m_Format;
    CStdioFile& m_File;
    CDataDoc& m_Doc;
    const CViewExportState& m_View;
    CExportProgress m_Progress;
    CVectorTarget m_Target;
    double m_Span = 0.0;
    SVecWalk m_Walk;
    std::vector<SVecTraceJob> m_Jobs;
    // Set only after a complete shared pass; it tells WriteTrace whether the bodies hold the
    // paths.
    bool m_WalkedTogether = false;
};

bool CVecDocumentWriter::Write()
{
    // At 1200 dpi the EPS line width is 4 target pixels, or 0.24 points; the division by 300 keeps
    // that width on paper at any resolution.
    Out(Svg() ? SvgHeader(m_Target) : EpsHeader(m_Target, float(m_Target.dpi) / 300.0f));
    m_Walk = PlanVecWalk(m_Doc, m_View, m_Target);
    PlanJobs();
    // One unit of progress is one sample of one trace, so both the walk and the jobs must be
    // planned first. The product is taken in 64 bits because long recordings with many traces can
    // exceed 32.
    m_Progress.SetRange(std::int64_t(m_Walk.count) * std::int64_t(m_Jobs.size()));
    if (!WalkLinesTogether()) return false;
    for (SVecTraceJob& job : m_Jobs) {
        if (!WriteTrace(job)) return false;
        // In EPS the bars name no colour and take the one WriteTrace has just set, so they must
        // follow their own trace directly.
        WriteVertScaleBars(job);
    }
    // EPS keeps its current colour, so black is restored here for the horizontal bar and the
    // markers. The event channels set their own colours and therefore come after both.
    if (!Svg()) Out("\n0 0 0 setrgbcolor\n");
    WriteHorzScaleBar();
    if (m_View.showMarkers) WriteMarkers();
    if (m_View.showEvents) WriteEventChannels();
    Out(Svg() ? std::string("</svg>\n") : EpsTrailer());
    return true;
}

// The bands of the shown axes fill the whole height, the first shown axis at the top; the traces
// of an axis share its band.
void CVecDocumentWriter::PlanJobs()
{
    const int shown = m_View.numVisibleAxes;
    if (shown <= 0 || m_Target.width <= 0) return;
    // numVisibleAxes should equal the number of shown positions, since it sets the band height
    // while the loop below counts the bands it hands out.
    const int b = m_Target.height / shown;
    const int m = numerics::RoundFloatToInt(10.0f * m_Target.scale);
    const int n = std::min<int>(m_View.numTraces, int(m_View.traceAxis.size()));
    int k = 0;
    for (int p = 0; p < n && p < int(m_View.axisVisible.size()); ++p) {
        if (!m_View.axisVisible[std::size_t(p)]) continue;
        // Each band keeps a margin of 10 screen pixels above and below. A height of 3600 with two
        // shown axes and a scale of 6 gives bands from 60 to 1740 and from 1860 to 3540. Hidden
        // axes do not advance k, so they leave no gap.
        const int top = k * b + m, bottom = (k + 1) * b - m;
        ++k;
        // Both limit vectors are read without a check and must be at least as long as the shown
        // part of axisVisible.
        const double max = m_View.axisMax[std::size_t(p)], min = m_View.axisMin[std::size_t(p)];
        for (int t = 0; t < n; ++t) {
            if (m_View.traceAxis[std::size_t(t)] != p) continue;
            SVecTraceJob job;
            job.trace = t;
            job.top = top;
            job.max = max;
            job.g = max != min ? double(bottom - top) / (max - min) : 0.0;   // a flat axis puts every value at the top
            job.lines = m_Doc.GetTraceLineMode(t) != 0;
            job.colour = m_Doc.GetTraceColour(t);
            m_Jobs.push_back(std::move(job));
        }
    }
}

// Every trace drawn as lines walked in one pass over the samples, so that each block of the
// recording is read once for all of them, as long as their thinned paths fit comfortably in memory
// (at most two points per target column each); otherwise each is walked as it is written.
bool CVecDocumentWriter::WalkLinesTogether()
{
    // These pointers, and the thinners' references to the bodies, stay valid only while m_Jobs is
    // not resized.
    std::vector<SVecTraceJob*> lines;
    for (SVecTraceJob& j : m_Jobs)
        if (j.lines) lines.push_back(&j);
    if (lines.empty() || m_Walk.count == 0) return true;
    // Estimates 14 characters a point. At a width of 4800 that is at most 134456 bytes a trace, so
    // 499 such traces still fit under the limit.
    const double perTrace = std::min(2.0 * (m_Target.width + 2.0), double(m_Walk.count) + 1.0) * 14.0;
    // True with m_WalkedTogether still false is no failure: it sends each trace through WalkOne.
    if (perTrace * double(lines.size()) > 64.0 * 1024 * 1024) return true;

    std::vector<std::unique_ptr<CVecLineThinner>> thinners;
    for (SVecTraceJob* j : lines) {
        j->body.reserve(std::size_t(perTrace));
        thinners.push_back(std::make_unique<CVecLineThinner>(m_Format, j->body));
    }
    // One slot for each trace of the document, shown or not, because the read delivers them all
    // and a job picks its own by trace number.
    std::vector<float> values(std::size_t(std::max(m_Doc.GetNumTraces(), 1)), 0.0f);
    m_Doc.SetReadPosition(m_Walk.firstSample);
    for (int i = 0; i < m_Walk.count; ++i) {
        m_Doc.GetNextSampleAllTraces(values.data());
        const int x = m_Walk.X(i);
        for (std::size_t k = 0; k < lines.size(); ++k) {
            SVecTraceJob& j = *lines[k];
            const int y = j.y(values[std::size_t(j.trace)]);
            if (i == 0 && !Svg()) {
                // A PostScript line needs a current point, so this sample becomes the move and
                // bypasses the thinner. An SVG point list needs no such start.
                j.body += StrFormat("%d %d m\n", x, y);   // EPS: the first sample opens the path
                continue;
            }
            thinners[k]->Add(i, x, y);
        }
        // Polled every 4096 samples, the first included, so that a cancelled export stops early
        // without a call for each sample.
        if ((i & 4095) == 0 && !m_Progress.Step(std::int64_t(i) * std::int64_t(lines.size()))) return false;
    }
    m_WalkedTogether = true;
    return true;
}

// Writes the opening of the path, its points and its close. Dots have no enclosing path: in EPS
// they share one colour setting, while in SVG each circle carries its own fill.
bool CVecDocumentWriter::WriteTrace(SVecTraceJob& job)
{
    const COLORREF c = job.colour;
    if (job.lines) {
        if (Svg())
            Out(StrFormat("<polyline style=\"fill:none;stroke:%s;stroke-width:%f\"\n\t\t\t\t\t\t   points=\"",
                          SvgColour(c).c_str(), 0.5));
        else
            Out(StrFormat("\n\n%%Trace %d\nnewpath\n%s setrgbcolor\n", job.trace, EpsColour(c).c_str()));
        if (m_WalkedTogether) {
            Out(job.body);
            // Each body is released once written, so memory shrinks as the document grows.
            job.body.clear();
            job.body.shrink_to_fit();
        } else if (!WalkOne(job)) {
            // The element is left open here; the false result travels up to ExportViewVectorFile,
            // which abandons the file.
            return false;
        }
        Out(Svg() ? "\"/>\n" : "stroke\n");
        return true;
    }
    if (!Svg()) Out(StrFormat("\n\n%%Trace %d\n%s setrgbcolor\n", job.trace, EpsColour(c).c_str()));
    return WalkOne(job);
}

// Walks one trace by itself, writing as it goes.
bool CVecDocumentWriter::WalkOne(const SVecTraceJob& job)
{
    std::string out;
    CVecLineThinner thinner(m_Format, out);
    const int radius = VectorDotRadius(m_Doc.GetDotSize());
    const std::string fill = SvgColour(job.colour);
    // Every trace starts again from the window's first sample, as the previous walk has moved the
    // read position.
    m_Doc.SetReadPosition(m_Walk.firstSample);
    for (int i = 0; i < m_Walk.count; ++i) {
        const int x = m_Walk.X(i);
        const int y = job.y(m_Doc.GetSample(job.trace));
        if (!job.lines) {
            // Dots are not thinned; each sample in the window writes its own.
            out += Svg() ? StrFormat("<circle cx=\"%d\" cy=\"%d\" r=\"%d\" style=\"fill:%s\" />", x, y, radius, fill.c_str())
                         : StrFormat("newpath %d %d %d 0 360 arc closepath fill ", x, y, radius);
            if (i % 20 == 0) out += '\n';
        } else if (i == 0 && !Svg()) {
            out += StrFormat("%d %d m\n", x, y);
        } else {
            thinner.Add(i, x, y);
        }
        // Written out in pieces to bound memory. The thinner refers to this same string, so it is
        // emptied and never replaced.
        if (out.size() > 60000) {
            Out(out);
            out.clear();
        }
        // Adds to what is already done, because a single walk does not know how many traces came
        // before it.
        if ((i & 4095) == 0 && !m_Progress.Step(m_Progress.Done() + 4096)) return false;
    }
    if (!job.lines && m_Walk.count > 0) out += '\n';
    Out(out);
    out.clear();
    return true;
}

void CVecDocumentWriter::WriteVertScaleBars(const SVecTraceJob& job)
{
    const int W = m_Target.width, H = m_Target.height;
    for (int k = 0; k < m_Doc.GetNumVertScaleBars(); ++k) {
        const cVertScaleBar* bar = m_Doc.GetVertScaleBar(k);
        if (!bar || bar->m_Trace != job.trace) continue;
        // The length uses the trace's own vertical scale, so 20 units at 16.8 pixels per unit give
        // 336 pixels. The position is a fraction of the whole picture, not of the trace's band.
        const int len = numerics::RoundToInt(double(bar->m_Amplitude) * job.g);
        const int x = numerics::RoundToInt(double(W) * double(bar->m_XFraction));
        const int y = numerics::RoundToInt(double(H) * double(bar->m_YFraction));
        // The label sits 1 % of the width to the right of the bar's lower end, as y grows
        // downwards.
        const int lx = x + numerics::RoundToInt(0.01 * W), ly = y + len;
        if (Svg()) {
            Out(StrFormat("<polyline style=\"fill:none;stroke:%s;stroke-width:%f\"\n\t\t\t\t\t\t   points=\"%d,%d %d,%d\"/>\n",
                          SvgColour(job.colour).c_str(), 0.5, x, y, x, y + len));
            Out(SvgLabel(lx, ly, 48, StrFormat("%.2f", double(bar->m_Amplitude))));
        } else {
            Out(StrFormat("%%vertical scale bar trace %d\nnewpath\n%d %d m %d %d l\n", job.trace, x, y, x, y + len));
            Out("stroke\n");
            Out(kVecEpsFontBlock);
            Out(EpsUprightLabel(m_Target.dpi, lx, ly, StrFormat("%.2f", double(bar->m_Amplitude))));
        }
    }
}

void CVecDocumentWriter::WriteHorzScaleBar()
{
    const cHorzScaleBar* bar = m_Doc.GetHorzScaleBar();
    // Without a bar there is nothing to draw, and an empty window would divide by zero below.
    if (!bar || m_Span <= 0.0) return;
    const int W = m_Target.width, H = m_Target.height;
    // The length follows the time scale: 10 ms in a window of 100 ms cover 480 of 4800 pixels.
    const int len = numerics::RoundToInt(double(W) * double(bar->m_Duration) / m_Span);
    const int x = numerics::RoundToInt(double(W) * double(bar->m_XFraction));
    const int y = numerics::RoundToInt(double(H) * double(bar->m_YFraction));
    // Subtracting puts the label above the bar, by 72 pixels at a height of 3600.
    const int ly = y - numerics::RoundToInt(0.02 * H);
    if (Svg()) {
        Out(StrFormat("<polyline style=\"fill:none;stroke:#000000;stroke-width:%f\"\n\t\t\t\t   points=\"%d,%d %d,%d\"/>\n", 0.5,
                      x, y, x + len, y));
        Out(SvgLabel(x, ly, 48, StrFormat("%.2f ms", double(bar->m_Duration))));
    } else {
        Out(StrFormat("%%horizontal scale bar\nnewpath\n%d %d m %d %d l ", x, y, x + len, y));
        Out("stroke\n");
        Out(kVecEpsFontBlock);
        Out(EpsUprightLabel(m_Target.dpi, x, ly, StrFormat("%.2f ms", double(bar->m_Duration))));
    }
}

void CVecDocumentWriter::WriteMarkers()
{
    if (m_Span <= 0.0) return;
    const int W = m_Target.width;
    // Half the width of the plus sign drawn at the top edge. At a scale of 6 it is 30, so the arms
    // run from x - 30 to x + 30 at y = 32 and from y = 1 to 62.
    const int h = numerics::RoundFloatToInt(5.0f * m_Target.scale);
    if (!Svg()) Out("%markers\n");
    for (int k = 0; k < m_Doc.GetNumMarkers(); ++k) {
        const CMarker* marker = m_Doc.GetMarker(k);
        // Markers exactly on either edge of the window are kept.
        if (!marker || marker->m_Time < m_View.startTime || marker->m_Time > m_View.endTime) continue;
        const int x = numerics::RoundToInt((marker->m_Time - m_View.startTime) * W / m_Span);
        if (Svg()) {
            const char* line = "<line style=\"fill:white;stroke:#000000;stroke-width:%f\"\n\t\t\t\t\t\t   x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\"/>";
            Out(StrFormat(line, 0.5, x - h, h + 2, x + h, h + 2));
            Out(StrFormat(line, 0.5, x, 1, x, 2 * h + 2));
        } else {
            Out(StrFormat("newpath %d %d m %d %d l %d %d m %d %d l stroke\n", x - h, h + 2, x + h, h + 2, x, 1, x, 2 * h + 2));
        }
    }
}

void CVecDocumentWriter::WriteEventChannels()
{
    const int count = std::min(EventChannelNumber, kMaxEventChans);
    for (int c = 0; c < count; ++c) {
        if (m_Doc.GetNumEvents(c) <= 0 || !m_Doc.IsEventChanShown(c)) continue;
        WriteEventChannel(c);
    }
}

// The channel as one path: a baseline with a pulse over each event in the window, the pulse
// covering the event's samples with half a sample to spare on either side.
void CVecDocumentWriter::WriteEventChannel(int c)
{
    const int W = m_Target.width, H = m_Target.height;
    const double dt = m_Doc.GetSampleInterval();
    const int y = numerics::RoundToInt(double(H) * m_Doc.GetEventChanDisplayPos(c));
    // The pulse top lies 10 screen pixels above the baseline, which is 60 target pixels at a scale
    // of 6.
    const int u = y - numerics::RoundFloatToInt(10.0f * m_Target.scale);
    const COLORREF colour = m_Doc.GetEventChanColour(c);
    std::string path;
    // Picks the format of the current document; formats that use fewer than four numbers ignore
    // the rest.
    auto add = [&](const char* eps, const char* svg, int a, int b = 0, int c2 = 0, int d = 0) {
        path += StrFormat(Svg() ? svg : eps, a, b, c2, d);
    };
    bool begun = false, atRight = false;
    const int n = m_Doc.GetNumEvents(c);
    for (int k = 0; k < n && !atRight; ++k) {
        const double start = m_Doc.GetEventStart(c, k) * dt, end = m_Doc.GetEventEnd(c, k) * dt;
        // The end is one past the event's last sample, so end - dt is that sample's time. Events
        // whose last sample lies before the window are skipped.
        if (end - dt < m_View.startTime) continue;
        // Stopping at the first event past the window relies on the events being in order of start
        // time.
        if (start > m_View.endTime) {
            if (begun) {
                add("%d %d l\n", "%d,%d ", W, y);
                atRight = true;
            }
            break;
        }
        const int xOn = m_Span > 0.0 ? numerics::RoundToInt((start - dt / 2 - m_View.startTime) * W / m_Span) : 0;
        // Half a sample is taken off both ends. Samples 10 to 14 at 0.5 ms have an end of 15 and
        // give a pulse from 4.75 to 7.25 ms.
        const int xOff = m_Span > 0.0 ? numerics::RoundToInt((end - dt / 2 - m_View.startTime) * W / m_Span) : 0;
        // The pulse is already up at the left edge, so the path begins at the top. An event
        // starting on the window's first instant can also come here, through its half sample of
        // lead.
        if (xOn < 0) {
            add("\n%d %d m ", "%d,%d ", 0, u);
            begun = true;
            if (xOff > W) {
                add("%d %d l\n", "%d,%d ", W, u);
                atRight = true;
            } else {
                add("%d %d l %d %d l ", "%d,%d %d,%d ", xOff, u, xOff, y);
            }
        } else {
            if (!begun) add("\n0 %d m ", "0,%d ", y);
            begun = true;
            add("%d %d l %d %d l ", "%d,%d %d,%d ", xOn, y, xOn, u);
            // The pulse runs past the right edge: the path ends there at the top, and atRight
            // stops the loop and the closing baseline.
            if (xOff > W) {
                add("%d %d l ", "%d,%d ", W, u);
                atRight = true;
            } else {
                add("%d %d l %d %d l ", "%d,%d %d,%d ", xOff, u, xOff, y);
            }
        }
    }
    if (begun && !atRight) add("%d %d l ", "%d,%d ", W, y);
    // With no event in the window the channel is still drawn, as a flat baseline.
    if (!begun) add("0 %d m %d %d l\n", "0,%d,%d,%d ", y, W, y);
    if (Svg()) {
        Out(StrFormat("<polyline style=\"fill:none;stroke:%s;stroke-width:%f\"\n\t\t\t\t\t   points=\"", SvgColour(colour).c_str(), 0.5));
        Out(path);
        Out("\"/>\n");
    } else {
        Out(StrFormat("\n\n%%Event chan %d\nnewpath\n%s setrgbcolor\n", c, EpsColour(colour).c_str()));
        Out(path);
        Out("stroke");
    }
}

bool WriteViewVector(EVecFormat format, CStdioFile& file, CDataDoc& doc, const CViewExportState& view,
                     const CGraphicsFileFormatSettings& settings, IProgress* progress)
{
    CVecDocumentWriter writer(format, file, doc, view, settings, progress);
    return writer.Write();
}

} // namespace

bool WriteViewSvg(CStdioFile& file, CDataDoc& doc, const CViewExportState& view,
                  const CGraphicsFileFormatSettings& settings, IProgress* progress)
{
    return WriteViewVector(EVecFormat::Svg, file, doc, view, settings, progress);
}

bool WriteViewEps(CStdioFile& file, CDataDoc& doc, const CViewExportState& view,
                  const CGraphicsFileFormatSettings& settings, IProgress* progress)
{
    return WriteViewVector(EVecFormat::Eps, file, doc, view, settings, progress);
}

bool ExportViewVectorFile(const std::string& path, CDataDoc& doc, const CViewExportState& view,
                          const CGraphicsFileFormatSettings& settings, IProgress* progress)
{
    CStdioFile file;
    if (!file.Open(path, CStdioFile::modeWrite | CStdioFile::modeCreate | CStdioFile::typeText)) {
        Host().MessageBox("Failed to open file.");
        return false;
    }
    const bool done = settings.m_Format == 0 ? WriteViewEps(file, doc, view, settings, progress)
                                             : WriteViewSvg(file, doc, view, settings, progress);
    // A cancelled document lacks its end, so the file is aborted instead of closed.
    if (!done) {
        file.Abort();
        return false;
    }
    file.Close();
    return true;
}

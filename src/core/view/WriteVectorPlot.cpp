#include "view/WriteVectorPlot.h"

#include "app/StdioFile.h"
#include "numerics/Rounding.h"
#include "platform/Host.h"

namespace {

const char* const kPlotFontBlockHead = "/Arial findfont\t\t% Get the basic font\n8 scalefont        % Scale the font to 8points\n"
                                       "setfont             % Make it the current font\n\n";

} // namespace

bool OpenVectorPlotFile(CStdioFile& file, int format)
{
    const auto path = Host().ChooseSaveFile(VectorFileDialogSpec(format));
    if (!path || path->empty()) return false;
    if (!file.Open(*path, CStdioFile::modeWrite | CStdioFile::modeCreate | CStdioFile::typeText)) {
        Host().MessageBox("Failed to open file.");
        return false;
    }
    return true;
}

WriteVectorPlot::WriteVectorPlot(const CGraphicsFileFormatSettings& settings, const CRect& source, float sweepMs, float dtMs)
    : m_rSource(source), m_Format(settings.m_Format == 0 ? 0 : 1)
{
    auto file = std::make_unique<CStdioFile>();
    if (!OpenVectorPlotFile(*file, m_Format)) return;
    m_File = std::move(file);
    m_Target = ComputeVectorTarget(settings, source.Width(), source.Height(), sweepMs, dtMs);
    m_Dpi = m_Target.dpi;
    m_TargetWidth = m_Target.width;
    m_TargetHeight = m_Target.height;
    m_PixPerMs = m_Target.pixPerMs;
    m_PixPerSample = m_Target.pixPerSample;
    m_Aspect = m_Target.aspect;
    m_HeightInches = m_Target.heightInches;
    m_Scale = m_Target.scale;
    m_LineWidth = m_Format == 0 ? float(m_Dpi) / 300.0f : 0.5f;
    Out(m_Format == 0 ? EpsHeader(m_Target, m_LineWidth) : SvgHeader(m_Target));
}

WriteVectorPlot::~WriteVectorPlot()
{
    if (!m_File) return;
    Out(m_Format == 0 ? EpsTrailer() : std::string("</svg>\n"));
    if (m_Error.empty()) {
        try {
            m_File->Close();
            return;
        } catch (const std::exception& e) {
            m_Error = e.what();
        }
    }
    m_File->Abort();
    Host().MessageBox(m_Error, MB_OK | MB_ICONSTOP);
}

void WriteVectorPlot::Out(const std::string& text)
{
    if (!m_File || !m_Error.empty()) return;
    try {
        m_File->WriteString(text);
    } catch (const std::exception& e) {
        m_Error = e.what();
    }
}

void WriteVectorPlot::AddPoint(int axisTop, float pixPerUnit, float axisMax, float value, float offset, int trace,
                               int index, COLORREF colour)
{
    if (!m_File) return;
    const int y = numerics::RoundFloatToInt(float(axisTop - m_rSource.top) * m_Scale) +
                  numerics::RoundFloatToInt((axisMax - (value + offset)) * pixPerUnit * m_Scale);
    if (index == 0) {
        if (m_Format == 0)
            Out(StrFormat("\n\n%%Trace %d\nnewpath\n%s setrgbcolor\n0 %d m\n", trace, EpsColour(colour).c_str(), y));
        else
            Out(StrFormat("<polyline style=\"fill:none;stroke:%s;stroke-width:%f\"\n\t\t\t\t\t\t\t\tpoints=\"0,%d ",
                          SvgColour(colour).c_str(), double(m_LineWidth), y));
        return;
    }
    const int x = numerics::RoundFloatToInt(float(index) * m_PixPerSample);
    Out(StrFormat(m_Format == 0 ? "%d %d l " : "%d,%d ", x, y));
    if (index % 20 == 0) Out("\n");
}

void WriteVectorPlot::EndTrace()
{
    if (!m_File) return;
    Out(m_Format == 0 ? "stroke\n" : "\"/>\n");
}

void WriteVectorPlot::WriteHorzScaleBar(const cHorzScaleBar& bar)
{
    if (!m_File) return;
    const int len = numerics::RoundFloatToInt(m_PixPerMs * bar.m_Duration);
    const int x = numerics::RoundFloatToInt(float(m_TargetWidth) * bar.m_XFraction);
    const int y = numerics::RoundFloatToInt(float(m_TargetHeight) * bar.m_YFraction);
    const double lw = double(bar.m_Thickness) * m_LineWidth;
    const int ly = y - numerics::RoundToInt(0.02 * m_TargetHeight);
    if (m_Format == 0) {
        Out(StrFormat("\n%%horizontal scale bar\nnewpath 0 0 0 setrgbcolor %f setlinewidth\n%d %d m %d %d l ", lw, x, y, x + len, y));
        Out("stroke\n");
        Out(std::string(kPlotFontBlockHead) + "newpath 0 0 0 setrgbcolor\t% Start a new path\n");
        Out(StrFormat("%f setlinewidth\n", double(m_LineWidth)));
        Out(EpsUprightLabel(m_Dpi, x, ly, StrFormat("%.2f ms", double(bar.m_Duration))));
    } else {
        Out(StrFormat("<polyline style=\"fill:none;stroke:#000000;stroke-width:%f\"\npoints=\"%d,%d %d,%d\"/>\n", lw, x, y,
                      x + len, y));
        Out("\t\t\t\t\t\t " + SvgLabel(x, ly, 48, StrFormat("%.2f ms", double(bar.m_Duration))));
    }
}

void WriteVectorPlot::WriteVertScaleBar(const cVertScaleBar& bar, float pixPerUnit, COLORREF colour)
{
    if (!m_File) return;
    const int len = numerics::RoundFloatToInt(m_Scale * pixPerUnit * bar.m_Amplitude);
    const int x = numerics::RoundFloatToInt(float(m_TargetWidth) * bar.m_XFraction);
    const int y = numerics::RoundFloatToInt(float(m_TargetHeight) * bar.m_YFraction);
    const double lw = double(bar.m_Thickness) * m_LineWidth;
    const int lx = x + numerics::RoundToInt(0.02 * m_TargetWidth);
    if (m_Format == 0) {
        Out(StrFormat("\n%%vertical scale bar\nnewpath %s setrgbcolor %f setlinewidth\n%d %d m %d %d l ", EpsColour(colour).c_str(),
                      lw, x, y, x, y + len));
        Out("stroke\n");
        Out(std::string(kPlotFontBlockHead) + "newpath 0 0 0 setrgbcolor\t% Start a new path\n");
        Out(StrFormat("%f setlinewidth\n", double(m_LineWidth)));
        Out(EpsUprightLabel(m_Dpi, lx, y + len, StrFormat("%.2f", double(bar.m_Amplitude))));
    } else {
        Out(StrFormat("<polyline style=\"fill:none;stroke:%s;stroke-width:%f\"\npoints=\"%d,%d %d,%d\"/>\n", SvgColour(colour).c_str(),
                      lw, x, y, x, y + len));
        Out(SvgLabel(lx, y + len, 96, StrFormat("%.2f", double(bar.m_Amplitude))));
    }
}

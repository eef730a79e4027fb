#pragma once
// Helpers of the reader tests: a fixture that scripts the host and the reader dialogs and puts the
// program-wide open flags back, a little-endian byte builder, and writers of small WAV and MAT files.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/TempDir.h"
#include "app/Globals.h"
#include "doc/DataDoc.h"
#include "formats/BinaryDoc.h"
#include "formats/FormatRegistry.h"
#include "support/ScriptedReaderDialogs.h"
#include "support/ScriptedHost.h"

// Little-endian bytes.
struct CLeBytes {
    std::vector<std::uint8_t> b;
    template <typename T> CLeBytes& put(T v)
    {
        std::uint8_t tmp[sizeof(T)];
        std::memcpy(tmp, &v, sizeof(T));
        b.insert(b.end(), tmp, tmp + sizeof(T));
        return *this;
    }
    CLeBytes& text(const std::string& s)
    {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    std::string str() const { return std::string(b.begin(), b.end()); }
};

// Every reader test starts with the flags as at program start and leaves them so.
class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override { ResetFlags(); }
    void TearDown() override { ResetFlags(); }
    static void ResetFlags()
    {
        QuietOpen = 0;
        GapsNoticeSuppressed = 0;
        LoadHeaderIfAvailable = 1;
        TemplateOpenMode = 0;
        BinaryDefaults = CBinaryFormatSettings{1, 1.0f, kBinaryInt16, 0};
        SuppressedNotices.clear();
    }
    // Opens path through the factory with the dialogs shown (not quietly).
    std::unique_ptr<CDataDoc> Open(const std::string& path) { return OpenDataDocument(path); }
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = dir.File(name);
        TempDir::WriteAll(path, bytes);
        return path;
    }
    bool Shown(const std::string& text) const
    {
        for (const auto& m : host.messages)
            if (m.text == text) return true;
        return false;
    }
    std::vector<float> Samples(CDataDoc& doc, int t, int start, int count)
    {
        std::vector<float> v(static_cast<std::size_t>(count));
        doc.ReadSamples(t, start, count, v.data());
        return v;
    }

    CScriptedHost host;
    CScriptedReaderDialogs dialogs;
    TempDir dir;
};

// A RIFF WAVE file: "fmt " chunk of fmtSize bytes (16 normally), then "data".
inline std::string MakeWav(int channels, std::uint32_t rate, int bits, const std::vector<std::uint8_t>& data,
                           int blockAlign = -1, std::uint32_t fmtSize = 16, const char* form = "WAVE",
                           std::int64_t declaredDataSize = -1)
{
    if (blockAlign < 0) blockAlign = channels * (bits / 8);
    CLeBytes fmt;
    fmt.put<std::uint16_t>(1).put<std::uint16_t>(std::uint16_t(channels)).put<std::uint32_t>(rate)
        .put<std::uint32_t>(rate * std::uint32_t(blockAlign)).put<std::uint16_t>(std::uint16_t(blockAlign))
        .put<std::uint16_t>(std::uint16_t(bits));
    fmt.b.resize(fmtSize);
    CLeBytes body;
    body.text(form).text("fmt ").put<std::uint32_t>(fmtSize);
    body.b.insert(body.b.end(), fmt.b.begin(), fmt.b.end());
    if (fmtSize & 1) body.b.push_back(0);
    const std::uint32_t dataSize = declaredDataSize >= 0 ? std::uint32_t(declaredDataSize) : std::uint32_t(data.size());
    body.text("data").put<std::uint32_t>(dataSize);
    body.b.insert(body.b.end(), data.begin(), data.end());
    CLeBytes riff;
    riff.text("RIFF").put<std::uint32_t>(std::uint32_t(body.b.size()));
    riff.b.insert(riff.b.end(), body.b.begin(), body.b.end());
    return riff.str();
}

// One variable of a MATLAB version 4 file: type, rows x 1, no imaginary part, zero-terminated name.
struct CMatV4Writer {
    CLeBytes out;
    CMatV4Writer& Header(std::int32_t type, std::int32_t rows, const std::string& name, std::int32_t cols = 1,
                         std::int32_t imag = 0)
    {
        out.put<std::int32_t>(type).put<std::int32_t>(rows).put<std::int32_t>(cols).put<std::int32_t>(imag)
            .put<std::int32_t>(std::int32_t(name.size() + 1)).text(name);
        out.b.push_back(0);
        return *this;
    }
    CMatV4Writer& Double(const std::string& name, double v)
    {
        Header(0, 1, name).out.put(v);
        return *this;
    }
    CMatV4Writer& Int(const std::string& name, std::int32_t v)
    {
        Header(20, 1, name).out.put(v);
        return *this;
    }
    CMatV4Writer& Singles(const std::string& name, const std::vector<float>& v)
    {
        Header(10, std::int32_t(v.size()), name);
        for (float x : v) out.put(x);
        return *this;
    }
    CMatV4Writer& Doubles(const std::string& name, const std::vector<double>& v)
    {
        Header(0, std::int32_t(v.size()), name);
        for (double x : v) out.put(x);
        return *this;
    }
    std::string str() const { return out.str(); }
};

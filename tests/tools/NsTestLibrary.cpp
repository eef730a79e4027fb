// A small Neuroshare library for the tests: it reads a synthetic recording described in a text file
// and answers the interface's calls from it. The description, one item per line:
//     NSTEST                                   (first line, or the file does not open)
//     resolution 0.0001                        (seconds per time stamp)
//     app <name>                               comment <text>      date <y> <m> <d> <h> <min> <s>
//     analog <label> <items> <min> <max> <units> <base> <step>   (sample i = base + step x i)
//     segment <label> <items> <max samples>
//     event <label> <items> <event type>       (time stamp k = 0.1 x k + 0.05)
//     entity <type> <label> <items>            (any entity type)
//     fail <function>                          (that function returns an error, e.g. fail GetAnalogData)
//     failanalog <entity>                      (analog reads of that entity, from 0, return an error)
//     contiguous <n>                           (the contiguous count analog reads report)
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "formats/NsLibrary.h"

namespace {

// One structure serves every entity type: fields that a description line does not supply stay
// zero. The calls below treat type 1 as event, 2 as analog and 3 as segment.
struct cEntity {
    std::uint32_t type = 0;
    std::string label;
    std::uint32_t items = 0;
    double min = 0.0, max = 0.0, base = 0.0, step = 0.0;
    std::string units;
    std::uint32_t maxSamples = 0;
    std::uint32_t eventType = 0;
};

// Everything parsed from one description; the initial values stand for items the text leaves out.
// An entity's position in the vector is its id.
struct cRecording {
    double resolution = 0.001;
    std::string app, comment;
    std::uint32_t date[6] = {2000, 1, 1, 0, 0, 0};
    std::vector<cEntity> entities;
    std::set<std::string> failing;
    // Negative means no override, so analog reads report the count they really delivered; 0 is a
    // valid override.
    long long contiguous = -1;
    std::set<std::uint32_t> failingAnalog;
};

// Open recordings by handle. A map keeps its elements in place, so a pointer from Find stays valid
// while other files are opened or closed.
std::map<std::uint32_t, cRecording> g_Files;
// Counts up from 1 and is not wound back on close, so a closed handle is not given to the next
// file.
std::uint32_t g_NextHandle = 1;

// Clears the whole field first, so shorter text is followed by zeros and nothing of the old
// content remains; longer text is cut to the field's size.
void CopyText(char* field, std::size_t size, const std::string& text)
{
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), text.size() < size ? text.size() : size);
}

const cRecording* Find(std::uint32_t h)
{
    auto it = g_Files.find(h);
    return it == g_Files.end() ? nullptr : &it->second;
}

// Also true for a null recording, so a caller that has passed this check may dereference r. Names
// are compared without the ns_ prefix.
bool Fails(const cRecording* r, const char* fn) { return !r || r->failing.count(fn) > 0; }

// Accepts a null recording, which lets callers look up the entity before they test the handle with
// Fails.
const cEntity* Entity(const cRecording* r, std::uint32_t e)
{
    return r && e < r->entities.size() ? &r->entities[e] : nullptr;
}

} // namespace

extern "C" {

// Takes no handle, so there is no recording whose failure list could apply. A null or too small
// buffer is left untouched. The visibility attribute keeps the symbol exported even when the build
// hides symbols by default.
__attribute__((visibility("default"))) ns::ns_RESULT ns_GetLibraryInfo(ns::ns_LIBRARYINFO* info, std::uint32_t size)
{
    if (info && size >= sizeof *info) {
        std::memset(info, 0, sizeof *info);
        info->dwAPIVersionMaj = 1;
        CopyText(info->szDescription, sizeof info->szDescription, "test recordings");
    }
    return 0;
}

// Parses the whole description at once; later calls answer from memory and do not return to the
// file. The handle is written only on success.
__attribute__((visibility("default"))) ns::ns_RESULT ns_OpenFile(char* name, std::uint32_t* handle)
{
    std::ifstream in(name);
    std::string line;
    // rfind with position 0 tests for a prefix, so a first line with more text after NSTEST also
    // passes.
    if (!in || !std::getline(in, line) || line.rfind("NSTEST", 0) != 0) return -1;
    cRecording r;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string key;
        s >> key;
        cEntity e;
        // Numbers, labels and units are read as single words, while app and comment take the rest
        // of the line with its inner spaces. Lines with an unknown first word are ignored.
        if (key == "resolution") s >> r.resolution;
        else if (key == "app") std::getline(s >> std::ws, r.app);
        else if (key == "comment") std::getline(s >> std::ws, r.comment);
        else if (key == "date") for (auto& d : r.date) s >> d;
        else if (key == "fail") { std::string fn; s >> fn; r.failing.insert(fn); }
        else if (key == "contiguous") s >> r.contiguous;
        else if (key == "failanalog") { std::uint32_t id = 0; s >> id; r.failingAnalog.insert(id); }
        else if (key == "analog") {
            // For example, "analog V 100 -5 5 mV 1 0.5" describes 100 samples in which sample 4
            // reads 1 + 0.5 x 4 = 3.
            e.type = 2;
            s >> e.label >> e.items >> e.min >> e.max >> e.units >> e.base >> e.step;
            r.entities.push_back(e);
        } else if (key == "segment") {
            e.type = 3;
            s >> e.label >> e.items >> e.maxSamples;
            r.entities.push_back(e);
        } else if (key == "event") {
            e.type = 1;
            s >> e.label >> e.items >> e.eventType;
            r.entities.push_back(e);
        } else if (key == "entity") {
            // Only these three fields are set, so an entity of type 2 made this way reads as all
            // zeros.
            s >> e.type >> e.label >> e.items;
            r.entities.push_back(e);
        }
    }
    // Tested after the loop because the fail line may stand anywhere in the description. No handle
    // is used up.
    if (r.failing.count("OpenFile")) return -1;
    *handle = g_NextHandle++;
    g_Files[*handle] = r;
    return 0;
}

__attribute__((visibility("default"))) ns::ns_RESULT ns_GetFileInfo(std::uint32_t h, ns::ns_FILEINFO* info, std::uint32_t)
{
    const cRecording* r = Find(h);
    if (Fails(r, "GetFileInfo")) return -1;
    std::memset(info, 0, sizeof *info);
    info->dwEntityCount = std::uint32_t(r->entities.size());
    info->dTimeStampResolution = r->resolution;
    CopyText(info->szAppName, sizeof info->szAppName, r->app);
    CopyText(info->szFileComment, sizeof info->szFileComment, r->comment);
    info->dwTime_Year = r->date[0];
    info->dwTime_Month = r->date[1];
    info->dwTime_Day = r->date[2];
    info->dwTime_Hour = r->date[3];
    info->dwTime_Min = r->date[4];
    info->dwTime_Sec = r->date[5];
    return 0;
}

// erase returns the number of entries removed, so closing an unknown or already closed handle
// gives -1. Pointers into the recording end here.
__attribute__((visibility("default"))) ns::ns_RESULT ns_CloseFile(std::uint32_t h)
{
    return g_Files.erase(h) ? 0 : -1;
}

__attribute__((visibility("default"))) ns::ns_RESULT ns_GetEntityInfo(std::uint32_t h, std::uint32_t id,
                                                                      ns::ns_ENTITYINFO* info, std::uint32_t)
{
    const cRecording* r = Find(h);
    const cEntity* e = Entity(r, id);
    if (Fails(r, "GetEntityInfo") || !e) return -1;
    CopyText(info->szEntityLabel, sizeof info->szEntityLabel, e->label);
    info->dwEntityType = e->type;
    info->dwItemCount = e->items;
    return 0;
}

__attribute__((visibility("default"))) ns::ns_RESULT ns_GetEventInfo(std::uint32_t h, std::uint32_t id,
                                                                     ns::ns_EVENTINFO* info, std::uint32_t)
{
    const cRecording* r = Find(h);
    const cEntity* e = Entity(r, id);
    if (Fails(r, "GetEventInfo") || !e || e->type != 1) return -1;
    std::memset(info, 0, sizeof *info);
    info->dwEventType = e->eventType;
    // Matches the two bytes that ns_GetEventData reports for each event; change both together.
    info->dwMinDataLength = info->dwMaxDataLength = 2;
    return 0;
}

__attribute__((visibility("default"))) ns::ns_RESULT ns_GetEventData(std::uint32_t h, std::uint32_t id, std::uint32_t k,
                                                                     double* stamp, void* data, std::uint32_t size,
                                                                     std::uint32_t* got)
{
    const cRecording* r = Find(h);
    const cEntity* e = Entity(r, id);
    // Valid indexes run from 0 to items - 1. On failure none of the outputs is written.
    if (Fails(r, "GetEventData") || !e || e->type != 1 || k >= e->items) return -1;
    *stamp = 0.1 * k + 0.05;
    // data and got may be null, but stamp may not. The payload is always two zero bytes.
    if (data && size >= 2) std::memset(data, 0, 2);
    if (got) *got = 2;
    return 0;
}

__attribute__((visibility("default"))) ns::ns_RESULT ns_GetAnalogInfo(std::uint32_t h, std::uint32_t id,
                                                                      ns::ns_ANALOGINFO* info, std::uint32_t)
{
    const cRecording* r = Find(h);
    const cEntity* e = Entity(r, id);
    if (Fails(r, "GetAnalogInfo") || !e || e->type != 2) return -1;
    std::memset(info, 0, sizeof *info);
    // One analog sample per time stamp: a resolution of 0.0001 s gives 10000 Hz.
    info->dSampleRate = 1.0 / r->resolution;
    info->dMinVal = e->min;
    info->dMaxVal = e->max;
    CopyText(info->szUnits, sizeof info->szUnits, e->units);
    // This and the filter values are constants that no description line can change.
    info->dResolution = 0.5;
    info->dHighFreqCorner = 3000.0;
    info->dwHighFreqOrder = 2;
    CopyText(info->szHighFilterType, sizeof info->szHighFilterType, "Butterworth");
    return 0;
}

__attribute__((visibility("default"))) ns::ns_RESULT ns_GetAnalogData(std::uint32_t h, std::uint32_t id,
                                                                      std::uint32_t start, std::uint32_t count,
                                                                      std::uint32_t* contiguous, double* out)
{
    const cRecording* r = Find(h);
    const cEntity* e = Entity(r, id);
    // start equal to items is accepted and delivers no samples; a larger start must be refused
    // here, or the unsigned subtraction below would wrap.
    if (Fails(r, "GetAnalogData") || !e || e->type != 2 || start > e->items || r->failingAnalog.count(id)) {
        if (out)
            for (std::uint32_t i = 0; i < count; ++i) out[i] = 12345.0;   // what a failing library may leave behind
        return -1;
    }
    // Clips the read at the end of the entity: with 100 items, start 90 and count 20 give n = 10.
    // Comparing with the remainder avoids start + count, which could overflow.
    const std::uint32_t n = count < e->items - start ? count : e->items - start;
    if (out)
        for (std::uint32_t i = 0; i < n; ++i) out[i] = e->base + e->step * double(start + i);
    // An override changes only the reported figure; the n samples are written all the same, so a
    // test can present a break in the recording.
    if (contiguous) *contiguous = r->contiguous >= 0 ? std::uint32_t(r->contiguous) : n;
    return 0;
}

__attribute__((visibility("default"))) ns::ns_RESULT ns_GetSegmentInfo(std::uint32_t h, std::uint32_t id,
                                                                       ns::ns_SEGMENTINFO* info, std::uint32_t)
{
    const cRecording* r = Find(h);
    const cEntity* e = Entity(r, id);
    if (Fails(r, "GetSegmentInfo") || !e || e->type != 3) return -1;
    std::memset(info, 0, sizeof *info);
    info->dwSourceCount = 1;
    // Equal minimum and maximum describe segments of one fixed length.
    info->dwMinSampleCount = info->dwMaxSampleCount = e->maxSamples;
    return 0;
}

// Bound by the reader, never called by it.
__attribute__((visibility("default"))) ns::ns_RESULT ns_GetSegmentSourceInfo() { return -1; }
// C linkage keeps parameter types out of the symbol name, so the empty parameter lists do not
// hinder a lookup by name.
__attribute__((visibility("default"))) ns::ns_RESULT ns_GetSegmentData() { return -1; }
__attribute__((visibility("default"))) ns::ns_RESULT ns_GetNeuralInfo() { return -1; }
__attribute__((visibility("default"))) ns::ns_RESULT ns_GetNeuralData() { return -1; }
__attribute__((visibility("default"))) ns::ns_RESULT ns_GetIndexByTime() { return -1; }
__attribute__((visibility("default"))) ns::ns_RESULT ns_GetTimeByIndex() { return -1; }

} // extern "C"

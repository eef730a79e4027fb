#pragma once
// The targets of skm-fuzz (SkmFuzz.cpp): what each does with an input written to a file, and its
// seeds. The readers of other systems' recordings have their targets in FuzzReaders.cpp.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

class CDataDoc;

namespace skmfuzz {

using Bytes = std::vector<std::uint8_t>;

struct cTarget {
    std::string extension;   // of the file the input is written to
    std::function<std::vector<Bytes>(const std::filesystem::path& work)> seeds;
    // True when the input was read (and used), false when it was refused without an exception.
    std::function<bool(const std::string& path, const std::filesystem::path& work)> run;
};

Bytes ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const Bytes& b);
// Reads the samples of every trace, a million in all at most (spread over the traces).
void ReadEverySample(CDataDoc& doc);
// A small native recording (two traces, a spike every 100 samples).
void WriteSmallRecording(const std::string& path);

// One target for each reader of another system's files, and for the program's own data files and
// side-car headers.
void AddReaderTargets(std::map<std::string, cTarget>& targets);

}   // namespace skmfuzz

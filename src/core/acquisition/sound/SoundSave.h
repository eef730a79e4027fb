#pragma once
// Saving a sound-card recording: the temporary raw file is a WAVE file (44-byte header, then the
// frames). A path with the recording extension (".skmr-rec", in any case) gets a recording file of
// the sound kind; any other path a WAV file with a side-car header. "Save visible" copies the frames
// of the displayed window in chunks of at most 16,384 bytes.
#include <cstdint>
#include <string>
#include <vector>

class CFile;

constexpr std::uint32_t kSoundCopyChunk = 16384;

// Whether path ends with the recording extension, in any letter case.
bool IsRecordingExtension(const std::string& path);

// Copies length bytes of src from position from onto dst's position in chunks of at most
// kSoundCopyChunk; returns the bytes written and, when chunks is given, each chunk's size.
std::uint64_t CopySoundChunks(CFile& src, std::uint64_t from, std::uint64_t length, CFile& dst,
                              std::vector<std::uint32_t>* chunks = nullptr);

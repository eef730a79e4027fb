#include "acquisition/AcqTestSource.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>

#include "acquisition/SampleRingBuffer.h"

void CAcqTestSource::Start(SampleRingBuffer* storage, SampleRingBuffer* display, AcqPostFn post)
{
    Stop();
    m_pStorage = storage;
    m_pDisplay = display;
    m_Post = std::move(post);
    m_bOverrun.store(false);
    m_bDisplayResync.store(false);
    m_bFinished.store(false);
    m_nBlocks.store(0);
    m_bStop.store(0);
    m_Thread = std::thread([this] { Produce(); });
}

void CAcqTestSource::Stop()
{
    m_bStop.store(1);
    if (m_Thread.joinable()) m_Thread.join();
}

void CAcqTestSource::MakeBlock(std::uint64_t n, std::vector<std::uint8_t>& block) const
{
    const cSettings& s = m_Settings;
    block.resize(GetBlockBytes());
    const std::uint64_t samplesPerBlock = std::uint64_t(s.m_nChannels) * std::uint64_t(s.m_nFramesPerBlock);
    if (s.m_eWave == EWave::kRamp) {
        const std::uint64_t first = n * samplesPerBlock;
        for (std::uint64_t i = 0; i < samplesPerBlock; ++i) {
            if (s.m_nBytesPerSample == 4) {
                const auto v = std::uint32_t(first + i);
                std::memcpy(block.data() + i * 4, &v, 4);
            } else {
                const auto v = std::uint16_t(first + i);
                std::memcpy(block.data() + i * 2, &v, 2);
            }
        }
        return;
    }
    // Sine of 10 Hz (a quarter of full scale, channel k shifted by k/8 of a cycle), Gaussian noise of
    // 1/100 of full scale and a spike of a third of full scale every 997 frames.
    std::mt19937 noise(std::uint32_t(n * 7919u + 1u));
    std::normal_distribution<double> gauss(0.0, 1.0);
    const double codes = std::ldexp(1.0, s.m_nBits), mid = codes / 2.0;
    for (int f = 0; f < s.m_nFramesPerBlock; ++f) {
        const std::uint64_t frame = n * std::uint64_t(s.m_nFramesPerBlock) + std::uint64_t(f);
        const double t = double(frame) / s.m_dSampleRateHz;
        for (int c = 0; c < s.m_nChannels; ++c) {
            double v = mid + codes / 4.0 * std::sin(2.0 * std::numbers::pi * (10.0 * t + c / 8.0));
            v += codes / 100.0 * gauss(noise);
            if (frame % 997 < 3) v += codes / 3.0;
            const double code = std::clamp(std::round(v), 0.0, codes - 1.0);
            const std::size_t at =
                (std::size_t(f) * std::size_t(s.m_nChannels) + std::size_t(c)) * std::size_t(s.m_nBytesPerSample);
            if (s.m_nBytesPerSample == 4) {
                const auto u = std::uint32_t(code);
                std::memcpy(block.data() + at, &u, 4);
            } else {
                const auto u = std::uint16_t(code);
                std::memcpy(block.data() + at, &u, 2);
            }
        }
    }
}

void CAcqTestSource::Produce()
{
    using clock = std::chrono::steady_clock;
    std::vector<std::uint8_t> block;
    const clock::time_point start = clock::now();
    const double period = m_Settings.m_dBlocksPerSecond > 0.0 ? 1.0 / m_Settings.m_dBlocksPerSecond : 0.0;
    for (std::uint64_t n = 0; !m_bStop.load(); ++n) {
        if (m_Settings.m_nMaxBlocks != 0 && n >= m_Settings.m_nMaxBlocks) {
            m_bFinished.store(true);
            return;
        }
        if (period > 0.0)
            std::this_thread::sleep_until(
                start + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(period * double(n))));
        MakeBlock(n, block);
        m_nBlocks.store(n + 1);
        if (m_bOverrun.load()) continue;   // dropped until the next start
        if (m_Settings.m_bWaitWhenFull) {
            while (!m_pStorage->Push(block.data())) {
                if (m_bStop.load()) return;
                std::this_thread::yield();
            }
        } else if (!m_pStorage->Push(block.data())) {
            m_bOverrun.store(true);
            if (m_Post) m_Post(EAcqMessage::kOverrun);
            continue;
        }
        if (m_PushedHook) m_PushedHook(n);
        if (m_pDisplay) {
            if (!m_pDisplay->Push(block.data())) m_bDisplayResync.store(true);
            if (m_Post) m_Post(EAcqMessage::kDataReady);
        }
    }
}

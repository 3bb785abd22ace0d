// fire-crackle: writes the fire sound of the fire system, a short loop of a
// wood fire's crackle, as a 16-bit mono WAV file. The sound is made here from
// seeded noise, so the same seed always gives the same file:
//   - a low roar: white noise through two one-pole low-pass filters;
//   - crackles: at random moments (about 14 a second), a short burst of
//     bright noise or a sharp click that dies away within a few milliseconds;
//   - the last 0.1 s fades into the first, so the clip loops without a seam.
//
//   fire-crackle OUTPUT.wav [--seconds S] [--rate HZ] [--seed N]   (--help for the ranges)
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "app/cli_parse.h"

namespace {

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

std::vector<float> MakeCrackle(double seconds, int rate, unsigned seed) {
    const auto n = static_cast<std::size_t>(seconds * rate);
    const std::size_t fade = std::min<std::size_t>(n / 4, static_cast<std::size_t>(0.1 * rate));
    std::vector<float> s(n + fade, 0.0f);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);

    // Roar: doubly low-passed noise with a slow swell.
    float lp1 = 0, lp2 = 0;
    const float a = 1.0f - std::exp(-2.0f * 3.14159265f * 180.0f / static_cast<float>(rate));
    for (std::size_t i = 0; i < s.size(); ++i) {
        lp1 += a * (noise(rng) - lp1);
        lp2 += a * (lp1 - lp2);
        const float swell = 0.75f + 0.25f * std::sin(2.0f * 3.14159265f * 0.7f * static_cast<float>(i) / rate);
        s[i] = lp2 * 2.2f * swell;
    }
    // Crackles: Poisson-timed bursts.
    const double perSample = 14.0 / rate;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (unit(rng) >= perSample) continue;
        const float amp = 0.25f + 0.6f * unit(rng) * unit(rng);
        const bool click = unit(rng) < 0.4f;
        const float decay = click ? 0.0006f : 0.002f + 0.006f * unit(rng);  // seconds
        const auto len = static_cast<std::size_t>(decay * 6.0f * rate);
        float hp = 0, prev = 0;
        for (std::size_t k = 0; k < len && i + k < s.size(); ++k) {
            const float env = std::exp(-static_cast<float>(k) / (decay * rate));
            const float x = noise(rng);
            hp = 0.6f * (hp + x - prev);  // brightens the burst
            prev = x;
            s[i + k] += amp * env * (click && k == 0 ? 1.0f : hp);
        }
    }
    // Loop: the tail beyond n fades into the head.
    for (std::size_t k = 0; k < fade; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(fade);
        s[k] = s[k] * t + s[n + k] * (1.0f - t);
    }
    s.resize(n);
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::fabs(v));
    if (peak > 0) {
        for (float& v : s) v *= 0.9f / peak;
    }
    return s;
}

int Run(int argc, char** argv) {
    // Numbers are checked as written, like the game's and the simulator's:
    // "abc", "1.5xyz" or a seed past 32 bits stop the program with the reason
    // instead of turning into another number.
    std::string output;
    double seconds = 1.5;
    long long rate = 22050;
    long long seed = 7;
    CLI::App cli{"Writes the fire system's crackle sound, a loop made from seeded noise, as a 16-bit mono WAV file.",
                 "fire-crackle"};
    cli.add_option("OUTPUT", output, "The WAV file to write")->required();
    cli.add_option("--seconds", seconds, "Length of the loop, 0.05 to 60 (default 1.5)")
        ->check(app::FiniteNumber(0.05, 60, true));
    cli.add_option("--rate", rate, "Samples per second, 8000 to 192000 (default 22050)")
        ->check(app::WholeNumber(8000, 192000));
    cli.add_option("--seed", seed, "Seed of the noise, 0 to 4294967295 (default 7)")
        ->check(app::WholeNumber(0, std::numeric_limits<std::uint32_t>::max()));
    if (const auto why = app::ParseCli(cli, "fire-crackle", argc, argv)) {
        std::fprintf(why->exitCode == 0 ? stdout : stderr, "%s\n", why->message.c_str());
        return why->exitCode;
    }
    const std::vector<float> s = MakeCrackle(seconds, static_cast<int>(rate), static_cast<unsigned>(seed));
    std::vector<std::uint8_t> wav;
    const auto dataBytes = static_cast<std::uint32_t>(s.size() * 2);
    for (char c : std::string("RIFF")) wav.push_back(static_cast<std::uint8_t>(c));
    PutU32(wav, 36 + dataBytes);
    for (char c : std::string("WAVEfmt ")) wav.push_back(static_cast<std::uint8_t>(c));
    PutU32(wav, 16);
    PutU16(wav, 1);  // PCM
    PutU16(wav, 1);  // mono
    PutU32(wav, static_cast<std::uint32_t>(rate));
    PutU32(wav, static_cast<std::uint32_t>(rate * 2));
    PutU16(wav, 2);
    PutU16(wav, 16);
    for (char c : std::string("data")) wav.push_back(static_cast<std::uint8_t>(c));
    PutU32(wav, dataBytes);
    for (float v : s) {
        const auto q = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
        PutU16(wav, static_cast<std::uint16_t>(q));
    }
    errno = 0;
    std::FILE* f = std::fopen(output.c_str(), "wb");
    bool written = f && std::fwrite(wav.data(), 1, wav.size(), f) == wav.size();
    int error = errno;
    if (f && std::fclose(f) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        std::fprintf(stderr, "fire-crackle: cannot write %s: %s\n", output.c_str(),
                     error ? std::strerror(error) : "write failed");
        return 1;
    }
    return 0;
}

}  // namespace

// An exception (memory running out, say) ends the program with its reason and
// status 1, like a file that cannot be written, instead of an abort.
int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fire-crackle: %s\n", e.what());
        return 1;
    }
}

#pragma once
// Shared helpers of the engine tests: known answers, formula pads and plaintexts, hex text,
// and a guard that restores the generator's built-in parameters.

#include "engine/KeyRecord.h"
#include "engine/Random.h"
#include "support/TempDir.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace qmtest {

inline const nlohmann::json& KnownAnswers()
{
    static const nlohmann::json answers = [] {
        std::ifstream in(QUILLMARK_TEST_DATA "/engine.json");
        return nlohmann::json::parse(in);
    }();
    return answers;
}

inline std::vector<std::uint8_t> FromHex(const std::string& hex)
{
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

inline std::string ToHex(const std::uint8_t* data, std::size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (std::size_t i = 0; i < size; ++i) {
        hex += digits[data[i] >> 4];
        hex += digits[data[i] & 15];
    }
    return hex;
}

inline std::string ToHex(const std::vector<std::uint8_t>& bytes)
{
    return ToHex(bytes.data(), bytes.size());
}

inline std::string PasswordFromHex(const std::string& hex)
{
    const auto bytes = FromHex(hex);
    return {bytes.begin(), bytes.end()};
}

// The known answers' pad: byte i is (i*37 + 11) mod 256.
inline std::vector<std::uint8_t> FormulaPad(std::size_t size)
{
    std::vector<std::uint8_t> pad(size);
    for (std::size_t i = 0; i < size; ++i)
        pad[i] = static_cast<std::uint8_t>((i * 37 + 11) % 256);
    return pad;
}

// The pad laid out again and again up to size bytes: an encryption that runs past the end of pad
// meets here the bytes that reading wrapped to when encryption still wrapped, so answers recorded
// then are reproduced without wrapping.
inline std::vector<std::uint8_t> RepeatedPad(const std::vector<std::uint8_t>& pad, std::size_t size)
{
    std::vector<std::uint8_t> repeated(size);
    for (std::size_t i = 0; i < size; ++i)
        repeated[i] = pad[i % pad.size()];
    return repeated;
}

// The known answers' plaintext: byte i is (i*7 + 3) mod 256.
inline std::vector<std::uint8_t> FormulaPlaintext(std::size_t size)
{
    std::vector<std::uint8_t> text(size);
    for (std::size_t i = 0; i < size; ++i)
        text[i] = static_cast<std::uint8_t>((i * 7 + 3) % 256);
    return text;
}

inline qm::KeyRecord WriteKey(const std::string& path, const std::vector<std::uint8_t>& pad, std::uint32_t consumed = 0)
{
    writeFile(path, pad);
    qm::KeyRecord key;
    key.writable = 1;
    key.consumed = consumed;
    key.size = static_cast<std::uint32_t>(pad.size());
    key.path = path;
    return key;
}

// The key of a known-answer row, written as k.pad in dir: the pad itself, or, for a row that read
// past the pad's end, a key that repeats the pad (the bytes wrapping met).
struct KnownAnswerKey {
    std::uint32_t start;
    std::uint32_t consumedAfter;
    std::vector<std::uint8_t> pad;
    bool wraps;
    qm::KeyRecord key;
};

inline KnownAnswerKey KeyOfKnownAnswer(const nlohmann::json& row, const TempDir& dir)
{
    const auto start = row.at("start").get<std::uint32_t>();
    const auto consumedAfter = row.at("consumedAfter").get<std::uint32_t>();
    std::vector<std::uint8_t> pad = FormulaPad(row.at("padSize"));
    const bool wraps = consumedAfter > pad.size();
    qm::KeyRecord key = WriteKey(dir.file("k.pad"), wraps ? RepeatedPad(pad, consumedAfter) : pad, start);
    return {start, consumedAfter, std::move(pad), wraps, std::move(key)};
}

} // namespace qmtest
